#pragma once
// The installer's check of an INIFIL given to the run, apart from the custom
// action around it (IniFilCheck.cpp), so that the host's tests call it as the
// installer does. Portable C++: no Windows header. The one question that only
// the PC can answer, how its ANSI code page writes the value, is passed in.

#include <cstddef>
#include <optional>
#include <string_view>

#include "config/Util.h"

namespace IniFilProperty {

// MAX_PATH, with the terminating zero (see Util::SuitePathLimit).
inline constexpr std::size_t MaxPath = Util::SuitePathLimit;

// What the installer's error actions read from the private property
// IniFilFault ("long", "blank", "codepage" or empty).
enum class Fault {
  None,      // taken; an empty value is not given at all, and is never refused
  Long,      // MaxPath characters or more: no program of the suite can open it
  Blank,     // spaces and tabs only: names no file
  CodePage,  // a letter the PC's ANSI code page lacks: the suite would read another path (Ł as L)
};

// `value` is the property's text in UTF-16 code units, counted as Windows
// Installer counts them (a character outside the Basic Multilingual Plane is
// two). A template over the code unit, since Windows's wchar_t is 16 bits and
// the host's char16_t is the same text.
//
// `ansiLength(value)` gives the value's length in bytes in the PC's ANSI code
// page, as the suite's programs read it from the registry, or nothing when a
// letter would not come back from that code page as it was. It is asked only
// for a value that is otherwise taken, so a long one is never converted. The
// bound holds for those bytes too: an ANSI program's path buffer counts them,
// and a double-byte code page needs two for a letter.
template <typename CodeUnit, typename AnsiLength>
constexpr Fault FaultOf(std::basic_string_view<CodeUnit> value, AnsiLength ansiLength) {
  if (value.size() >= MaxPath) {
    return Fault::Long;
  }
  if (value.empty()) {
    return Fault::None;
  }
  bool blank = true;
  for (CodeUnit unit : value) {
    if (unit != CodeUnit(' ') && unit != CodeUnit('\t')) {
      blank = false;
      break;
    }
  }
  if (blank) {
    return Fault::Blank;
  }
  const std::optional<std::size_t> bytes = ansiLength(value);
  if (!bytes) {
    return Fault::CodePage;
  }
  return *bytes >= MaxPath ? Fault::Long : Fault::None;
}

// The property's text for a fault.
constexpr const char* FaultText(Fault fault) {
  switch (fault) {
    case Fault::Long:
      return "long";
    case Fault::Blank:
      return "blank";
    case Fault::CodePage:
      return "codepage";
    case Fault::None:
      break;
  }
  return "";
}

}  // namespace IniFilProperty
