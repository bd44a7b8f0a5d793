// libFuzzer target for the visual-string codec and the integer syntax under
// it. Every input goes through TextToInt, ParseVisualToken and DecodeVisual,
// and its visual form must decode back to it. A broken property aborts, which
// libFuzzer reports as a crash with the input that caused it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/Util.h"
#include "platform/Services.h"
#include "tests/fakes/FakeSystem.h"

namespace {

void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// The in-memory system gives the upper-casing and records the notices.
Fakes::FakeSystem& Fake() {
  static Fakes::FakeSystem fake;
  static const Platform::ScopedServices scope(fake.Services());
  return fake;
}

void CheckTextToInt(const std::string& text) {
  const auto value = Util::TextToInt(text);
  if (value) {
    Require(Util::TextToInt(std::to_string(*value)) == value, "TextToInt reads its own decimal text back");
  }
}

void CheckParseVisualToken(const std::string& token) {
  const auto b = Util::ParseVisualToken(token);
  if (token.size() < 3) {
    Require(!b, "a token of fewer than 3 characters stands for no byte");
  }
  // A well-formed token that stands for a byte decodes to that byte alone,
  // whatever the upper-casing in DecodeVisual does to it.
  if (b && token.size() <= 6 && token.front() == '[' && token.find(']') == token.size() - 1) {
    auto& fake = Fake();
    fake.boxes.clear();
    std::string text = token;
    Util::DecodeVisual(text);
    Require(text == std::string(1, static_cast<char>(*b)), "a good token decodes to its byte");
    Require(fake.boxes.empty(), "a good token shows no notice");
  }
}

void CheckDecodeVisual(const std::string& before) {
  auto& fake = Fake();
  fake.boxes.clear();
  std::string text = before;
  Util::DecodeVisual(text);
  Require(fake.boxes.size() <= 1, "at most one notice per text");
  if (!fake.boxes.empty()) {
    Require(fake.boxes.front().caption == "Feil med visuell string", "the notice's caption");
    Require(fake.boxes.front().text == before, "the notice shows the text as it was");
  }
  if (before.size() < 3 || before.find('[') == std::string::npos) {
    Require(text == before && fake.boxes.empty(), "a text without a token stays as it is, unreported");
  }
  Require(text.size() <= before.size(), "decoding never lengthens a text");
}

void CheckRoundTrip(const std::string& bytes) {
  auto& fake = Fake();
  fake.boxes.clear();
  std::string text;
  for (char c : bytes) {
    text += Util::CharToVisual(static_cast<unsigned char>(c));
  }
  Util::DecodeVisual(text);
  Require(text == bytes, "the visual form of bytes decodes back to them");
  Require(fake.boxes.empty(), "the visual form of bytes shows no notice");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckTextToInt(input);
  CheckParseVisualToken(input);
  CheckDecodeVisual(input);
  CheckRoundTrip(input);
  return 0;
}
