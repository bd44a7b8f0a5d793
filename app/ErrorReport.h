#pragma once
// The general error report: what the user reads when a command fails in a way
// it does not handle itself.

#include <string>

namespace App {

// The program title: the caption of the error report and the task-bar name.
inline constexpr const char* ProgramTitle = "Lyng-Orvel oppsettsfil";

// `message` as the report shows it: a full stop is added when its last byte
// sorts after "." (a letter, a digit), not after "'", ".", " " and the like.
std::string ErrorReportText(std::string message);

}  // namespace App
