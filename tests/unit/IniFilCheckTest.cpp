#include <gtest/gtest.h>
#include <string>

#include "packaging/customaction/IniFilCheck.h"

namespace {

using IniFilProperty::Fault;

struct Case {
  const char* what;
  std::u16string value;
  Fault expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

constexpr std::size_t Max = Util::MaxPathLength;

std::u16string Path(std::size_t units) {
  return u"C:\\" + std::u16string(units - 3, u'x');
}

class IniFilCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(IniFilCheckTest, GivesTheFaultThatTheInstallerRefuses) {
  const Case& c = GetParam();
  EXPECT_EQ(IniFilProperty::FaultOf(std::u16string_view(c.value)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniFilCheckTest,
    ::testing::Values(Case{"a share path", u"\\\\server\\share\\Rom12.ini", Fault::None},
                      Case{"empty: not given", u"", Fault::None},
                      Case{"the longest taken (32,766)", Path(Max), Fault::None},
                      Case{"one more (32,767)", Path(Max + 1), Fault::Long},
                      Case{"40,000", Path(40000), Fault::Long},
                      Case{"blanks only, however long", std::u16string(Max + 1, u' '), Fault::Long},
                      Case{"a space", u" ", Fault::Blank}, Case{"spaces", u"   ", Fault::Blank},
                      Case{"a tab", u"\t", Fault::Blank}, Case{"space, tab, space", u" \t ", Fault::Blank},
                      Case{"blanks around a name", u" a ", Fault::None},
                      Case{"a line feed is no blank", u" \n ", Fault::None},
                      Case{"a no-break space is no blank", u"\u00A0", Fault::None},
                      // Code units, not bytes: each of æøå is one unit here (two bytes in UTF-8).
                      Case{"æøå at the bound", Path(Max - 3) + u"æøå", Fault::None},
                      Case{"æøå one over", Path(Max - 2) + u"æøå", Fault::Long},
                      // A character outside the BMP is two units, as Windows Installer counts it.
                      Case{"a surrogate pair over the bound", Path(Max - 1) + u"\U0001F600", Fault::Long}));

TEST(IniFilCheck, NamesTheFaultsAsTheErrorActionsReadThem) {
  EXPECT_STREQ(IniFilProperty::FaultText(Fault::Long), "long");
  EXPECT_STREQ(IniFilProperty::FaultText(Fault::Blank), "blank");
  EXPECT_STREQ(IniFilProperty::FaultText(Fault::None), "");
}

}  // namespace
