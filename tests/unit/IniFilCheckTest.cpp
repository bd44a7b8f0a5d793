#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "packaging/customaction/IniFilCheck.h"

namespace {

using IniFilProperty::Fault;

// Stand-ins for the PC's ANSI code page, which the custom action asks
// Windows about (the installer tests under Wine run the real one): a value's
// length in bytes there, or nothing when a letter lacks.
using AnsiLength = std::optional<std::size_t> (*)(std::u16string_view);

// Windows-1252, a Norwegian PC's: Latin-1 without its C1 controls, and these
// in their place.
std::optional<std::size_t> Windows1252(std::u16string_view value) {
  constexpr std::u16string_view beyondLatin1 = u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";
  for (char16_t unit : value) {
    const bool latin1 = unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF);
    if (!latin1 && beyondLatin1.find(unit) == std::u16string_view::npos) {
      return std::nullopt;
    }
  }
  return value.size();
}

// A double-byte code page such as Japanese (932): ASCII in one byte, the
// common CJK ideographs in two.
std::optional<std::size_t> DoubleByte(std::u16string_view value) {
  std::size_t bytes = 0;
  for (char16_t unit : value) {
    if (unit < 0x80) {
      bytes += 1;
    } else if (unit >= 0x4E00 && unit <= 0x9FFF) {
      bytes += 2;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

struct Case {
  const char* what;
  std::u16string value;
  Fault expected;
  AnsiLength codePage = Windows1252;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

constexpr std::size_t Max = IniFilProperty::MaxPath;

// "C:\" and x up to `units` code units.
std::u16string Path(std::size_t units) {
  return u"C:\\" + std::u16string(units - 3, u'x');
}

class IniFilCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(IniFilCheckTest, GivesTheFaultThatTheInstallerRefuses) {
  const Case& c = GetParam();
  EXPECT_EQ(IniFilProperty::FaultOf(std::u16string_view(c.value), c.codePage), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniFilCheckTest,
    ::testing::Values(
        Case{"a share path", u"\\\\server\\share\\Rom12.ini", Fault::None},
        Case{"empty: not given", u"", Fault::None},
        // MAX_PATH counts the terminating zero: 259 characters are the most an ANSI program opens.
        Case{"the longest taken (259)", Path(Max - 1), Fault::None},
        Case{"one more (260)", Path(Max), Fault::Long}, Case{"40,000", Path(40000), Fault::Long},
        Case{"blanks only, however long", std::u16string(Max, u' '), Fault::Long},
        Case{"a space", u" ", Fault::Blank}, Case{"spaces", u"   ", Fault::Blank},
        Case{"a tab", u"\t", Fault::Blank}, Case{"space, tab, space", u" \t ", Fault::Blank},
        Case{"blanks around a name", u" a ", Fault::None},
        Case{"a line feed is no blank", u" \n ", Fault::None},
        Case{"a no-break space is no blank", u"\u00A0", Fault::None},
        Case{"æ, ø and å", u"\\\\server\\share\\Bjørn Ærlig på Ås.ini", Fault::None},
        // Code units, not bytes of UTF-8: each of æøå is one unit here.
        Case{"æøå at the bound", Path(Max - 4) + u"æøå", Fault::None},
        Case{"æøå one over", Path(Max - 3) + u"æøå", Fault::Long},
        Case{"the letters 1252 has beyond Latin-1", u"C:\\Œuvre – 5 €.ini", Fault::None},
        Case{"Ł, which the suite would read as L", u"\\\\server\\share\\Łódź.ini", Fault::CodePage},
        Case{"Ł at the bound", Path(Max - 2) + u"Ł", Fault::CodePage},
        Case{"Ł one over: the length is named", Path(Max - 1) + u"Ł", Fault::Long},
        // What a batch file saved as UTF-8 gives in a console with code page 850.
        Case{"UTF-8 read as 850", u"C:\\Bj\u251C\u00A9rn \u251C\u00E5rlig.ini", Fault::CodePage},
        // A character outside the BMP is two units, as Windows Installer counts it.
        Case{"a character outside the BMP", u"C:\\Rom12\U0001F600.ini", Fault::CodePage},
        Case{"a surrogate pair over the bound", Path(Max - 2) + u"\U0001F600", Fault::Long},
        Case{"a lone surrogate", u"C:\\Rom\xD800.ini", Fault::CodePage},
        // An ANSI program's path buffer counts bytes: two a letter in a double-byte code page.
        Case{"double-byte letters under the bound", u"C:\\" + std::u16string(126, u'日') + u".ini",
             Fault::None, DoubleByte},
        Case{"double-byte letters of 260 bytes", u"C:\\" + std::u16string(126, u'日') + u"x.ini", Fault::Long,
             DoubleByte},
        Case{"æ in a code page without it", u"C:\\Bjørn.ini", Fault::CodePage, DoubleByte}));

// The conversion is asked only where it decides, once, for the whole value:
// a value far too long is never converted.
TEST(IniFilCheck, AsksTheCodePageOnlyForAValueOtherwiseTaken) {
  struct Row {
    std::u16string value;
    std::vector<std::u16string> asked;
  };
  const Row rows[] = {{u"", {}},
                      {u" \t ", {}},
                      {Path(40000), {}},
                      {u"C:\\Rom12.ini", {u"C:\\Rom12.ini"}},
                      {u" a ", {u" a "}}};
  for (const Row& row : rows) {
    std::vector<std::u16string> asked;
    IniFilProperty::FaultOf(std::u16string_view(row.value), [&asked](std::u16string_view text) {
      asked.emplace_back(text);
      return std::optional<std::size_t>(text.size());
    });
    EXPECT_EQ(asked, row.asked) << row.value.size();
  }
}

TEST(IniFilCheck, NamesTheFaultsAsTheErrorActionsReadThem) {
  EXPECT_STREQ(IniFilProperty::FaultText(Fault::Long), "long");
  EXPECT_STREQ(IniFilProperty::FaultText(Fault::Blank), "blank");
  EXPECT_STREQ(IniFilProperty::FaultText(Fault::CodePage), "codepage");
  EXPECT_STREQ(IniFilProperty::FaultText(Fault::None), "");
}

}  // namespace
