// Runs the suite's start-up as a program of the suite does, then prints its
// results, one "Name=value" line each, for the start-up tests to check.
// With the argument --program-path it prints only the program path as the
// file system service gives it, and whether a file exists there.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/Util.h"
#include "platform/Services.h"

namespace {

void Print(const char* name, const std::string& value) {
  std::printf("%s=%s\n", name, value.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--program-path") == 0) {
    Platform::FileSystem& files = *Platform::Current().files;
    const std::string path = files.ProgramPath();
    Print("ProgramPath", path);
    Print("Exists", files.FileExists(path) ? "1" : "0");
    return 0;
  }
  Util::LoadSuiteSettings();
  Print("AktivIniFil", Util::AktivIniFil);
  Print("ToolsIniFil", Util::ToolsIniFil);
  Print("ExeKatalog", Util::ExeKatalog);
  Print("DataKatalog", Util::DataKatalog);
  Print("TestModus", Util::TestModus ? "1" : "0");
  Print("SysExt", Util::SysExt);
  Print("ForInst", std::to_string(Util::ForInst));
  Print("Firma", Util::Firma);
  Util::ReleaseSuiteSettings();
  return 0;
}
