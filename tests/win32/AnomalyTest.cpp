// Every write path under every failure Windows may give it, one call at a
// time, as SQLite's anomaly tests fail each I/O call in turn. Each operation
// runs once to learn its Windows calls, then once for every call k and every
// error that call can give, made through the services as they ship (over a
// table of calls that fails the k-th), and after each run the same promises
// are checked: the setup file there with its old text or its new one, never
// part of one; the original kept beside a new text; no temporary file left;
// each registry key and value as before or as asked (a key left empty is a
// change: under HKEY_LOCAL_MACHINE it hides every user's choice); and an
// exit code and message that tell which. Every run is a row of
// anomaly-table.txt in the working folder.
#include <windows.h>

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "config/Util.h"
#include "dll/OrvelUtil.h"
#include "platform/RegistryAccess.h"
#include "platform/Services.h"
#include "platform/win32/Win32Calls.h"
#include "tests/win32/FaultyCalls.h"
#include "tests/win32/Win32TestSupport.h"

namespace {

using WinTest::FaultyCalls;
using WinTest::Key;

constexpr const char* SuiteKey = "Software\\Orvel";

// --- what the registry holds

using Values = std::map<std::string, std::string>;  // name -> text
using KeyState = std::optional<Values>;             // empty: no key

struct RegistryState {
  KeyState machine;
  KeyState user;
  bool operator==(const RegistryState& other) const { return machine == other.machine && user == other.user; }
  bool operator!=(const RegistryState& other) const { return !(*this == other); }
};

KeyState ReadKey(HKEY root) {
  Key key = WinTest::OpenRaw(root, SuiteKey, KEY_READ | KEY_WOW64_32KEY);
  if (!key) {
    return std::nullopt;
  }
  Values values;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD length = sizeof name;
    if (RegEnumValueA(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    const auto raw = WinTest::QueryRaw(key.get(), std::string(name, length));
    values[std::string(name, length)] = raw ? raw->data.substr(0, raw->data.find('\0')) : "?";
  }
  return values;
}

RegistryState ReadRegistry() {
  return {ReadKey(HKEY_LOCAL_MACHINE), ReadKey(HKEY_CURRENT_USER)};
}

void WriteKey(HKEY root, const KeyState& state) {
  WinTest::DeleteTree(root, "Software", "Orvel", KEY_WOW64_32KEY);
  if (!state) {
    return;
  }
  Key key = WinTest::CreateRaw(root, SuiteKey, KEY_ALL_ACCESS | KEY_WOW64_32KEY);
  ASSERT_TRUE(key);
  for (const auto& [name, value] : *state) {
    ASSERT_TRUE(WinTest::SetText(key.get(), name, value));
  }
}

void WriteRegistry(const RegistryState& state) {
  WriteKey(HKEY_LOCAL_MACHINE, state.machine);
  WriteKey(HKEY_CURRENT_USER, state.user);
}

std::string Describe(const KeyState& state) {
  if (!state) {
    return "no key";
  }
  std::string text = "{";
  for (const auto& [name, value] : *state) {
    text.append(text.size() > 1 ? ", " : "").append(name).append("=").append(value);
  }
  return text + "}";
}

// --- what a folder holds

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") {
      names.insert(name);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// A file name in a form that reaches it whatever its length: the repair
// makes names beside the file that may pass MAX_PATH.
std::wstring Reachable(const std::string& path) {
  std::wstring wide(path.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
      CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), static_cast<int>(wide.size()))));
  return wide.size() < MAX_PATH ? wide : L"\\\\?\\" + wide;
}

std::optional<std::string> ReadBytes(const std::string& path) {
  HANDLE file = CreateFileW(Reachable(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  CloseHandle(file);
  return bytes;
}

// Removes the files of `folder`, not its folders.
void EmptyFolder(const std::string& folder) {
  for (const std::string& name : Listing(folder)) {
    const std::wstring each = Reachable(folder + name);
    const DWORD attributes = GetFileAttributesW(each.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      SetFileAttributesW(each.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(each.c_str());
    }
  }
}

// --- the table of runs

struct Row {
  std::string operation;
  std::string call;  // "(none)" for the run without a fault
  DWORD error = 0;
  std::string outcome;
  bool held = true;
};

std::vector<Row>& Table() {
  static std::vector<Row> rows;
  return rows;
}

// The first line of a text, for the table.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// A run of an operation, as the checks see it.
struct Result {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// The failed EXPECTs of the test so far.
int FailedParts() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) {
    failed += result->GetTestPartResult(i).failed() ? 1 : 0;
  }
  return failed;
}

// Runs `act` once without a fault to learn its calls, then once for each
// call and each error it can give, `arrange` before every run. `check`
// judges a run with EXPECTs and says in a few words what it left.
void EveryFault(const std::string& operation, const std::function<void()>& arrange,
                const std::function<Result()>& act, const std::function<std::string(const Result&)>& check) {
  const auto run = [&](const std::string& call, DWORD error, std::vector<WinTest::Fault> faults) {
    arrange();
    const int before = FailedParts();
    const std::size_t planned = faults.size();
    FaultyCalls::Start(std::move(faults));
    const Result result = act();
    std::vector<WinTest::MadeCall> made = FaultyCalls::Made();
    EXPECT_EQ(FaultyCalls::Struck(), planned) << "the run took another way to the planned call";
    const std::string outcome = check(result);
    Table().push_back({operation, call, error, outcome, FailedParts() == before});
    return made;
  };
  std::vector<WinTest::MadeCall> calls;
  {
    SCOPED_TRACE(operation + ", no fault");
    calls = run("(none)", 0, {});
  }
  ASSERT_FALSE(calls.empty()) << operation << " made no call through the table";
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    for (const DWORD error : FaultyCalls::ErrorsOf(calls[k - 1].name)) {
      std::string call = std::to_string(k);
      call.append(". ").append(calls[k - 1].name);
      std::string trace = operation;
      trace.append(", call ").append(call).append(" (").append(calls[k - 1].what).append(") fails with ");
      SCOPED_TRACE(trace.append(std::to_string(error)));
      run(call, error, {WinTest::Fault{k, error}});
    }
  }
}

// Every row, written where the test runs.
class TableWriter : public ::testing::Environment {
 public:
  void TearDown() override {
    std::ofstream file("anomaly-table.txt", std::ios::binary | std::ios::trunc);
    file << "operation | call failed | error | outcome | promises\n";
    for (const Row& row : Table()) {
      file << row.operation << " | " << row.call << " | " << row.error << " | " << row.outcome << " | "
           << (row.held ? "held" : "BROKEN") << "\n";
    }
    std::cout << "anomaly table: " << Table().size() << " runs in anomaly-table.txt\n";
  }
};
const auto* const tableWriter = ::testing::AddGlobalTestEnvironment(new TableWriter);

// --- message boxes that only record

class RecordedBoxes final : public Platform::MessageBoxes {
 public:
  int Show(Platform::WindowHandle, const std::string& text, const std::string& caption,
           std::uint32_t) override {
    shown.push_back(caption + ": " + text);
    return 1;
  }
  void ShowPlain(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

class Anomaly : public ::testing::Test {
 public:
  // Runs INI_Fil.com's verb in `args` in-process, its output captured.
  Result Command(const std::vector<std::string>& args) {
    Result result;
    const App::ConsoleOutput console{[&result](const Util::Message& text) { result.out += text.Bytes(); },
                                     [&result](const Util::Message& text) { result.err += text.Bytes(); },
                                     [&result](const Util::Message& text) { result.out += text.Bytes(); },
                                     [](const std::string& path) { return path; }};
    boxes.shown.clear();
    result.exitCode = App::RunCommandLine(args, folder / "INI_Fil.exe", console);
    return result;
  }

 protected:
  void SetUp() override {
    FaultyCalls::Start();
    ASSERT_TRUE(machine_.Ready() && user_.Ready()) << "Software\\Orvel could not be set aside";
    ASSERT_TRUE(folder.Created());
  }

  // The services as they ship, over the table that fails a chosen call; the
  // boxes record, so that no run waits for a click.
  Platform::Services Faulty() {
    Platform::Services services = system_.services();
    services.boxes = &boxes;
    return services;
  }

  WinTest::SuiteKeyAside machine_{HKEY_LOCAL_MACHINE};
  WinTest::SuiteKeyAside user_{HKEY_CURRENT_USER};
  WinTest::TempFolder folder{"anomaly"};
  RecordedBoxes boxes;
  Platform::Win32::ServicesOver system_{FaultyCalls::Table()};
  Platform::ScopedServices inForce_{Faulty()};
};

// --- repair

constexpr const char* Utf8Text = "[Program]\r\nFirma=Bj\xC3\xB8rn & S\xC3\xB8nn\r\nForInst=2\r\n";
constexpr const char* AnsiText = "[Program]\r\nFirma=Bj\xF8rn & S\xF8nn\r\nForInst=2\r\n";

// The name the repair gave the original, from its message.
std::string BackupNamed(const std::string& out) {
  const std::string before = " som ";
  const std::size_t at = out.rfind(before);
  if (at == std::string::npos) {
    return {};
  }
  const std::size_t end = out.find(".\r\n", at);
  return out.substr(at + before.size(), end - at - before.size());
}

void RepairEveryFault(Anomaly& test, const std::string& folder, const std::string& name) {
  const std::string path = folder + name;
  EveryFault(
      "repair (" + std::to_string(path.size()) + " characters)",
      [&] {
        EmptyFolder(folder);
        ASSERT_TRUE(WinTest::WriteFileBytes(path, Utf8Text));
      },
      [&] {
        return test.Command({"repair", path});
      },
      [&](const Result& r) -> std::string {
        const std::optional<std::string> now = ReadBytes(path);
        EXPECT_TRUE(now) << "the setup file is gone";
        const std::set<std::string> left = Listing(folder);
        if (now == std::string(AnsiText)) {
          const std::string backup = BackupNamed(r.out);
          EXPECT_EQ(r.exitCode, 0) << r.err;
          EXPECT_EQ(ReadBytes(backup), std::string(Utf8Text)) << "the original, kept as " << backup;
          EXPECT_EQ(left, (std::set<std::string>{name, backup.substr(folder.size())}));
          return "new text, the original as " + backup.substr(folder.size()) + ", exit 0";
        }
        EXPECT_EQ(now, std::string(Utf8Text)) << "neither the old text nor the new";
        EXPECT_NE(r.exitCode, 0) << r.out;
        EXPECT_NE(r.err.find("Ingenting er endret"), std::string::npos) << r.err;
        EXPECT_EQ(left, std::set<std::string>{name}) << "a copy or a temporary file is left";
        const std::string said = FirstLine(r.err);
        return "old text, exit " + std::to_string(r.exitCode) + ": " +
               (said.rfind(path + ": ", 0) == 0 ? said.substr(path.size() + 2) : said);
      });
}

TEST_F(Anomaly, RepairLeavesTheOldTextOrTheNewWithTheOriginalBeside) {
  RepairEveryFault(*this, folder.Path(), "Orvel.ini");
}

// The temporary file's name is longer than the file's: where the file's is
// just under MAX_PATH, the temporary one needs the long form, which Windows
// requires (Wine takes either) and which every call here must be given.
TEST_F(Anomaly, RepairOfAPathJustUnderMaxPathGivesEveryNameInAFormWindowsTakes) {
  std::string deep = folder.Path();
  while (deep.size() < 200) {
    deep += "mappe-med-et-langt-navn\\";
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  }
  const std::string name = std::string(255 - deep.size(), 'a') + ".ini";
  ASSERT_EQ((deep + name).size(), 259U);
  RepairEveryFault(*this, deep, name);

  EmptyFolder(deep);
  WinTest::WriteFileBytes(deep + name, Utf8Text);
  FaultyCalls::Start();
  EXPECT_EQ(Command({"repair", deep + name}).exitCode, 0);
  for (const WinTest::MadeCall& call : FaultyCalls::Made()) {
    for (const std::string& each : call.paths) {
      EXPECT_TRUE(each.size() < MAX_PATH || each.rfind("\\\\?\\", 0) == 0) << call.name << " " << each;
    }
  }
  EmptyFolder(deep);  // names the folder's own removal cannot reach
}

// Past a failed swap (1177: the original under the backup's name) the
// repair finishes the swap, or else puts the original back; and where both
// fail too, it says where the original is now. Where even the check that the
// file is gone fails, the backup, then the only old file, is kept.
TEST_F(Anomaly, RepairAfterAHalfDoneSwapThatCanBeNeitherFinishedNorUndone) {
  const std::string path = folder / "Orvel.ini";
  WinTest::WriteFileBytes(path, Utf8Text);
  FaultyCalls::Start();
  ASSERT_EQ(Command({"repair", path}).exitCode, 0);
  std::size_t swap = 0;
  const std::vector<WinTest::MadeCall> calls = FaultyCalls::Made();
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    swap = calls[k - 1].name == "ReplaceFileW" ? k : swap;
  }
  ASSERT_GT(swap, 0U);
  const WinTest::Fault halfDone{swap, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2};
  // After the swap: the check that the file is gone, the move of the new
  // text in, then the move of the original back.
  const WinTest::Fault noCheck{swap + 1, ERROR_ACCESS_DENIED};
  const WinTest::Fault noFinish{swap + 2, ERROR_SHARING_VIOLATION};
  const WinTest::Fault noUndo{swap + 3, ERROR_SHARING_VIOLATION};

  EmptyFolder(folder.Path());
  WinTest::WriteFileBytes(path, Utf8Text);
  FaultyCalls::Start({halfDone, noCheck});
  Result r = Command({"repair", path});
  EXPECT_EQ(FaultyCalls::Struck(), 2U);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadBytes(path), std::string(Utf8Text));
  EXPECT_EQ(ReadBytes(path + ".utf8"), std::string(Utf8Text));
  EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"Orvel.ini", "Orvel.ini.utf8"}));

  EmptyFolder(folder.Path());
  WinTest::WriteFileBytes(path, Utf8Text);
  FaultyCalls::Start({halfDone, noFinish});
  r = Command({"repair", path});
  EXPECT_EQ(FaultyCalls::Struck(), 2U);
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_NE(r.err.find("Ingenting er endret"), std::string::npos) << r.err;
  EXPECT_EQ(ReadBytes(path), std::string(Utf8Text));
  EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"Orvel.ini"});

  EmptyFolder(folder.Path());
  WinTest::WriteFileBytes(path, Utf8Text);
  FaultyCalls::Start({halfDone, noFinish, noUndo});
  r = Command({"repair", path});
  EXPECT_EQ(FaultyCalls::Struck(), 3U);
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err.find("Ingenting er endret"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Originalen ligger n\xE5 som " + path + ".utf8"), std::string::npos) << r.err;
  EXPECT_EQ(ReadBytes(path + ".utf8"), std::string(Utf8Text));
  EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"Orvel.ini.utf8"}) << "no temporary file is left";
}

// --- set, clear and Lagre

constexpr const char* OldFile = "E:\\Gammel\\Orvel.ini";

struct Scenario {
  const char* name;
  RegistryState before;
};

const Scenario RegistryScenarios[] = {
    {"no keys", {std::nullopt, std::nullopt}},
    {"both keys with other values",
     {Values{{"INI-Fil", OldFile}, {"ExeKatalog", "E:\\Exe\\"}},
      Values{{"INI-Fil", OldFile}, {"INI_Fil", OldFile}}}},
};

KeyState WithValue(KeyState state, const std::string& value) {
  if (!state) {
    state = Values{};
  }
  (*state)["INI-Fil"] = value;
  return state;
}

// Each key as before or as asked.
bool Between(const KeyState& now, const KeyState& before, const KeyState& asked) {
  return now == before || now == asked;
}

std::string Said(const RegistryState& now, const RegistryState& before) {
  if (now == before) {
    return "unchanged";
  }
  std::string changed;
  if (now.machine != before.machine) {
    changed += "HKLM " + Describe(now.machine);
  }
  if (now.user != before.user) {
    changed += std::string(changed.empty() ? "" : ", ") + "HKCU " + Describe(now.user);
  }
  return changed;
}

TEST_F(Anomaly, SetWritesAsAskedOrChangesNothingAndSaysWhich) {
  const std::string file = folder / "Klasse.ini";
  struct Variant {
    const char* name;
    std::vector<std::string> switches;
    bool machine;
    bool user;
  };
  const Variant variants[] = {{"set", {}, true, true},
                              {"set /machine", {"/machine"}, true, false},
                              {"set /user", {"/user"}, false, true}};
  for (const Scenario& scenario : RegistryScenarios) {
    for (const Variant& variant : variants) {
      RegistryState asked = scenario.before;
      if (variant.machine) {
        asked.machine = WithValue(asked.machine, file);
      }
      if (variant.user) {
        asked.user = WithValue(asked.user, file);
      }
      std::vector<std::string> args = {"set", file};
      args.insert(args.end(), variant.switches.begin(), variant.switches.end());
      EveryFault(
          std::string(variant.name) + ", " + scenario.name,
          [&] {
            EmptyFolder(folder.Path());
            ASSERT_TRUE(WinTest::WriteFileBytes(file, AnsiText));
            WriteRegistry(scenario.before);
          },
          [&] { return Command(args); },
          [&](const Result& r) {
            const RegistryState now = ReadRegistry();
            EXPECT_TRUE(Between(now.machine, scenario.before.machine, asked.machine))
                << Describe(now.machine);
            EXPECT_TRUE(Between(now.user, scenario.before.user, asked.user)) << Describe(now.user);
            if (r.exitCode == 0) {
              // Without a switch the machine's key is skipped where it may not be written.
              EXPECT_EQ(now.user, asked.user);
              EXPECT_TRUE(variant.user ? Between(now.machine, scenario.before.machine, asked.machine)
                                       : now.machine == asked.machine);
            }
            if (r.err.find("Ingenting er endret") != std::string::npos) {
              EXPECT_EQ(now, scenario.before) << "said to have changed nothing";
            }
            if (r.exitCode != 0 && now != scenario.before) {
              EXPECT_NE(r.err.find("er skrevet under HKEY_LOCAL_MACHINE"), std::string::npos)
                  << "a half-done save is not said to be one: " << r.err;
            }
            EXPECT_EQ(ReadBytes(file), std::string(AnsiText));
            return Said(now, scenario.before) + ", exit " + std::to_string(r.exitCode) +
                   (r.err.empty() ? "" : ": " + FirstLine(r.err));
          });
    }
  }
}

// A machine key made for a value whose write fails, and which then cannot be
// removed again, stands empty: said so, never "nothing changed".
TEST_F(Anomaly, SetSaysWhenAKeyMadeForAFailedWriteIsLeftEmpty) {
  const std::string file = folder / "Klasse.ini";
  const std::vector<std::string> args = {"set", file, "/machine"};
  const RegistryState none{std::nullopt, std::nullopt};
  ASSERT_TRUE(WinTest::WriteFileBytes(file, AnsiText));
  WriteRegistry(none);
  FaultyCalls::Start();
  ASSERT_EQ(Command(args).exitCode, 0);
  std::size_t write = 0;
  const std::vector<WinTest::MadeCall> calls = FaultyCalls::Made();
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    write = calls[k - 1].name == "RegSetValueExA" ? k : write;
  }
  ASSERT_GT(write, 0U);

  WriteRegistry(none);
  // The write, then the removal of the key it was made for.
  FaultyCalls::Start({{write, ERROR_ACCESS_DENIED}, {write + 1, ERROR_ACCESS_DENIED}});
  const Result r = Command(args);
  EXPECT_EQ(FaultyCalls::Struck(), 2U);
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err.find("Ingenting er endret"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kan ikke fjernes igjen og st\xE5r tom"), std::string::npos) << r.err;
  EXPECT_EQ(ReadRegistry().machine, KeyState(Values{}));
  WriteRegistry(none);
}

TEST_F(Anomaly, ClearRemovesAsAskedOrChangesNothingAndNeverLeavesAnEmptyMachineKey) {
  const Values user = {{"INI-Fil", OldFile}, {"INI_Fil", OldFile}};
  struct Case {
    const char* name;
    const char* root;
    RegistryState before;
    RegistryState asked;
  };
  const Case cases[] = {
      {"clear /machine, INI-Fil alone",
       "/machine",
       {Values{{"INI-Fil", OldFile}}, user},
       {std::nullopt, user}},
      {"clear /machine, with another value",
       "/machine",
       {Values{{"INI-Fil", OldFile}, {"ExeKatalog", "E:\\Exe\\"}}, user},
       {Values{{"ExeKatalog", "E:\\Exe\\"}}, user}},
      {"clear /user",
       "/user",
       {Values{{"INI-Fil", OldFile}}, user},
       {Values{{"INI-Fil", OldFile}}, Values{{"INI_Fil", OldFile}}}},
  };
  for (const Case& c : cases) {
    EveryFault(
        c.name, [&] { WriteRegistry(c.before); },
        [&] {
          return Command({"clear", c.root});
        },
        [&](const Result& r) {
          const RegistryState now = ReadRegistry();
          EXPECT_TRUE(Between(now.machine, c.before.machine, c.asked.machine)) << Describe(now.machine);
          EXPECT_TRUE(Between(now.user, c.before.user, c.asked.user)) << Describe(now.user);
          EXPECT_NE(now.machine, KeyState(Values{})) << "an empty machine key hides every user's choice";
          if (r.exitCode == 0) {
            EXPECT_EQ(now, c.asked) << r.out << r.err;
          } else {
            EXPECT_EQ(now, c.before) << "a failure that changed something: " << r.err;
          }
          if (r.err.find("Ingenting er endret") != std::string::npos) {
            EXPECT_EQ(now, c.before) << "said to have changed nothing";
          }
          return Said(now, c.before) + ", exit " + std::to_string(r.exitCode) +
                 (r.err.empty() ? "" : ": " + FirstLine(r.err));
        });
  }
}

// Lagre reports its failures in a box or through the general error report
// (the exception); a save that reports nothing has written the user's value.
TEST_F(Anomaly, LagreSavesOrReportsAndLeavesNoEmptyKey) {
  const std::string file = folder / "Klasse.ini";
  for (const Scenario& scenario : RegistryScenarios) {
    const RegistryState asked{WithValue(scenario.before.machine, file),
                              WithValue(scenario.before.user, file)};
    std::string reported;
    EveryFault(
        std::string("Lagre, ") + scenario.name,
        [&] {
          EmptyFolder(folder.Path());
          ASSERT_TRUE(WinTest::WriteFileBytes(file, AnsiText));
          WriteRegistry(scenario.before);
        },
        [&] {
          boxes.shown.clear();
          reported.clear();
          try {
            App::SaveSetupFileChoice(file, 0);
          } catch (const Platform::RegistryError& error) {
            reported = std::string("error report: ") + error.what();
          }
          if (!boxes.shown.empty()) {
            reported = "box " + FirstLine(boxes.shown.front());
          }
          return Result{};
        },
        [&](const Result&) {
          const RegistryState now = ReadRegistry();
          EXPECT_TRUE(Between(now.machine, scenario.before.machine, asked.machine)) << Describe(now.machine);
          EXPECT_TRUE(Between(now.user, scenario.before.user, asked.user)) << Describe(now.user);
          if (reported.empty()) {
            EXPECT_EQ(now.user, asked.user) << "a save that reports nothing has written the user's value";
          }
          return Said(now, scenario.before) + (reported.empty() ? ", nothing shown" : ", " + reported);
        });
  }
}

// --- the start-up's firm-name rewrite and the DLL's write

TEST_F(Anomaly, TheFirmNameRewriteLeavesTheOldTextOrTheNew) {
  const std::string file = folder / "Orvel.ini";
  const std::string old = "[Program]\r\nFirma=Firma TINDVERK\r\nForInst=3\r\n";
  const RegistryState registry{std::nullopt, Values{{"INI-Fil", file}}};
  const auto arrange = [&] {
    EmptyFolder(folder.Path());
    ASSERT_TRUE(WinTest::WriteFileBytes(file, old));
    WriteRegistry(registry);
  };
  arrange();
  Util::LoadSuiteSettings();
  const std::optional<std::string> rewritten = ReadBytes(file);
  ASSERT_TRUE(rewritten && rewritten->find("Firma=Tindel Industri AS") != std::string::npos) << *rewritten;

  EveryFault(
      "start-up's firm-name rewrite", arrange,
      [&] {
        boxes.shown.clear();
        Util::LoadSuiteSettings();
        return Result{};
      },
      [&](const Result&) {
        const std::optional<std::string> now = ReadBytes(file);
        EXPECT_TRUE(now == old || now == rewritten) << (now ? *now : "(no file)");
        EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"Orvel.ini"});
        EXPECT_TRUE(boxes.shown.empty()) << "the start-up shows nothing";
        EXPECT_EQ(ReadRegistry(), registry);
        return std::string(now == rewritten ? "new text" : "old text") + ", Firma " + Util::Firma;
      });
}

TEST_F(Anomaly, OrvelUtilWriteSetupStringSaysWhetherTheValueIsWritten) {
  const std::string file = folder / "Orvel.ini";
  const std::string old = "[Program]\r\nNavn=Gammel\r\n";
  OrvelUtil_LoadSuiteSettings();  // the DLL's start-up, once, before the runs
  int written = -1;
  EveryFault(
      "OrvelUtil_WriteSetupString",
      [&] {
        EmptyFolder(folder.Path());
        ASSERT_TRUE(WinTest::WriteFileBytes(file, old));
        Util::AktivIniFil = file;
      },
      [&] {
        written = OrvelUtil_WriteSetupString("Program", "Navn", "Ny");
        return Result{};
      },
      [&](const Result&) {
        const std::optional<std::string> now = ReadBytes(file);
        const bool isNew = now == std::string("[Program]\r\nNavn=Ny\r\n");
        EXPECT_TRUE(isNew || now == old) << (now ? *now : "(no file)");
        EXPECT_EQ(written, isNew ? 1 : 0) << "the result does not tell what happened";
        return std::string(isNew ? "new text" : "old text") + ", result " + std::to_string(written);
      });
}

}  // namespace
