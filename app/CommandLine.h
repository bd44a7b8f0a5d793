#pragma once
// The verbs of INI_Fil.com, the tool's console twin: show what the start-up
// gives a program, set the setup file as Lagre does, clear it. They work
// through the platform services in force, so tests run them against fakes;
// the console itself (arguments, code pages, streams) is the entry's.

#include <functional>
#include <string>
#include <vector>

namespace App {

// What INI_Fil.com gives back to a script.
namespace ExitCode {
inline constexpr int Done = 0;
inline constexpr int WrongCommandLine = 1;  // the usage goes to stderr
inline constexpr int NoSuchFile = 2;
inline constexpr int Misread = 3;  // the suite's programs would read something else than was given
inline constexpr int AccessDenied = 5;
}  // namespace ExitCode

// Where the verbs write. Texts are ANSI (Windows-1252) with "\r\n" line ends.
struct ConsoleOutput {
  std::function<void(const std::string&)> out;  // the answer: standard output
  std::function<void(const std::string&)> err;  // messages: standard error
  // A program path given to show, made full as the system makes a path
  // relative to the current folder full.
  std::function<std::string(const std::string&)> fullPath;
};

// The usage text, on stdout for /?, -h and --help, on stderr after a wrong
// command line.
const std::string& CommandLineUsage();

// Runs the verb in `args` (the arguments after the program's name, ANSI; at
// least one) and gives the exit code. `windowProgram` is the path of
// INI_Fil.exe, which show describes when it is given no program.
int RunCommandLine(const std::vector<std::string>& args, const std::string& windowProgram,
                   const ConsoleOutput& console);

}  // namespace App
