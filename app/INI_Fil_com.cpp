// INI_Fil.com, the tool's console twin beside INI_Fil.exe: typed as
// "INI_Fil" in a console it is found before the exe, so "INI_Fil show" works
// there, while with no arguments it opens the window as the exe does. The
// verbs are in CommandLine.cpp; this file is the console: the wide command
// line made ANSI, and the answers written as the console wants them.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "config/Util.h"
#include "platform/Services.h"

namespace {

std::wstring FromCodePage(UINT codePage, const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const auto size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::wstring FromAnsi(const std::string& text) {
  return FromCodePage(CP_ACP, text);
}

// `wide` in the code page, or empty when a character has no place there.
std::optional<std::string> ToCodePage(UINT codePage, const std::wstring& wide) {
  if (wide.empty()) {
    return std::string();
  }
  const auto size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  BOOL usedDefault = FALSE;
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), length, nullptr,
                      &usedDefault);
  // Back again as well, so that any replacement (a look-alike or the default
  // character) is caught, however the system reports it.
  if (usedDefault || length == 0 || FromCodePage(codePage, text) != wide) {
    return std::nullopt;
  }
  return text;
}

// Writes ANSI text to stdout or stderr: to a console through the wide call,
// so every letter shows whatever the console's code page; redirected, in the
// console's output code page, as Windows's own console tools write it.
void Write(DWORD stream, const std::string& text) {
  const HANDLE handle = GetStdHandle(stream);
  if (text.empty() || handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return;
  }
  const std::wstring wide = FromAnsi(text);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      const auto part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
      if (!WriteConsoleW(handle, wide.data() + at, part, &written, nullptr) || written == 0) {
        return;
      }
      at += written;
    }
    return;
  }
  UINT codePage = GetConsoleOutputCP();
  if (codePage == 0) {
    codePage = GetOEMCP();  // no console at all: the one a console would have
  }
  const auto size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  for (std::size_t at = 0; at < bytes.size();) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) ||
        written == 0) {
      return;
    }
    at += written;
  }
}

std::string FullPath(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length =
        GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      return path;
    }
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
  return path;
}

// The arguments after the program's name, as the wide command line gives them.
std::vector<std::wstring> WideArguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; argv != nullptr && i < count; ++i) {
    args.emplace_back(argv[i]);
  }
  LocalFree(argv);
  return args;
}

// Opens the window: INI_Fil.exe beside this program, which ends at once.
int OpenWindow(const std::string& windowProgram) {
  const std::wstring program = FromAnsi(windowProgram);
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Write(STD_ERROR_HANDLE, "Kan ikke starte " + windowProgram + "\r\n");
    return App::ExitCode::WrongCommandLine;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return App::ExitCode::Done;
}

}  // namespace

int main() {
  // A console program has no one to close a box: every notice goes to stderr.
  Util::SetNoticeHandler([](const std::string& caption, const std::string& text) {
    Write(STD_ERROR_HANDLE, caption + ": " + text + "\r\n");
    return true;
  });
  const std::string self = Platform::Current().files->ProgramPath();
  const std::string windowProgram = self.substr(0, self.find_last_of("\\:") + 1) + "INI_Fil.exe";

  const std::vector<std::wstring> wide = WideArguments();
  if (wide.empty()) {
    return OpenWindow(windowProgram);
  }
  std::vector<std::string> args;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    auto arg = ToCodePage(CP_ACP, wide[i]);
    if (!arg) {
      Write(STD_ERROR_HANDLE, "Argument " + std::to_string(i + 1) + " har tegn som Windows-tegnsettet (" +
                                  std::to_string(GetACP()) +
                                  ") ikke har. Lyng-Orvel kan ikke bruke dem.\r\n");
      return App::ExitCode::WrongCommandLine;
    }
    args.push_back(std::move(*arg));
  }

  const App::ConsoleOutput console{[](const std::string& text) { Write(STD_OUTPUT_HANDLE, text); },
                                   [](const std::string& text) { Write(STD_ERROR_HANDLE, text); }, FullPath};
  try {
    return App::RunCommandLine(args, windowProgram, console);
  } catch (const std::exception& e) {
    Write(STD_ERROR_HANDLE, std::string(e.what()) + "\r\n");
    return App::ExitCode::WrongCommandLine;
  }
}
