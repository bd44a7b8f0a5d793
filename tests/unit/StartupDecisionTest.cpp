// The start-up decided without its effects: what a program would get and
// where each value came from, for the console's show.
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "tests/unit/UtilFixture.h"

namespace {

using Platform::RegistryRoot;
using Util::SetupFileSource;
constexpr auto Machine = RegistryRoot::LocalMachine;
constexpr auto User = RegistryRoot::CurrentUser;

struct Case {
  const char* name;
  std::string programPath;
  std::function<void(Fakes::FakeSystem&)> arrange;
  // Expected decision.
  std::string aktivIniFil;
  SetupFileSource source;
  std::string sourceValue;
  std::optional<RegistryRoot> root;
  bool exists;
  bool rewritesFirma;
  std::string firma;
};

const std::string Suite = "D:\\Suite\\INI_Fil.exe";

const Case Cases[] = {
    {"the user's value only: a bare file name in the program folder", Suite,
     [](Fakes::FakeSystem& f) {
       f.SetText(User, "INI-Fil", "Klasse.ini");
       f.AddFile("D:\\Suite\\Klasse.ini", {{"Program", {{"ExeKatalog", "d:\\suite\\bin"}}}});
     },
     "D:\\Suite\\Klasse.ini", SetupFileSource::SharedValue, "INI-Fil", User, true, false, "VELDRA"},
    {"the machine's value of the program's own name wins; the user's is hidden", Suite,
     [](Fakes::FakeSystem& f) {
       f.SetText(Machine, "INI_Fil", "E:\\Lab\\Lab.ini");
       f.SetText(Machine, "INI-Fil", "C:\\Orvel\\Orvel.ini");
       f.SetText(Machine, "DataKatalog", "e:\\data");
       f.SetText(User, "INI-Fil", "F:\\Other.ini");
       f.AddFile("E:\\Lab\\Lab.ini");
       f.AddFile("D:\\Suite\\Tools.ini");
     },
     "E:\\Lab\\Lab.ini", SetupFileSource::ProgramValue, "INI_Fil", Machine, true, false, "VELDRA"},
    {"another program in that folder takes the machine's INI-Fil", "D:\\Suite\\Demo.exe",
     [](Fakes::FakeSystem& f) {
       f.SetText(Machine, "INI_Fil", "E:\\Lab\\Lab.ini");
       f.SetText(Machine, "INI-Fil", "C:\\Orvel\\Orvel.ini");
       f.AddFile("C:\\Orvel\\Orvel.ini");
     },
     "C:\\Orvel\\Orvel.ini", SetupFileSource::SharedValue, "INI-Fil", Machine, true, false, "VELDRA"},
    {"an empty machine key hides the user's value: the default", Suite,
     [](Fakes::FakeSystem& f) {
       f.Key(Machine);
       f.SetText(User, "INI-Fil", "E:\\Lab\\Lab.ini");
       f.AddFile("E:\\Lab\\Lab.ini");
     },
     "C:\\Orvel\\Orvel.ini", SetupFileSource::Default, "", Machine, false, false, "VELDRA"},
    {"an empty machine key, the default missing: the program folder's Orvel.ini", Suite,
     [](Fakes::FakeSystem& f) {
       f.Key(Machine);
       f.AddFile("D:\\Suite\\Orvel.ini");
     },
     "D:\\Suite\\Orvel.ini", SetupFileSource::ProgramFolder, "", Machine, true, false, "VELDRA"},
    {"a machine key the user may only read is read", Suite,
     [](Fakes::FakeSystem& f) {
       f.SetText(Machine, "INI-Fil", "E:\\Lab\\Lab.ini");
       f.Key(Machine).granted = Platform::RegistryMask::QueryValue;
     },
     "E:\\Lab\\Lab.ini", SetupFileSource::SharedValue, "INI-Fil", Machine, false, false, "VELDRA"},
    {"the named file missing: the program folder's Orvel.ini", Suite,
     [](Fakes::FakeSystem& f) {
       f.SetText(User, "INI-Fil", "E:\\Borte.ini");
       f.AddFile("D:\\Suite\\Orvel.ini", {{"Program", {{"SysExt", ".lok"}}}});
     },
     "D:\\Suite\\Orvel.ini", SetupFileSource::ProgramFolder, "INI-Fil", User, true, false, "VELDRA"},
    {"no key at all: the default, and the user key would be created", Suite, [](Fakes::FakeSystem&) {},
     "C:\\Orvel\\Orvel.ini", SetupFileSource::Default, "", std::nullopt, false, false, "VELDRA"},
    {"an empty own value: INI-Fil", Suite,
     [](Fakes::FakeSystem& f) {
       f.SetText(User, "INI_Fil", "");
       f.SetText(User, "INI-Fil", "sub\\Orvel2.ini");
     },
     "sub\\Orvel2.ini", SetupFileSource::SharedValue, "INI-Fil", User, false, false, "VELDRA"},
    {"the firm's old name seven characters in", Suite,
     [](Fakes::FakeSystem& f) {
       f.AddFile("C:\\Orvel\\Orvel.ini",
                 {{"Program", {{"Firma", "abcde Tindverk"}, {"TestModus", "1"}, {"ForInst", "$10"}}}});
     },
     "C:\\Orvel\\Orvel.ini", SetupFileSource::Default, "", std::nullopt, true, true, "TINDEL INDUSTRI AS"},
    {"the old name elsewhere is kept", Suite,
     [](Fakes::FakeSystem& f) {
       f.AddFile("C:\\Orvel\\Orvel.ini", {{"Program", {{"Firma", "abcd Tindverk"}}}});
     },
     "C:\\Orvel\\Orvel.ini", SetupFileSource::Default, "", std::nullopt, true, false, "ABCD TINDVERK"},
};

class StartupDecisionTest : public UtilTest {};

// Each case twice, on two copies of one state: decided, and started. The
// decision gives the start's eight values and changes nothing; the start
// makes exactly the effects that the decision names.
TEST_F(StartupDecisionTest, GivesWhatTheStartUpGivesAndWhereItCameFromWithoutAnyEffect) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    Fakes::FakeSystem decided;
    c.arrange(decided);
    decided.programPath = c.programPath;
    Util::StartupDecision d;
    {
      Platform::ScopedServices scope(decided.Services());
      d = Util::DecideStartup(c.programPath);
    }
    EXPECT_EQ(d.aktivIniFil, c.aktivIniFil);
    EXPECT_EQ(d.source, c.source);
    EXPECT_EQ(d.sourceValue, c.sourceValue);
    EXPECT_EQ(d.registryRoot, c.root);
    EXPECT_EQ(d.createsUserKey, !c.root);
    EXPECT_EQ(d.setupFileExists, c.exists);
    EXPECT_EQ(d.rewritesFirma, c.rewritesFirma);
    EXPECT_EQ(d.firma, c.firma);
    if (c.source != SetupFileSource::ProgramFolder) {
      EXPECT_EQ(d.namedSetupFile, d.aktivIniFil);
    }

    // Nothing changed: no key created, no value or setup file written, no box.
    for (const std::string& call : decided.registryCalls) {
      EXPECT_TRUE(call.rfind("open ", 0) == 0 || call.rfind("read ", 0) == 0 || call.rfind("close ", 0) == 0)
          << call;
    }
    EXPECT_EQ(decided.profileWrites, 0);
    EXPECT_TRUE(decided.boxes.empty());
    EXPECT_EQ(decided.openKeyCount, 0);

    Fakes::FakeSystem started;
    c.arrange(started);
    started.programPath = c.programPath;
    const bool userKeyBefore = started.HasKey(User);
    {
      Platform::ScopedServices scope(started.Services());
      Util::LoadSuiteSettings();
    }
    EXPECT_EQ(Util::AktivIniFil, d.aktivIniFil);
    EXPECT_EQ(Util::ToolsIniFil, d.toolsIniFil);
    EXPECT_EQ(Util::ExeKatalog, d.exeKatalog);
    EXPECT_EQ(Util::DataKatalog, d.dataKatalog);
    EXPECT_EQ(Util::TestModus, d.testModus);
    EXPECT_EQ(Util::SysExt, d.sysExt);
    EXPECT_EQ(Util::ForInst, d.forInst);
    EXPECT_EQ(Util::Firma, d.firma);
    EXPECT_EQ(started.HasKey(User) && !userKeyBefore, d.createsUserKey) << "the user key is created";
    EXPECT_EQ(started.profileWrites, d.rewritesFirma ? 1 : 0) << "the firm name is rewritten";
  }
}

// The worked examples' other values, as the decision gives them.
TEST_F(StartupDecisionTest, WorkedExamplesGiveEveryValue) {
  Cases[0].arrange(fake);
  const Util::StartupDecision user = Util::DecideStartup(Suite);
  EXPECT_EQ(user.toolsIniFil, "D:\\Suite\\Klasse.ini");
  EXPECT_EQ(user.exeKatalog, "D:\\SUITE\\BIN\\");
  EXPECT_EQ(user.dataKatalog, "D:\\SUITE\\BIN\\");
  EXPECT_FALSE(user.testModus);
  EXPECT_EQ(user.sysExt, ".SPR");
  EXPECT_EQ(user.forInst, 0);

  Fakes::FakeSystem machine;
  Platform::ScopedServices scope(machine.Services());
  Cases[1].arrange(machine);
  const Util::StartupDecision lab = Util::DecideStartup(Suite);
  EXPECT_EQ(lab.toolsIniFil, "D:\\Suite\\Tools.ini");
  EXPECT_EQ(lab.exeKatalog, "D:\\SUITE\\");
  EXPECT_EQ(lab.dataKatalog, "e:\\data\\");
  for (const std::string& call : machine.registryCalls) {
    EXPECT_EQ(call.find(" CU"), std::string::npos) << "HKEY_CURRENT_USER is not opened: " << call;
  }
}

// The program path given is the one decided for, not the running program's.
TEST_F(StartupDecisionTest, DecidesForTheProgramPathGivenNotTheRunningOne) {
  fake.programPath = "D:\\Suite\\INI_Fil.com";
  fake.SetText(User, "Demo", "E:\\Demo.ini");
  fake.SetText(User, "INI-Fil", "E:\\Felles.ini");
  EXPECT_EQ(Util::DecideStartup("F:\\Andre\\Demo.exe").aktivIniFil, "E:\\Demo.ini");
  EXPECT_EQ(Util::DecideStartup("F:\\Andre\\Demo.exe").toolsIniFil, "E:\\Demo.ini");
  EXPECT_EQ(Util::DecideStartup("F:\\Andre\\Annen.exe").exeKatalog, "F:\\ANDRE\\");
}

}  // namespace
