#include <gtest/gtest.h>

#include "tests/unit/UtilFixture.h"

namespace {

const std::string File = "E:\\Lab.ini";

class SetupFileTest : public UtilTest {
 protected:
  SetupFileTest() {
    Util::AktivIniFil = File;
    fake.AddFile(File, {{"Program", {{"Name", "verdi"}, {"Empty", ""}, {"Letters", "\xE6\xF8\xE5 abc"}}}});
  }
  std::string& Stored(const std::string& key) { return fake.files[File]["Program"][key]; }
};

TEST_F(SetupFileTest, ReadsAValueOrTheDefault) {
  EXPECT_EQ(Util::ReadSetupString("Program", "Name", "x", false), "verdi");
  EXPECT_EQ(Util::ReadSetupString("program", "NAME", "x", false), "verdi") << "names in any case";
  EXPECT_EQ(Util::ReadSetupString("Program", "Missing", "x", false), "x");
  EXPECT_EQ(Util::ReadSetupString("Other", "Name", "x", false), "x");
  EXPECT_EQ(Util::ReadSetupString("Program", "Empty", "x", false), "") << "an empty value is a value";
  EXPECT_EQ(Util::ReadProfileString("E:\\None.ini", "Program", "Name", "x"), "x");
  EXPECT_EQ(fake.files.count("E:\\None.ini"), 0U) << "a read creates no file";
  EXPECT_TRUE(fake.boxes.empty());
}

TEST_F(SetupFileTest, AnEmptySectionOrKeyGivesTheDefaultWithoutReading) {
  EXPECT_EQ(Util::ReadSetupString("", "Name", "x", false), "x");
  EXPECT_EQ(Util::ReadSetupString("Program", "", "x", false), "x");
  EXPECT_EQ(fake.profileReads, 0);
  EXPECT_TRUE(fake.boxes.empty());
}

TEST_F(SetupFileTest, AValueIsCutAfter4095Bytes) {
  Stored("Long") = std::string(5000, 'v');
  EXPECT_EQ(Util::ReadSetupString("Program", "Long", "", false), std::string(4095, 'v'));
  EXPECT_EQ(Util::ReadSetupString("Program", "Missing", std::string(5000, 'd'), false),
            std::string(4095, 'd'))
      << "so is a default that comes back through the read";
}

TEST_F(SetupFileTest, UpperCasesValuesAndDefaultsInTheAnsiCodePage) {
  EXPECT_EQ(Util::ReadSetupUpper("Program", "Letters", "", false), "\xC6\xD8\xC5 ABC");
  EXPECT_EQ(Util::ReadSetupUpper("Program", "Missing", "bl\xE5", false), "BL\xC5");
}

TEST_F(SetupFileTest, ACurrentValueMayBeItsOwnDefault) {
  std::string setting = "d:\\mine";
  setting = Util::ReadSetupUpper("Program", "Missing", setting, false);
  EXPECT_EQ(setting, "D:\\MINE");
}

TEST_F(SetupFileTest, BooleanIsTrueOnlyForTrueOrOne) {
  const std::pair<const char*, bool> cases[] = {
      {"true", true}, {"True", true}, {"TRUE", true}, {"1", true},      {"yes", false},   {"Ja", false},
      {"01", false},  {"-1", false},  {"2", false},   {" TRUE", false}, {"TRUE ", false}, {"", false},
  };
  for (const auto& [text, expected] : cases) {
    Stored("Flag") = text;
    EXPECT_EQ(Util::ReadSetupBool("Program", "Flag", !expected), expected) << "[" << text << "]";
  }
  EXPECT_TRUE(Util::ReadSetupBool("Program", "Missing", true));
  EXPECT_FALSE(Util::ReadSetupBool("Program", "Missing", false));
}

TEST_F(SetupFileTest, IntegerFallsBackToTheDefaultWhenItDoesNotParse) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"42", 42}, {"0x1f", 31}, {"$ff", 255}, {"-7", -7},
      {"", 99},   {"12 ", 99},  {"abc", 99},  {"2147483648", 99},
  };
  for (const auto& [text, expected] : cases) {
    Stored("Number") = text;
    EXPECT_EQ(Util::ReadSetupInt("Program", "Number", 99), expected) << "[" << text << "]";
  }
  EXPECT_EQ(Util::ReadSetupInt("Program", "Missing", -2147483647 - 1), -2147483647 - 1);
}

TEST_F(SetupFileTest, WriteThenReadGivesTheValueAndKeepsTheRest) {
  Util::WriteSetupString("Program", "Name", "ny");
  Util::WriteSetupString("Program", "Blank", "");
  EXPECT_EQ(Util::ReadSetupString("Program", "Name", "x", false), "ny");
  EXPECT_EQ(Util::ReadSetupString("Program", "Blank", "x", false), "") << "stored as an empty value";
  EXPECT_EQ(Stored("Letters"), "\xE6\xF8\xE5 abc");

  Util::AktivIniFil = "E:\\New.ini";
  Util::WriteSetupString("Program", "Name", "ny");
  EXPECT_EQ(fake.files["E:\\New.ini"]["Program"]["Name"], "ny") << "the write creates the file";
}

TEST_F(SetupFileTest, APathTooLongForWindowsIsNeitherReadNorWritten) {
  Util::AktivIniFil = "E:\\" + std::string(32764, 'a');  // 32,767 characters
  EXPECT_EQ(Util::ReadSetupInt("Program", "Number", 7), 7);
  EXPECT_EQ(Util::ReadProfileString(Util::AktivIniFil, "Program", "Name", "x"), "x");
  Util::WriteSetupString("Program", "Name", "ny");
  EXPECT_EQ(fake.profileReads + fake.profileWrites, 0);
  EXPECT_TRUE(fake.boxes.empty());

  Util::AktivIniFil.pop_back();  // the longest path there is
  EXPECT_EQ(Util::ReadSetupString("Program", "Name", "x", false), "x");
  EXPECT_EQ(fake.profileReads, 1);
}

TEST_F(SetupFileTest, NoActiveSetupFileWarnsOncePerReadNamingTheDefault) {
  Util::AktivIniFil.clear();
  EXPECT_FALSE(Util::ReadSetupBool("Program", "TestModus", false));
  EXPECT_EQ(Util::ReadSetupInt("Sek", "Tall", 0), 0);
  EXPECT_EQ(Util::ReadSetupUpper("", "", "bl\xE5", false), "BL\xC5");
  ASSERT_EQ(fake.boxes.size(), 3U);
  EXPECT_EQ(fake.boxes[0].text, "Programfeil - ingen aktiv ini-fil:\r[Program], TestModus = False");
  EXPECT_EQ(fake.boxes[1].text, "Programfeil - ingen aktiv ini-fil:\r[Sek], Tall = 0");
  EXPECT_EQ(fake.boxes[2].text, "Programfeil - ingen aktiv ini-fil:\r[],  = bl\xE5")
      << "the default before upper-casing";
  for (const Fakes::Box& box : fake.boxes) {
    EXPECT_EQ(box.caption, "Advarsel");
    EXPECT_EQ(box.owner, 0U);
    EXPECT_EQ(box.style, 0x12000U);
  }
  EXPECT_EQ(fake.profileReads, 0);
}

TEST_F(SetupFileTest, ANoticeThatCannotBeShownFallsBackToThePlainDialog) {
  fake.boxThrows = true;
  Util::ShowNotice("Tittel", "Tekst");
  Util::ShowNotice("", "Tekst");
  EXPECT_EQ(fake.plainMessages, (std::vector<std::string>{"Tittel:\r\rTekst", ":\r\rTekst"}));
}

TEST_F(SetupFileTest, NoticeIsATaskModalForegroundBoxWithoutIcon) {
  Util::ShowNotice("Tittel", "Tekst");
  ASSERT_EQ(fake.boxes.size(), 1U);
  EXPECT_EQ(fake.boxes[0].caption, "Tittel");
  EXPECT_EQ(fake.boxes[0].text, "Tekst");
  EXPECT_EQ(fake.boxes[0].style, 0x12000U);
  EXPECT_TRUE(fake.plainMessages.empty());
}

}  // namespace
