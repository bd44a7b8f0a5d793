#pragma once
// The installer's check of an INIFIL given to the run, apart from the custom
// action around it (IniFilCheck.cpp), so that the host's tests call it as the
// installer does. Portable C++: no Windows header.

#include <string_view>

#include "config/Util.h"

namespace IniFilProperty {

// What the installer's error actions read from the private property
// IniFilFault ("long", "blank" or empty).
enum class Fault {
  None,   // taken; an empty value is not given at all, and is never refused
  Long,   // more than Util::MaxPathLength code units: the suite's start-up takes such a path as missing
  Blank,  // spaces and tabs only: names no file
};

// `value` is the property's text in UTF-16 code units, counted as Windows
// Installer counts them (a character outside the Basic Multilingual Plane is
// two). A template over the code unit, since Windows's wchar_t is 16 bits and
// the host's char16_t is the same text.
template <typename CodeUnit>
constexpr Fault FaultOf(std::basic_string_view<CodeUnit> value) {
  if (value.size() > Util::MaxPathLength) {
    return Fault::Long;
  }
  if (value.empty()) {
    return Fault::None;
  }
  for (CodeUnit unit : value) {
    if (unit != CodeUnit(' ') && unit != CodeUnit('\t')) {
      return Fault::None;
    }
  }
  return Fault::Blank;
}

// The property's text for a fault.
constexpr const char* FaultText(Fault fault) {
  switch (fault) {
    case Fault::Long:
      return "long";
    case Fault::Blank:
      return "blank";
    case Fault::None:
      break;
  }
  return "";
}

}  // namespace IniFilProperty
