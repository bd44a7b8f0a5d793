#include <gtest/gtest.h>

#include "config/Util.h"
#include "platform/Services.h"

TEST(Win32Text, UpperCasesNorwegianLetters) {
  EXPECT_EQ(Platform::Current().text->Upper("\xE6\xF8\xE5 abc"), "\xC6\xD8\xC5 ABC");
}
