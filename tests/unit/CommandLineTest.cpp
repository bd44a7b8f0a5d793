// INI_Fil.com's verbs against the fake system: exit codes, what goes to
// stdout and stderr, and what the registry holds afterwards.
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

#include "app/CommandLine.h"
#include "tests/fakes/FakeSystem.h"

namespace {

using Platform::RegistryRoot;
constexpr RegistryRoot LM = RegistryRoot::LocalMachine;
constexpr RegistryRoot CU = RegistryRoot::CurrentUser;
constexpr const char* Lab = "E:\\Lab\\Lab.ini";
constexpr const char* WindowProgram = "D:\\Suite\\INI_Fil.exe";

// A key's values as name -> text; empty when the key is missing.
using Values = std::optional<std::map<std::string, std::string>>;

class CommandLine : public ::testing::Test {
 protected:
  CommandLine() {
    fake.programPath = "D:\\Suite\\INI_Fil.com";
    fake.AddFile(Lab);
  }

  int Run(const std::vector<std::string>& args) {
    out.clear();
    err.clear();
    const App::ConsoleOutput console{[this](const std::string& text) { out += text; },
                                     [this](const std::string& text) { err += text; },
                                     [](const std::string& path) { return "F:\\Here\\" + path; }};
    return App::RunCommandLine(args, WindowProgram, console);
  }

  Values Read(RegistryRoot root) {
    if (!fake.HasKey(root)) {
      return std::nullopt;
    }
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : fake.Key(root).values) {
      values[name] = value.data.substr(0, value.data.find('\0'));
    }
    return values;
  }

  bool Changed() const {
    for (const std::string& call : fake.registryCalls) {
      if (call.rfind("create", 0) == 0 || call.rfind("write", 0) == 0 || call.rfind("delete", 0) == 0) {
        return true;
      }
    }
    return false;
  }

  Fakes::FakeSystem fake;
  Platform::ScopedServices services{fake.Services()};
  std::string out;
  std::string err;
};

TEST_F(CommandLine, AWrongCommandLineGivesOneAndTheUsageOnStderrChangingNothing) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"vis"},
      {"show", "A.exe", "B.exe"},
      {"set"},
      {"set", "/machine"},
      {"set", Lab, "/machine", "/user"},
      {"set", Lab, "/maskin"},
      {"set", Lab, "E:\\Annen.ini"},
      {"clear"},
      {"clear", "/machine", "/user"},
      {"clear", "/alle"},
      {"clear", Lab},
      {"/?", "show"},
  };
  for (const auto& args : wrong) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0] + " ..." + std::to_string(args.size()));
    EXPECT_EQ(Run(args), App::ExitCode::WrongCommandLine);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(App::CommandLineUsage()), std::string::npos) << err;
    EXPECT_FALSE(Changed());
  }
}

TEST_F(CommandLine, HelpInEachSpellingGoesToStdout) {
  for (const char* help : {"/?", "-h", "--help", "-H", "--HELP"}) {
    SCOPED_TRACE(help);
    EXPECT_EQ(Run({help}), App::ExitCode::Done);
    EXPECT_EQ(out, App::CommandLineUsage());
    EXPECT_EQ(err, "");
  }
}

TEST_F(CommandLine, SetWritesAsLagreDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(Fakes::FakeSystem&)> arrange;
    int exitCode;
    std::optional<std::string> machine;  // INI-Fil afterwards; empty: no key
    std::optional<std::string> user;
    const char* errorText;  // in stderr; "" for none
  };
  namespace Mask = Platform::RegistryMask;
  const auto refuseMachine = [](Fakes::FakeSystem& f) { f.Root(LM).mayCreate = false; };
  const auto readOnlyMachine = [](Fakes::FakeSystem& f) {
    f.SetText(LM, "INI-Fil", "E:\\Gammel.ini");
    f.Key(LM).granted = Mask::Read;
  };
  const auto refuseUser = [](Fakes::FakeSystem& f) { f.Root(CU).mayCreate = false; };
  const auto nothing = [](Fakes::FakeSystem&) {};
  const Case cases[] = {
      {"both roots", {"set", Lab}, nothing, 0, Lab, Lab, ""},
      {"the machine refused: skipped in silence", {"SET", Lab}, refuseMachine, 0, std::nullopt, Lab, ""},
      {"a read-only machine key is kept", {"set", Lab}, readOnlyMachine, 0, "E:\\Gammel.ini", Lab, ""},
      {"the user refused", {"set", Lab}, refuseUser, 5, Lab, std::nullopt, "registry er sperret"},
      {"/machine alone", {"set", Lab, "/machine"}, nothing, 0, Lab, std::nullopt, ""},
      {"/MACHINE before the path", {"Set", "/MACHINE", Lab}, nothing, 0, Lab, std::nullopt, ""},
      {"/machine refused",
       {"set", Lab, "/machine"},
       refuseMachine,
       5,
       std::nullopt,
       std::nullopt,
       "HKEY_LOCAL_MACHINE\\Software\\Orvel"},
      {"/machine on a read-only key",
       {"set", Lab, "/machine"},
       readOnlyMachine,
       5,
       "E:\\Gammel.ini",
       std::nullopt,
       "registry er sperret"},
      {"/user alone", {"set", Lab, "/user"}, nothing, 0, std::nullopt, Lab, ""},
      {"/user refused",
       {"set", Lab, "/User"},
       refuseUser,
       5,
       std::nullopt,
       std::nullopt,
       "HKEY_CURRENT_USER\\Software\\Orvel"},
      {"a missing file",
       {"set", "E:\\Borte.ini"},
       nothing,
       2,
       std::nullopt,
       std::nullopt,
       "Filen \"E:\\Borte.ini\" eksisterer ikke"},
      {"a folder is no file",
       {"set", "E:\\Lab", "/user"},
       nothing,
       2,
       std::nullopt,
       std::nullopt,
       "eksisterer ikke"},
      {"a failed write stops before the user",
       {"set", Lab},
       [](Fakes::FakeSystem& f) { f.Key(LM).failWrites = true; },
       5,
       "",
       std::nullopt,
       "Failed to set data for 'INI-Fil'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fakes::FakeSystem system;
    system.AddFile(Lab);
    system.folders.insert("E:\\Lab");
    c.arrange(system);
    Platform::ScopedServices scope(system.Services());
    const int code = Run(c.args);
    EXPECT_EQ(code, c.exitCode) << err;
    const auto iniFil = [&system](RegistryRoot root) -> std::optional<std::string> {
      if (!system.HasKey(root)) {
        return std::nullopt;
      }
      const auto& values = system.Key(root).values;
      const auto value = values.find("INI-Fil");
      return value == values.end() ? std::string() : value->second.data;
    };
    // REG_SZ with its terminating zero, the same bytes as Lagre.
    const auto stored = [](const std::optional<std::string>& text) {
      return text && !text->empty() ? std::optional<std::string>(*text + '\0') : text;
    };
    EXPECT_EQ(iniFil(LM), stored(c.machine));
    EXPECT_EQ(iniFil(CU), stored(c.user));
    if (*c.errorText == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.errorText), std::string::npos) << err;
    }
    if (c.exitCode == 2) {
      EXPECT_TRUE(system.registryCalls.empty()) << "nothing is written";
    }
    for (const std::string& call : system.registryCalls) {
      if (call.rfind("open", 0) == 0 || call.rfind("create", 0) == 0) {
        EXPECT_NE(call.find("0xf023f"), std::string::npos) << "KEY_ALL_ACCESS | KEY_WOW64_32KEY: " << call;
      }
    }
    EXPECT_EQ(system.openKeyCount, 0);
  }
}

TEST_F(CommandLine, ClearRemovesTheValueAndAnEmptyMachineKey) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(Fakes::FakeSystem&)> arrange;
    int exitCode;
    Values machine;
    Values user;
    const char* errorText;  // in stderr; "" for none
  };
  using Map = std::map<std::string, std::string>;
  const auto both = [](Fakes::FakeSystem& f) {
    f.SetText(LM, "INI-Fil", Lab);
    f.SetText(CU, "INI-Fil", Lab);
  };
  const Case cases[] = {
      {"machine: the key goes with its only value",
       {"clear", "/machine"},
       both,
       0,
       std::nullopt,
       Map{{"INI-Fil", Lab}},
       ""},
      {"machine: an empty key goes too",
       {"CLEAR", "/Machine"},
       [](Fakes::FakeSystem& f) { f.Key(LM); },
       0,
       std::nullopt,
       std::nullopt,
       ""},
      {"machine: another value keeps the key, which still hides the users' choices",
       {"clear", "/machine"},
       [](Fakes::FakeSystem& f) {
         f.SetText(LM, "INI-Fil", Lab);
         f.SetText(LM, "ExeKatalog", "E:\\Exe");
       },
       0,
       Map{{"ExeKatalog", "E:\\Exe"}},
       std::nullopt,
       "ExeKatalog"},
      {"machine: a subkey keeps the key",
       {"clear", "/machine"},
       [](Fakes::FakeSystem& f) {
         f.SetText(LM, "INI-Fil", Lab);
         f.Key(LM, "Software\\Orvel\\Demo");
       },
       0,
       Map{},
       std::nullopt,
       "skjuler fortsatt"},
      {"machine: no key, nothing to do",
       {"clear", "/machine"},
       [](Fakes::FakeSystem&) {},
       0,
       std::nullopt,
       std::nullopt,
       ""},
      {"machine: a read-only key is refused",
       {"clear", "/machine"},
       [](Fakes::FakeSystem& f) {
         f.SetText(LM, "INI-Fil", Lab);
         f.Key(LM).granted = Platform::RegistryMask::Read;
       },
       5,
       Map{{"INI-Fil", Lab}},
       std::nullopt,
       "registry er sperret"},
      {"user: the value goes, the key and the machine stay",
       {"clear", "/user"},
       [](Fakes::FakeSystem& f) {
         f.SetText(LM, "INI-Fil", Lab);
         f.SetText(CU, "INI-Fil", Lab);
         f.SetText(CU, "INI_Fil", "E:\\Egen.ini");
       },
       0,
       Map{{"INI-Fil", Lab}},
       Map{{"INI_Fil", "E:\\Egen.ini"}},
       ""},
      {"user: a read-only key is refused",
       {"clear", "/user"},
       [](Fakes::FakeSystem& f) {
         f.SetText(CU, "INI-Fil", Lab);
         f.Key(CU).granted = Platform::RegistryMask::Read;
       },
       5,
       std::nullopt,
       Map{{"INI-Fil", Lab}},
       "HKEY_CURRENT_USER\\Software\\Orvel"},
      {"user: no key is not created",
       {"clear", "/user"},
       [](Fakes::FakeSystem&) {},
       0,
       std::nullopt,
       std::nullopt,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = Fakes::FakeSystem();
    c.arrange(fake);
    EXPECT_EQ(Run(c.args), c.exitCode) << err;
    EXPECT_EQ(Read(LM), c.machine);
    EXPECT_EQ(Read(CU), c.user);
    if (*c.errorText == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.errorText), std::string::npos) << err;
    }
    for (const std::string& call : fake.registryCalls) {
      EXPECT_NE(call.rfind("create", 0), 0U) << "clear creates no key: " << call;
      if (call.rfind("delete-key", 0) == 0) {
        EXPECT_EQ(call, "delete-key LM 0x200") << "the machine's key, in the 32-bit view";
      }
    }
    EXPECT_EQ(fake.openKeyCount, 0);
  }
}

// show's eight lines, in the start-up's order, for the window program
// beside it or the program given (made a full path), then why.
TEST_F(CommandLine, ShowGivesTheEightValuesThenWhyAndChangesNothing) {
  fake.SetText(LM, "INI_Fil", Lab);
  fake.SetText(LM, "Demo", "Demo.ini");
  fake.files[Lab]["Program"] = {{"Firma", "abcde tindverk"}, {"TestModus", "true"}, {"ForInst", "-7"}};
  ASSERT_EQ(Run({"Show"}), 0);
  EXPECT_EQ(err, "");
  const std::string expected =
      "AktivIniFil=E:\\Lab\\Lab.ini\r\n"
      "ToolsIniFil=E:\\Lab\\Lab.ini\r\n"
      "ExeKatalog=D:\\SUITE\\\r\n"
      "DataKatalog=D:\\SUITE\\\r\n"
      "TestModus=1\r\n"
      "SysExt=.SPR\r\n"
      "ForInst=-7\r\n"
      "Firma=TINDEL INDUSTRI AS\r\n"
      "\r\n";
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  const std::string why = out.substr(expected.size());
  for (const char* part : {"verdien \"INI_Fil\" under HKEY_LOCAL_MACHINE\\Software\\Orvel", "Filen finnes.",
                           "skjuler brukernes egne valg", "\"Tindel Industri AS\""}) {
    EXPECT_NE(why.find(part), std::string::npos) << part << " in\n" << why;
  }
  EXPECT_EQ(fake.files[Lab]["Program"]["Firma"], "abcde tindverk") << "the setup file is not rewritten";

  ASSERT_EQ(Run({"show", "Demo.exe"}), 0);
  EXPECT_EQ(out.substr(0, out.find("\r\n")), "AktivIniFil=F:\\Here\\Demo.ini")
      << "Demo's own value, its folder";
  EXPECT_NE(out.find("Program: F:\\Here\\Demo.exe"), std::string::npos) << out;
  EXPECT_NE(out.find("Filen finnes ikke"), std::string::npos) << out;

  EXPECT_FALSE(Changed());
  EXPECT_EQ(fake.profileWrites, 0);
  EXPECT_EQ(fake.openKeyCount, 0);
}

TEST_F(CommandLine, ShowSaysWhatHidesTheUsersChoice) {
  struct Case {
    const char* name;
    std::function<void(Fakes::FakeSystem&)> arrange;
    const char* said;
  };
  const Case cases[] = {
      {"an empty machine key", [](Fakes::FakeSystem& f) { f.Key(LM); }, "en tom n\xF8kkel"},
      {"the user's value", [](Fakes::FakeSystem& f) { f.SetText(CU, "INI-Fil", Lab); },
       "HKEY_LOCAL_MACHINE\\Software\\Orvel finnes ikke (eller kan ikke leses): brukerens eget valg"},
      {"no key: the user key would be made", [](Fakes::FakeSystem&) {}, "oppretter en tom n\xF8kkel"},
      {"the program folder's Orvel.ini",
       [](Fakes::FakeSystem& f) {
         f.SetText(CU, "INI-Fil", "E:\\Borte.ini");
         f.AddFile("D:\\Suite\\Orvel.ini");
       },
       "Orvel.ini i programmets mappe, fordi E:\\Borte.ini (verdien \"INI-Fil\" under "
       "HKEY_CURRENT_USER\\Software\\Orvel) ikke finnes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = Fakes::FakeSystem();
    c.arrange(fake);
    const bool userKey = fake.HasKey(CU);
    EXPECT_EQ(Run({"show"}), 0);
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(fake.HasKey(CU), userKey) << "no user key made";
  }
}

}  // namespace
