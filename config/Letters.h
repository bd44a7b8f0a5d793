#pragma once
// The letters of the setup-file check and repair: UTF-8 sequences and the
// Windows-1252 bytes they have or lack. Shared by SetupCheck.cpp and
// SetupRepair.cpp, so that a program that checks need not carry the repair.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Util::Letters {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

inline constexpr std::string_view Utf8Mark("\xEF\xBB\xBF", 3);
inline constexpr std::string_view Utf16Mark("\xFF\xFE", 2);

// The Windows-1252 byte of a code point, if it has one.
std::optional<char> ToWindows1252(char32_t c);

// "U+00E6": a code point named as Unicode names it.
std::string CodePointName(char32_t c);

// One UTF-8 sequence at `at`: the code point and its length, or nothing when
// the bytes there are no well-formed UTF-8 (overlong forms and surrogates
// included).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text, std::size_t at);

// Whether the text is well-formed UTF-8 with at least one letter beyond ASCII.
bool IsUtf8BeyondAscii(std::string_view text);

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace Util::Letters
