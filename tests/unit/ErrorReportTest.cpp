/*
 * Checks that a full stop is added when the last byte is above '.' (0x2E): "/" (0x2F) gets one,
 * "," (0x2C) does not, and an empty message stays empty.
 */
#include <gtest/gtest.h>

#include "app/ErrorReport.h"

TEST(ErrorReport, AddsAFullStopOnlyAfterABytePastTheDot) {
  const std::pair<std::string, std::string> cases[] = {
      {"Failed to set data for 'INI-Fil'", "Failed to set data for 'INI-Fil'"},
      {"Disk full", "Disk full."},
      {"Done.", "Done."},
      {"Trailing blank ", "Trailing blank "},
      {"Code 5", "Code 5."},
      {"Slash/", "Slash/."},
      {"Comma,", "Comma,"},
      {"Bl\xE5", "Bl\xE5."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(App::ErrorReportText(message), shown);
  }
}
