// INI_Fil.com, the tool's console twin beside INI_Fil.exe: typed as
// "INI_Fil" in a console it is found before the exe, so "INI_Fil show" works
// there, while with no arguments it opens the window as the exe does. The
// verbs are in CommandLine.cpp and the files it names; this file is the
// console: the wide command line made ANSI, and the answers written as the
// console wants them, each text converted by its own code page: ours from
// Windows-1252, the PC's (paths, values) from its ANSI code page.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/CommandLine.h"
#include "config/Message.h"
#include "config/Norwegian.h"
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

// The suite's own texts are Windows-1252 on every PC.
constexpr UINT OurCodePage = 1252;

std::wstring FromOurs(const std::string& text) {
  return FromCodePage(OurCodePage, text);
}

// The PC's texts: paths, registry values, what a setup file holds.
std::wstring FromPcs(const std::string& text) {
  return FromCodePage(CP_ACP, text);
}

std::wstring Wide(const Util::Message& text) {
  std::wstring wide;
  for (const Util::MessagePiece& piece : text.Pieces()) {
    wide += piece.codePage == Util::CodePage::Ours ? FromOurs(piece.bytes) : FromPcs(piece.bytes);
  }
  return wide;
}

// Whether WideCharToMultiByte takes WC_NO_BEST_FIT_CHARS and the question
// whether the default character was used, for this code page. Those that do
// not (UTF-7 and UTF-8, ISO-2022, HZ, GB 18030, ISCII, Symbol) refuse the
// whole call with them.
bool TakesFlags(UINT codePage) {
  if (codePage == CP_ACP) {
    codePage = GetACP();
  } else if (codePage == CP_OEMCP) {
    codePage = GetOEMCP();
  }
  return !(codePage == 42 || (codePage >= 50220 && codePage <= 50229) || codePage == 52936 ||
           codePage == 54936 || (codePage >= 57002 && codePage <= 57011) || codePage == CP_UTF7 ||
           codePage == CP_UTF8);
}

// `wide` in the code page, or empty when a character has no place there.
std::optional<std::string> ToCodePage(UINT codePage, const std::wstring& wide) {
  if (wide.empty()) {
    return std::string();
  }
  // Without the flag and the question, the way back below catches a loss all the same.
  const bool flags = TakesFlags(codePage);
  BOOL usedDefault = FALSE;
  BOOL* used = flags ? &usedDefault : nullptr;
  const DWORD bestFit = flags ? WC_NO_BEST_FIT_CHARS : 0;
  const auto size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(codePage, bestFit, wide.data(), size, nullptr, 0, nullptr, used);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, bestFit, wide.data(), size, text.data(), length, nullptr, used);
  // Back again as well, so that any replacement (a look-alike or the default
  // character) is caught, however the system reports it.
  if (usedDefault || length == 0 || FromCodePage(codePage, text) != wide) {
    return std::nullopt;
  }
  return text;
}

// The letters of `wide` one by one, a surrogate pair as one.
std::vector<std::wstring> Letters(const std::wstring& wide) {
  std::vector<std::wstring> letters;
  for (std::size_t at = 0; at < wide.size();) {
    const bool pair = wide[at] >= 0xD800 && wide[at] <= 0xDBFF && at + 1 < wide.size() &&
                      wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF;
    letters.push_back(wide.substr(at, pair ? 2 : 1));
    at += pair ? 2 : 1;
  }
  return letters;
}

// The letters of `wide` that the code page lacks, each once, in the order met.
std::vector<std::wstring> Lacking(UINT codePage, const std::wstring& wide) {
  std::vector<std::wstring> lacking;
  if (ToCodePage(codePage, wide)) {
    return lacking;
  }
  for (const std::wstring& letter : Letters(wide)) {
    if (!ToCodePage(codePage, letter) && std::find(lacking.begin(), lacking.end(), letter) == lacking.end()) {
      lacking.push_back(letter);
    }
  }
  return lacking;
}

// Each letter with its code, "U+00D8", which shows where the letter itself cannot.
std::wstring Named(const std::vector<std::wstring>& letters) {
  std::wstring text;
  for (const std::wstring& letter : letters) {
    std::uint32_t point = letter[0];
    if (letter.size() == 2) {
      point = 0x10000 + ((point - 0xD800) << 10) + (letter[1] - 0xDC00u);
    }
    wchar_t code[16];
    swprintf(code, 16, L"U+%04X", static_cast<unsigned>(point));
    text += (text.empty() ? L"" : L", ") + letter + L" (" + code + L")";
  }
  return text;
}

// The code page of output that goes to a file or a pipe: the console's, as
// Windows's own console tools write it.
UINT RedirectedCodePage() {
  const UINT codePage = GetConsoleOutputCP();
  return codePage != 0 ? codePage : GetOEMCP();  // no console at all: the one a console would have
}

// Letters that a redirected stream's code page lacks: written as "?", never
// as a look-alike, and reported when the run ends.
struct LostLetters {
  UINT codePage = 0;
  std::vector<std::wstring> letters;
};
LostLetters lostOnStdout;
LostLetters lostOnStderr;
bool reportingLosses = false;
// Lost in a value a script reads: the run then ends with NotAsWritten.
bool lostInValues = false;
// A write that Windows refused (a full disk, a closed pipe), by stream, with
// its error. Standard output holds what a script reads: a run whose output is
// not all there does not end with 0.
DWORD failedStdout = ERROR_SUCCESS;
DWORD failedStderr = ERROR_SUCCESS;

// Writes text to stdout or stderr: to a console through the wide call, so
// every letter shows whatever the console's code page; redirected, in the
// console's output code page, each letter it lacks as "?" and kept for the
// report at the end.
void Write(DWORD stream, const std::wstring& wide, bool values = false) {
  const HANDLE handle = GetStdHandle(stream);
  if (wide.empty() || handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD& failed = stream == STD_OUTPUT_HANDLE ? failedStdout : failedStderr;
  if (failed != ERROR_SUCCESS) {
    return;  // the rest of a stream that lost a part is no help
  }
  const auto refused = [&failed] {
    failed = GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT : GetLastError();
  };
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      const auto part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
      if (!WriteConsoleW(handle, wide.data() + at, part, &written, nullptr) || written == 0) {
        refused();
        return;
      }
      at += written;
    }
    return;
  }
  const UINT codePage = RedirectedCodePage();
  std::string bytes;
  if (const auto whole = ToCodePage(codePage, wide)) {
    bytes = *whole;
  } else {
    LostLetters& lost = stream == STD_OUTPUT_HANDLE ? lostOnStdout : lostOnStderr;
    for (const std::wstring& letter : Letters(wide)) {
      const auto one = ToCodePage(codePage, letter);
      bytes += one ? *one : "?";
      lostInValues = lostInValues || (!one && values);
      if (!one && !reportingLosses &&
          std::find(lost.letters.begin(), lost.letters.end(), letter) == lost.letters.end()) {
        lost.codePage = codePage;
        lost.letters.push_back(letter);
      }
    }
  }
  for (std::size_t at = 0; at < bytes.size();) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) ||
        written == 0) {
      refused();
      return;
    }
    at += written;
  }
}

void Write(DWORD stream, const Util::Message& text, bool values = false) {
  Write(stream, Wide(text), values);
}

// Says which letters a redirected stream lost, and whether a stream could not
// be written, on stderr, and gives the exit code the run ends with. Letters
// lost in our own messages change nothing the run did; in a value a script
// reads (show's Name=Value lines) they make the value another, and the run
// does not end with 0; nor does a run whose standard output is not all there.
int ReportLostLetters(int exitCode) {
  reportingLosses = true;
  for (const auto& [name, lost, failed] :
       {std::tuple<const char*, const LostLetters&, DWORD>{"standard output", lostOnStdout, failedStdout},
        {"standard error", lostOnStderr, failedStderr}}) {
    if (lost.letters.empty() || failed != ERROR_SUCCESS) {
      continue;
    }
    // ASCII alone, so that the report loses nothing itself but the letters it names.
    Write(STD_ERROR_HANDLE,
          FromOurs(std::string("Merk: ") + name + " er skrevet med tegnsettet " +
                   std::to_string(lost.codePage) + ", som mangler disse tegnene: ") +
              Named(lost.letters) +
              FromOurs(". De er skrevet som ?. Tegnsettene 1252 og 65001 har alle tegn fra Windows-1252, "
                       "og 850 alle norske: skriv for eksempel chcp 1252 foran kommandoen.\r\n"));
  }
  if (failedStdout != ERROR_SUCCESS) {
    Write(STD_ERROR_HANDLE, FromOurs("Feil: standard output kunne ikke skrives ferdig (Windows-feil " +
                                     std::to_string(failedStdout) + ").\r\n"));
  }
  if (exitCode != App::ExitCode::Done) {
    return exitCode;
  }
  if (failedStdout != ERROR_SUCCESS) {
    return App::ExitCode::AccessDenied;
  }
  return lostInValues ? App::ExitCode::NotAsWritten : exitCode;
}

// Why an argument holds letters that Windows-1252 lacks, in words: the
// argument as it arrived, those letters, and the likely cause with its cure.
std::wstring RefusedArgument(std::size_t number, const std::wstring& arg) {
  std::wstring text = FromOurs("Argument " + std::to_string(number) + " har tegn som Windows-tegnsettet (" +
                               std::to_string(GetACP()) + ") ikke har. Lyng-Orvel kan ikke bruke dem.\r\n");
  text += L"Slik kom det fram: \"" + arg + L"\". " + FromOurs("Tegnene: ") + Named(Lacking(CP_ACP, arg)) +
          L".\r\n";

  // UTF-8 is told from its bytes with little doubt. They are judged in the
  // console's code page, in which Windows's cmd reads a batch file, and in
  // the OEM one, in which Wine's cmd reads it whatever chcp says.
  const UINT console = RedirectedCodePage();
  for (const UINT page : {console, GetOEMCP()}) {
    const auto bytes = ToCodePage(page, arg);
    if (App::CauseOfRefusedLetters(bytes, page) == App::RefusedLetters::Utf8BatchFile) {
      return text +
             FromOurs("Slik blir UTF-8 lest med tegnsettet " + std::to_string(page) +
                      ": batch-filen er trolig lagret som UTF-8. Ment var trolig \"") +
             FromCodePage(CP_UTF8, *bytes) +
             FromOurs("\". Skriv chcp 65001 >nul " OE
                      "verst i batch-filen, eller lagre den som ANSI "
                      "(Windows-1252) med chcp 1252 >nul " OE "verst.\r\n");
    }
  }
  // Windows-1252 is not: every letter of a one-byte code page has such a
  // byte. Only the console's code page is judged, the one cmd read in.
  const auto bytes = ToCodePage(console, arg);
  if (App::CauseOfRefusedLetters(bytes, console) == App::RefusedLetters::AnsiBatchFile) {
    if (console == CP_UTF8) {
      return text + FromOurs("Tegn er g" AA
                             "tt tapt (U+FFFD): tegnsettet er UTF-8 (65001), men batch-filen er "
                             "trolig lagret som ANSI (Windows-1252). Skriv chcp 1252 >nul " OE
                             "verst i den i "
                             "stedet, eller lagre den som UTF-8.\r\n");
    }
    return text +
           FromOurs("Slik blir Windows-1252 lest med tegnsettet " + std::to_string(console) +
                    ": batch-filen er trolig lagret som ANSI (Windows-1252). Ment var trolig \"") +
           FromCodePage(1252, *bytes) + FromOurs("\". Skriv chcp 1252 >nul " OE "verst i batch-filen.\r\n");
  }
  // The PC's own code page, named as Windows names it (Windows-1252 on a
  // Norwegian PC, Windows-1250 on a Polish one).
  return text + FromOurs("Bruk et navn med bare tegn fra Windows-" + std::to_string(GetACP()) + ".\r\n");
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
  const std::wstring program = FromPcs(windowProgram);
  const DWORD attributes = GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Write(STD_ERROR_HANDLE,
          "INI_Fil uten argumenter " AA "pner vinduet, men INI_Fil.exe finnes ikke der den skal st" AA
          " ved siden av INI_Fil.com: " +
              Util::Pcs(windowProgram) + ". Kommandoene virker likevel: se INI_Fil /?.\r\n");
    return App::ExitCode::NoWindowProgram;
  }
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Write(STD_ERROR_HANDLE, "Kan ikke starte " + Util::Pcs(windowProgram) + "\r\n");
    return App::ExitCode::AccessDenied;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return App::ExitCode::Done;
}

}  // namespace

int main() {
  // A console program has no one to close a box: every notice goes to
  // stderr. The caption is ours; the text is the value or the names it is
  // about, the PC's.
  Util::SetNoticeHandler([](const std::string& caption, const std::string& text) {
    Write(STD_ERROR_HANDLE, Util::Ours(caption) + ": " + Util::Pcs(text) + "\r\n");
    return true;
  });
  const std::string windowProgram =
      Util::ProgramFolder(Platform::Current().files->ProgramPath()) + "INI_Fil.exe";

  const std::vector<std::wstring> wide = WideArguments();
  if (wide.empty()) {
    return ReportLostLetters(OpenWindow(windowProgram));
  }
  std::vector<std::string> args;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    auto arg = ToCodePage(CP_ACP, wide[i]);
    if (!arg) {
      Write(STD_ERROR_HANDLE, RefusedArgument(i + 1, wide[i]));
      return ReportLostLetters(App::ExitCode::WrongCommandLine);
    }
    args.push_back(std::move(*arg));
  }

  const App::ConsoleOutput console{[](const Util::Message& text) { Write(STD_OUTPUT_HANDLE, text); },
                                   [](const Util::Message& text) { Write(STD_ERROR_HANDLE, text); },
                                   [](const Util::Message& text) { Write(STD_OUTPUT_HANDLE, text, true); },
                                   FullPath};
  int exitCode = App::ExitCode::WrongCommandLine;
  try {
    exitCode = App::RunCommandLine(args, windowProgram, console);
  } catch (const std::exception& e) {
    Write(STD_ERROR_HANDLE, Util::Ours(e.what()) + "\r\n");
  }
  return ReportLostLetters(exitCode);
}
