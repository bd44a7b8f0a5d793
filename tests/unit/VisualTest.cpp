// Visual strings: CharToVisual, ParseVisualToken, DecodeVisual and the visual
// option of the setup-file readers.
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/UtilFixture.h"

namespace {

const std::string Caption = "Feil med visuell string";

// Takes numbers so that expected texts can hold zero bytes, at which a plain string literal would
// be cut when converted to std::string.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) {
    bytes += static_cast<char>(v);
  }
  return bytes;
}

// The visual forms of `bytes`, one after the other.
std::string Visual(const std::string& bytes) {
  std::string visual;
  for (char c : bytes) {
    visual += Util::CharToVisual(static_cast<unsigned char>(c));
  }
  return visual;
}

class VisualTest : public UtilTest {
 protected:
  // Expects exactly one notice, the decoding notice showing `before`.
  void ExpectOneNotice(const std::string& before) {
    // ASSERT rather than EXPECT, because front() on an empty list is undefined. It leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(fake.boxes.size(), 1U);
    const Fakes::Box& box = fake.boxes.front();
    EXPECT_EQ(box.caption, Caption);
    EXPECT_EQ(box.text, before);
    EXPECT_EQ(box.style, 0x12000U) << "no icon, foreground, task-modal";
    EXPECT_EQ(box.owner, 0U) << "no owner window";
  }
};

// A token runs from "[" to the next "]" and is at most 6 characters long with its brackets. A
// token that stands for no byte is dropped whole, while a "[" that starts no token is dropped
// alone and the characters after it stay. Either way decoding goes on with the rest.
TEST_F(VisualTest, DecodesTokensAndReportsFailuresOnce) {
  struct Case {
    std::string before;
    std::string after;
    bool notice;
  };
  // In the last row [FOO] and [BAR] vanish, [CR] becomes byte 13 and the final "[" is dropped,
  // which leaves a, 13, b, c. The one notice shows the whole text as it was before decoding.
  const Case cases[] = {
      {"Hello", "Hello", false},  // no "["
      {"[]", "[]", false},        // fewer than 3 characters
      {"[A", "[A", false},
      {"a]b", "a]b", false},
      {"ABC[CR][LF]", Bytes({65, 66, 67, 13, 10}), false},
      {"[cr][Lf]", Bytes({13, 10}), false},
      {"[XON][XOFF]", Bytes({17, 19}), false},
      {"[tab][Us][nul]", Bytes({9, 31, 0}), false},
      {"[7]", Bytes({7}), false},
      {"[13]", "\r", false},
      {"[013]", "\r", false},
      {"[ 13]", "\r", false},
      {"[  13]", "\r", false},
      {"[+13]", "\r", false},
      {"[$0d]", "\r", false},
      {"[X0D]", "\r", false},
      {"[0x0D]", "\r", false},
      {"[0x1b]", "\x1B", false},
      {"[0]", Bytes({0}), false},
      {"[-0]", Bytes({0}), false},
      {"[NUL]", Bytes({0}), false},
      {"[255]", "\xFF", false},
      {"[$FF]", "\xFF", false},
      {"[0XFF]", "\xFF", false},
      {"[FF]", "\x0C", false},  // the name; [$FF] is the number 255
      {"[91]x[93]", "[x]", false},
      {"[1]]", Bytes({1, 93}), false},
      {std::string("[CR]\0[LF]", 9), Bytes({13, 0, 10}), false},  // a zero byte is a plain character
      {"A[]B", "AB", true},
      {"[]]", "]", true},  // the empty token inside a text of 3 characters
      {"[256]", "", true},
      {"[-1]", "", true},
      {"[9999]", "", true},
      {"[13 ]", "", true},
      {"[1E2]", "", true},
      {"[FOO]", "", true},
      {"[DEL]", "", true},
      {"[DC1]", "", true},
      {"[HT]", "", true},
      {"[SP]", "", true},
      {"A[CR", "ACR", true},
      {"x[abcdefg]y", "xabcdefg]y", true},
      {"[12345]", "12345]", true},  // longer than 6 characters: the "[" alone is dropped
      {"[ESCAPE]", "ESCAPE]", true},
      {"[[CR]", "", true},
      {"[C]R]", "R]", true},
      {"[FOO]a[CR]b[BAR]c[", "a\rbc", true},  // many failures, one notice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    // All rows share one fake system, so notices from earlier rows would otherwise be counted
    // again.
    fake.boxes.clear();
    // DecodeVisual changes its argument in place; the copy keeps c.before intact for the
    // comparison with the notice.
    std::string text = c.before;
    Util::DecodeVisual(text);
    EXPECT_EQ(text, c.after);
    if (c.notice) {
      ExpectOneNotice(c.before);
    } else {
      EXPECT_TRUE(fake.boxes.empty());
    }
  }
}

// With boxThrows set the notice must turn up in plainMessages instead, and the text must still
// come out decoded. Only the presence of the original text is checked, not the full wording of the
// message.
TEST_F(VisualTest, TheNoticeFallsBackToThePlainDialog) {
  fake.boxThrows = true;
  std::string text = "a[FOO]b";
  Util::DecodeVisual(text);
  EXPECT_EQ(text, "ab");
  ASSERT_EQ(fake.plainMessages.size(), 1U);
  EXPECT_NE(fake.plainMessages.front().find("a[FOO]b"), std::string::npos);
}

// The result is optional, so the byte 0 from "[-0]" stays distinct from a refused token. For
// "x13y" the characters between the first and the last are read as the integer 13.
TEST_F(VisualTest, ParseVisualTokenTakesNumbersAndCaseSensitiveNames) {
  const std::pair<std::string, std::optional<unsigned char>> cases[] = {
      {"[CR]", 13},
      {"[XOFF]", 19},
      {"[US]", 31},
      {"[cr]", std::nullopt},  // only DecodeVisual upper-cases
      {"[Xoff]", std::nullopt},
      {"[HT]", std::nullopt},
      {"[DC3]", std::nullopt},
      {"[DEL]", std::nullopt},
      {"[255]", 255},
      {"[$ff]", 255},  // hexadecimal digits are the integer syntax's, in any case
      {"[-0]", 0},
      {"[256]", std::nullopt},
      {"[-1]", std::nullopt},
      {"x13y", 13},            // the outer two characters are not examined for a number
      {"xCRy", std::nullopt},  // but a name is compared with its brackets
      {"[CR", std::nullopt},
      {"[]", std::nullopt},  // shorter than 3 characters
      {"]", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [token, expected] : cases) {
    SCOPED_TRACE(token);
    EXPECT_EQ(Util::ParseVisualToken(token), expected);
  }
}

TEST_F(VisualTest, CharToVisualWritesNamesNumbersOrTheByteItself) {
  // The index is the byte value: names[13] is CR. Bytes 17 and 19 are XON and XOFF here, and the
  // decoding tests above refuse DC1 and DC3, so both directions must keep the same names.
  const char* const names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",   "TAB", "LF",
                                 "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "XON", "DC2", "XOFF", "DC4", "NAK",
                                 "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",   "US"};
  for (int b = 0; b < 32; ++b) {
    EXPECT_EQ(Util::CharToVisual(static_cast<unsigned char>(b)), "[" + std::string(names[b]) + "]") << b;
  }
  // Samples from 32 upwards. The brackets themselves, 91 and 93, must come out as numbers: a bare
  // "[" would be taken for the start of a token when the text is decoded again.
  const std::pair<int, std::string> cases[] = {
      {32, " "},      {33, "[33]"},   {34, "\""},     {35, "[35]"},   {36, "$"}, {64, "[64]"},
      {65, "A"},      {91, "[91]"},   {92, "\\"},     {93, "[93]"},   {94, "^"}, {126, "~"},
      {127, "[127]"}, {128, "[128]"}, {229, "[229]"}, {255, "[255]"},
  };
  for (const auto& [b, form] : cases) {
    EXPECT_EQ(Util::CharToVisual(static_cast<unsigned char>(b)), form) << b;
  }
}

TEST_F(VisualTest, EveryVisualFormStandsForItsByte) {
  for (int b = 0; b < 256; ++b) {
    const std::string form = Util::CharToVisual(static_cast<unsigned char>(b));
    // A form of one character has to be the byte itself. A longer one must parse without any
    // upper-casing, as "[91]" does to 91, since ParseVisualToken is called directly here.
    if (form.size() == 1) {
      EXPECT_EQ(form[0], static_cast<char>(b)) << b;
    } else {
      EXPECT_EQ(Util::ParseVisualToken(form), static_cast<unsigned char>(b)) << form;
    }
  }
}

TEST_F(VisualTest, VisualFormsOfAnyBytesDecodeBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
  }
  // All byte values in rising and in falling order, so that each byte meets different neighbours,
  // such as "]" ahead of "[".
  std::vector<std::string> sequences = {all, std::string(all.rbegin(), all.rend())};
  // The fixed seed makes a failing sequence come back on the next run with the same standard
  // library.
  std::mt19937 random(20240517);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 2000; ++i) {
    // The length may be 0, so the empty text is covered too.
    std::string bytes(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : bytes) {
      c = static_cast<char>(byte(random));
    }
    sequences.push_back(bytes);
  }
  for (const std::string& bytes : sequences) {
    std::string text = Visual(bytes);
    Util::DecodeVisual(text);
    ASSERT_EQ(text, bytes) << "from " << Visual(bytes);
  }
  // Notices pile up in the fake over the whole loop, so one check at the end covers every
  // sequence.
  EXPECT_TRUE(fake.boxes.empty());
}

TEST_F(VisualTest, DecodesTextsBeyond65535Characters) {
  // Tokens and plain runs across the 16-bit boundary, 70,000 characters in all.
  std::string bytes;
  std::string visual;
  // Whole pieces are added, so no token is cut at the end. "ab\r\xFF" becomes "ab[CR][255]", 11
  // characters, and each "xyz" stays 3, which makes 17 for every three rounds.
  for (int i = 0; visual.size() < 70000; ++i) {
    const std::string piece = i % 3 == 0 ? std::string("ab\r\xFF") : std::string("xyz");
    bytes += piece;
    visual += Visual(piece);
  }
  ASSERT_GE(visual.size(), 70000U);
  std::string text = visual;
  Util::DecodeVisual(text);
  EXPECT_EQ(text, bytes);
  EXPECT_TRUE(fake.boxes.empty());

  // A bad token past the boundary is reported with the whole text as it was.
  text = visual + "[FOO]z";
  // No notice has been recorded up to here, as the check above confirms, so the single one
  // expected below comes from this call.
  Util::DecodeVisual(text);
  EXPECT_EQ(text, bytes + "z");
  ExpectOneNotice(visual + "[FOO]z");
}

class VisualReadTest : public VisualTest {
 protected:
  // Runs after the UtilTest constructor, whose Reset does not touch AktivIniFil. The file is added
  // under the same path that AktivIniFil holds, so the two must change together.
  VisualReadTest() {
    Util::AktivIniFil = "E:\\Lab.ini";
    fake.AddFile(
        Util::AktivIniFil,
        {{"Modem", {{"Init", "AT[CR][LF]"}, {"Lower", "a[CR]"}, {"Bad", "a[CR][x]"}, {"Ae", "[229]"}}}});
  }
};

// The default is decoded just like a stored value: for the absent key "Missing", "[ESC]" gives the
// byte 27 with the option and stays five characters without it.
TEST_F(VisualReadTest, TheVisualOptionDecodesValuesAndDefaults) {
  EXPECT_EQ(Util::ReadSetupString("Modem", "Init", "", true), "AT\r\n");
  EXPECT_EQ(Util::ReadSetupString("Modem", "Init", "", false), "AT[CR][LF]");
  EXPECT_EQ(Util::ReadSetupString("Modem", "Missing", "[ESC]", true), "\x1B");
  EXPECT_EQ(Util::ReadSetupString("Modem", "Missing", "[ESC]", false), "[ESC]");
  EXPECT_TRUE(fake.boxes.empty());
}

TEST_F(VisualReadTest, ReadSetupUpperDecodesBeforeUpperCasing) {
  EXPECT_EQ(Util::ReadSetupUpper("Modem", "Lower", "", true), "A\r");
  // This is the case that proves the order. "[229]" holds no letters, so upper-casing first would
  // change nothing and the result would be \xE5.
  EXPECT_EQ(Util::ReadSetupUpper("Modem", "Ae", "", true), "\xC5") << "[229] is \xE5, then upper-cased";
  EXPECT_EQ(Util::ReadSetupUpper("Modem", "Lower", "", false), "A[CR]");
  EXPECT_TRUE(fake.boxes.empty());

  // The failed token [x] is dropped and the rest is still upper-cased. The notice keeps the
  // lower-case letters, because it shows the value as it was read from the file.
  EXPECT_EQ(Util::ReadSetupUpper("Modem", "Bad", "", true), "A\r");
  ExpectOneNotice("a[CR][x]");
}

}  // namespace
