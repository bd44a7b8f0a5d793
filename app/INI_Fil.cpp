// The program's entry: the shared configuration first, then the window.
#include <exception>
#include <memory>
#include <string>

#include "app/ErrorReport.h"
#include "app/INIFil.h"
#include "config/Util.h"
#include "platform/Services.h"
#include "platform/Window.h"

namespace {

// The general error report: a failure no command handled, in a stop box
// under the program title; the program goes on when it is closed.
void ReportFailure(Platform::WindowHandle owner, const std::string& message) {
  Platform::Current().boxes->Show(owner, App::ErrorReportText(message), App::ProgramTitle,
                                  Platform::MessageBoxStyle::IconError);
}

}  // namespace

int INI_Fil() {
  Util::LoadSuiteSettings();
  Platform::SetApplicationTitle(App::ProgramTitle);
  Platform::SetFailureReport(ReportFailure);
  int exitCode = 1;
  try {
    auto form = std::make_unique<TINIForm>();
    INIForm = form.get();
    exitCode = Platform::RunEventLoop(*form);
    INIForm = nullptr;
  } catch (const std::exception& e) {
    // The system would not make the window: say so rather than vanish.
    INIForm = nullptr;
    ReportFailure(0, e.what());
  }
  // The parts stop in the reverse order of their start.
  Util::ReleaseSuiteSettings();
  return exitCode;
}

int main() {
  return INI_Fil();
}
