// The start-up: where the active setup file is, and the suite settings.
#include "config/Util.h"
#include "platform/RegistryAccess.h"
#include "platform/Services.h"

namespace Util {

std::string AktivIniFil;
std::string ToolsIniFil;
std::string ExeKatalog;
std::string DataKatalog;
std::string SysExt;
std::string Firma;
bool TestModus = false;
std::int32_t ForInst = 0;

namespace {

constexpr const char* DefaultSetupFile = "C:\\Orvel\\Orvel.ini";
constexpr const char* LocalSetupFile = "Orvel.ini";
constexpr const char* ToolsSetupFile = "Tools.ini";
constexpr const char* Section = "Program";

// The program path up to and including its last "\" or ":".
std::string ProgramFolder(const std::string& programPath) {
  const auto end = programPath.find_last_of("\\:");
  return end == std::string::npos ? std::string() : programPath.substr(0, end + 1);
}

// The program's file name without its extension: the name of its own value.
std::string ProgramName(const std::string& programPath) {
  std::string name = programPath.substr(ProgramFolder(programPath).size());
  if (const std::size_t dot = ExtensionPos(name); dot > 0) {
    name.resize(dot - 1);
  }
  return name;
}

// A setup-file value that cannot be a path counts as missing.
std::string SetupFileValue(Platform::RegistryAccess& registry, const std::string& name) {
  std::string value = registry.ReadString(name);
  if (value.size() > MaxPathLength) {
    value.clear();
  }
  return value;
}

// "D:Klasse.ini" and "D:/Lab/Klasse.ini" name a drive, so they are paths
// even without a backslash.
bool StartsWithDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

void EndFolder(std::string& folder) {
  if (!folder.empty() && folder.back() != '\\') {
    folder += '\\';
  }
}

}  // namespace

std::size_t ExtensionPos(std::string_view name) {
  const std::size_t at = name.find_last_of(".\\");
  return at != std::string_view::npos && name[at] == '.' ? at + 1 : 0;
}

void ReadRegistrySettings() {
  const Platform::Services& system = Platform::Current();
  Platform::RegistryAccess registry(*system.registry, Platform::RegistryMask::AllAccess);

  registry.SetRoot(Platform::RegistryRoot::LocalMachine);
  bool open = registry.OpenKey(SuiteKey, false) || registry.OpenKeyReadOnly(SuiteKey);
  if (!open) {
    registry.SetRoot(Platform::RegistryRoot::CurrentUser);
    open = registry.OpenKey(SuiteKey, true) || registry.OpenKeyReadOnly(SuiteKey);
  }
  if (!open) {
    AktivIniFil.clear();
    ExeKatalog.clear();
    DataKatalog.clear();
    return;
  }

  // An empty name would read the key's unnamed value, which is not the program's.
  const std::string programName = ProgramName(system.files->ProgramPath());
  AktivIniFil = programName.empty() ? std::string() : SetupFileValue(registry, programName);
  if (AktivIniFil.empty()) {
    AktivIniFil = SetupFileValue(registry, SharedSetupFileValue);
  }
  ExeKatalog = registry.ReadString("ExeKatalog");
  DataKatalog = registry.ReadString("DataKatalog");
}

void LocateSetupFiles() {
  ReadRegistrySettings();
  Platform::FileSystem& files = *Platform::Current().files;
  const std::string folder = ProgramFolder(files.ProgramPath());

  if (AktivIniFil.empty()) {
    AktivIniFil = DefaultSetupFile;
  }
  if (AktivIniFil.find('\\') == std::string::npos && !StartsWithDrive(AktivIniFil)) {
    AktivIniFil = folder + AktivIniFil;
  }
  if (!files.FileExists(AktivIniFil) && files.FileExists(folder + LocalSetupFile)) {
    AktivIniFil = folder + LocalSetupFile;
  }

  ToolsIniFil = folder + ToolsSetupFile;
  if (!files.FileExists(ToolsIniFil)) {
    ToolsIniFil = AktivIniFil;
  }

  if (ExeKatalog.empty()) {
    ExeKatalog = folder;
  }
  ExeKatalog = ReadSetupUpper(Section, "ExeKatalog", ExeKatalog, false);
  EndFolder(ExeKatalog);
  if (DataKatalog.empty()) {
    DataKatalog = ExeKatalog;
  }
  EndFolder(DataKatalog);
}

void LoadSuiteSettings() {
  LocateSetupFiles();
  TestModus = ReadSetupBool(Section, "TestModus", false);
  SysExt = ReadSetupUpper(Section, "SysExt", ".SPR", false);
  ForInst = ReadSetupInt(Section, "ForInst", 0);
  Firma = ReadSetupUpper(Section, "Firma", "VELDRA", false);

  // The firm's old name, six characters into the value, gives way to its new
  // one, once: the new name does not hold the word, so the next start keeps it.
  if (Firma.find("TINDVERK") == 6) {
    Firma = "Tindel Industri AS";
    WriteSetupString(Section, "Firma", Firma);
    Firma = Platform::Current().text->Upper(Firma);
  }
}

void ReleaseSuiteSettings() {
  for (std::string* text : {&AktivIniFil, &ToolsIniFil, &ExeKatalog, &DataKatalog, &SysExt, &Firma}) {
    std::string().swap(*text);
  }
}

}  // namespace Util
