#include "config/Letters.h"

namespace Util::Letters {
namespace {

// Windows-1252's bytes 0x80 to 0x9F. The five it leaves unassigned map to
// the same code points, as Windows's own conversion maps them.
constexpr char16_t HighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// The Windows-1252 byte of a code point, if it has one.
std::optional<char> ToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    return static_cast<char>(c);
  }
  for (int i = 0; i < 32; ++i) {
    if (HighControls[i] == c) {
      return static_cast<char>(0x80 + i);
    }
  }
  return std::nullopt;
}

std::string CodePointName(char32_t c) {
  static const char* digits = "0123456789ABCDEF";
  std::string name = "U+";
  const int width = c > 0xFFFF ? 6 : 4;
  for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) {
    name += digits[(c >> shift) & 0xF];
  }
  return name;
}

// One UTF-8 sequence at `at`: the code point and its length, or nothing when
// the bytes there are no well-formed UTF-8 (overlong forms and surrogates
// included).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    return std::make_pair(static_cast<char32_t>(lead), std::size_t{1});
  }
  std::size_t length = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return std::nullopt;
  }
  return std::make_pair(c, length);
}

// Whether the text is well-formed UTF-8 with at least one letter beyond ASCII.
bool IsUtf8BeyondAscii(std::string_view text) {
  bool beyond = false;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const auto decoded = DecodeUtf8(text, at);
    if (!decoded) {
      return false;
    }
    beyond = true;
    at += decoded->second;
  }
  return beyond;
}

}  // namespace Util::Letters
