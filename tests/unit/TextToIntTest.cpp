/*
 * Runs Util::TextToInt over a table of texts and compares each result with the number expected, or
 * with no value where the text must be refused. Each row becomes a test of its own. A separate
 * test covers a zero byte inside the text, which the table's C strings cannot carry.
 */
#include <gtest/gtest.h>
#include <optional>

#include "config/Util.h"

namespace {

struct Case {
  const char* text;
  std::optional<std::int32_t> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class TextToIntTest : public ::testing::TestWithParam<Case> {};

TEST_P(TextToIntTest, ReadsTheSetupFileIntegerSyntax) {
  const Case& c = GetParam();
  EXPECT_EQ(Util::TextToInt(c.text), c.expected) << "text: [" << c.text << "]";
}

// Hexadecimal may fill all 32 bits and wraps, so $FFFFFFFF is -1, while decimal must fit the
// signed range.
INSTANTIATE_TEST_SUITE_P(
    Table, TextToIntTest,
    ::testing::Values(Case{"42", 42}, Case{"  -17", -17}, Case{"+5", 5}, Case{"007", 7}, Case{"0", 0},
                      Case{"-0", 0}, Case{"$FF", 255}, Case{"X1F", 31}, Case{"0X1F", 31}, Case{"0x1f", 31},
                      Case{"x1F", 31}, Case{"-$10", -16}, Case{"$FFFFFFFF", -1}, Case{"$80000000", INT32_MIN},
                      Case{"-$80000000", INT32_MIN}, Case{"$7FFFFFFF", INT32_MAX}, Case{"$000000001", 1},
                      Case{"$1FFFFFFFF", std::nullopt}, Case{"2147483647", INT32_MAX},
                      Case{"2147483648", std::nullopt}, Case{"-2147483648", INT32_MIN},
                      Case{"-2147483649", std::nullopt}, Case{"99999999999999999999", std::nullopt},
                      Case{"0002147483647", INT32_MAX}, Case{"12 ", std::nullopt}, Case{"\t5", std::nullopt},
                      Case{"- 5", std::nullopt}, Case{"+-5", std::nullopt}, Case{"$", std::nullopt},
                      Case{"X", std::nullopt}, Case{"0X", std::nullopt}, Case{"+", std::nullopt},
                      Case{"-", std::nullopt}, Case{"1E3", std::nullopt}, Case{"", std::nullopt},
                      Case{"   ", std::nullopt}, Case{"$ 1", std::nullopt}, Case{"$G", std::nullopt},
                      Case{"0x", std::nullopt}, Case{"00x1", std::nullopt}, Case{"1x", std::nullopt}));

TEST(TextToInt, StopsAtNothingButTheEndOfTheText) {
  // The literal is split because "\03" would be one octal escape; the length 4 keeps the zero
  // byte.
  EXPECT_EQ(Util::TextToInt(std::string("12\0"
                                        "3",
                                        4)),
            std::nullopt);
}

}  // namespace
