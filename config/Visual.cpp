// Visual strings: control characters and other awkward bytes written as
// bracketed names or decimal numbers in a line of a setup file.
#include <algorithm>
#include <array>

#include "config/Util.h"
#include "platform/Services.h"

namespace Util {
namespace {

constexpr std::array<std::string_view, 32> ControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",   "TAB", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "XON", "DC2", "XOFF", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",   "US"};

// A token is "[", one to four characters and "]".
constexpr std::size_t LongestToken = 6;

bool WrittenAsNumber(unsigned char b) {
  return b >= 127 || b == '!' || b == '#' || b == '@' || b == '[' || b == ']';
}

}  // namespace

std::string CharToVisual(unsigned char b) {
  if (b < ControlNames.size()) {
    return "[" + std::string(ControlNames[b]) + "]";
  }
  if (WrittenAsNumber(b)) {
    return "[" + std::to_string(b) + "]";
  }
  return std::string(1, static_cast<char>(b));
}

std::optional<unsigned char> ParseVisualToken(std::string_view token) {
  if (token.size() < 3) {
    return std::nullopt;
  }
  if (const auto number = TextToInt(token.substr(1, token.size() - 2));
      number && *number >= 0 && *number <= 255) {
    return static_cast<unsigned char>(*number);
  }
  if (token.front() == '[' && token.back() == ']') {
    const auto name = token.substr(1, token.size() - 2);
    for (std::size_t b = 0; b < ControlNames.size(); ++b) {
      if (ControlNames[b] == name) {
        return static_cast<unsigned char>(b);
      }
    }
  }
  return std::nullopt;
}

void DecodeVisual(std::string& text) {
  if (text.size() < 3 || text.find('[') == std::string::npos) {
    return;
  }
  Platform::AnsiText& ansi = *Platform::Current().text;
  std::string result;
  result.reserve(text.size());
  bool failed = false;

  // One pass, appending to the result: the cost grows with the length of the
  // text alone. The position is a std::size_t, so any length is walked.
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '[') {
      // Plain characters up to the next "[" go over in one piece.
      const std::size_t next = std::min(text.find('[', at), text.size());
      result.append(text, at, next - at);
      at = next;
      continue;
    }
    const std::string_view window = std::string_view(text).substr(at, LongestToken);
    const std::size_t close = window.find(']');
    if (close == std::string_view::npos) {
      failed = true;  // drop the "[" alone; what follows is read on its own
      ++at;
      continue;
    }
    const std::string token = ansi.Upper(std::string(window.substr(0, close + 1)));
    at += close + 1;
    if (const auto b = ParseVisualToken(token)) {
      result += static_cast<char>(*b);
    } else {
      failed = true;
    }
  }

  if (failed) {
    ShowNotice("Feil med visuell string", text);
  }
  text = std::move(result);
}

}  // namespace Util
