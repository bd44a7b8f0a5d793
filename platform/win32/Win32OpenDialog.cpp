// The Open dialog over GetOpenFileNameA. No Windows type leaves this file.
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/OpenDialog.h"

namespace Platform {
namespace {

// The common dialogs bring the shell with them when loaded. They are loaded
// when the user first browses, so that the window opens without that cost.
// Null when they cannot be had: the dialog then counts as not shown.
using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);
GetOpenFileNameFunction LoadGetOpenFileName() {
  static const GetOpenFileNameFunction function = [] {
    const HMODULE module = LoadLibraryExA("comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
      return GetOpenFileNameFunction{nullptr};
    }
    // Through a plain function pointer type, the cast every GetProcAddress user makes.
    const auto address = reinterpret_cast<void (*)()>(GetProcAddress(module, "GetOpenFileNameA"));
    return reinterpret_cast<GetOpenFileNameFunction>(address);
  }();
  return function;
}

// Room for any path the system can return: a path is never cut, and one that
// still does not fit makes the run fail (FNERR_BUFFERTOOSMALL) instead.
constexpr std::size_t PathRoom = 32768;

// What the hook and the dialog's filter need while the dialog runs.
struct DialogRun {
  HMONITOR monitor = nullptr;    // where to place it
  WNDPROC dialogProc = nullptr;  // the dialog's own procedure, behind our filter
  std::string typed;             // the file name box's text when the user confirmed
  bool tooLong = false;          // the user confirmed a path that does not fit in MAX_PATH
};

constexpr const char* RunProperty = "LyngOrvel.OpenDialog";

// On the monitor given, centred across, with a third of the free height above.
void Place(HWND dialog, HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT frame{};
  if (!GetMonitorInfoA(monitor, &info) || !GetWindowRect(dialog, &frame)) {
    return;
  }
  const RECT& screen = info.rcMonitor;
  const LONG left = screen.left + (screen.right - screen.left - (frame.right - frame.left)) / 2;
  const LONG top = screen.top + (screen.bottom - screen.top - (frame.bottom - frame.top)) / 3;
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
}

// A text the dialog gives through CDM_GETSPEC or CDM_GETFOLDERPATH.
std::string DialogText(HWND dialog, UINT message) {
  const LRESULT size = SendMessageA(dialog, message, 0, 0);
  if (size <= 0) {
    return {};
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  SendMessageA(dialog, message, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text.data()));
  return text.substr(0, text.find('\0'));
}

// Whether the name in the file name box, taken in the dialog's folder, makes
// a path of MAX_PATH characters or more. Wine's dialog overruns its own
// buffers on such a path, and Windows' cannot return it whole either.
bool TypedPathTooLong(HWND dialog) {
  const std::string typed = DialogText(dialog, CDM_GETSPEC);
  const bool absolute = (!typed.empty() && typed[0] == '\\') || (typed.size() > 1 && typed[1] == ':');
  std::size_t length = typed.size();
  if (!absolute) {
    length += DialogText(dialog, CDM_GETFOLDERPATH).size() + 1;
  }
  return typed.size() >= MAX_PATH || length >= MAX_PATH;
}

// Stands before the dialog's own procedure: a confirmed path too long to be
// returned whole ends the dialog as if cancelled.
LRESULT CALLBACK DialogFilter(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* run = static_cast<DialogRun*>(GetPropA(dialog, RunProperty));
  if (run == nullptr) {
    return DefWindowProcA(dialog, message, wParam, lParam);
  }
  const WNDPROC own = run->dialogProc;
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && TypedPathTooLong(dialog)) {
    run->tooLong = true;
    return CallWindowProcA(own, dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    RemovePropA(dialog, RunProperty);
  }
  return CallWindowProcA(own, dialog, message, wParam, lParam);
}

// The explorer-style hook runs in a child dialog of the real one. Once the
// dialog is laid out it moves it into place and puts our filter before it;
// when the user confirms it notes what was typed. Every message is left to
// the system.
UINT_PTR CALLBACK Hook(HWND child, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* settings = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    SetWindowLongPtrA(child, DWLP_USER, settings->lCustData);
    return 0;
  }
  auto* run = reinterpret_cast<DialogRun*>(GetWindowLongPtrA(child, DWLP_USER));
  if (message != WM_NOTIFY || run == nullptr) {
    return 0;
  }
  const HWND dialog = GetParent(child);
  switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case CDN_INITDONE:
      Place(dialog, run->monitor);
      if (run->dialogProc == nullptr && SetPropA(dialog, RunProperty, run)) {
        run->dialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogFilter)));
      }
      break;
    case CDN_FILEOK:
      run->typed = DialogText(dialog, CDM_GETSPEC);
      break;
    default:
      break;
  }
  return 0;
}

// Disables the program's other top-level windows of this thread while the
// dialog is up, so that it is modal to all of them; the owner is the
// dialog's own concern.
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(HWND owner) : owner_(owner) {
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
    for (HWND window : disabled_) {
      EnableWindow(window, FALSE);
    }
  }
  ~OtherWindowsDisabled() {
    for (HWND window : disabled_) {
      EnableWindow(window, TRUE);
    }
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Collect(HWND window, LPARAM self) {
    auto* disabling = reinterpret_cast<OtherWindowsDisabled*>(self);
    if (window != disabling->owner_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
      disabling->disabled_.push_back(window);
    }
    return TRUE;
  }

  HWND owner_;
  std::vector<HWND> disabled_;
};

bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string LastName(const std::string& path) {
  const std::size_t start = path.find_last_of("\\/:");
  return start == std::string::npos ? path : path.substr(start + 1);
}

// A typed name without an extension gets "." and the default extension, as
// on Windows. Wine's dialog adds none when no such file exists, and adds the
// filter's extension in lower case when one does; both come out as Windows
// gives them. A name that ends in a dot counts as having its extension.
std::string WithDefaultExtension(std::string path, const std::string& typed, const std::string& defaultExt) {
  if (defaultExt.empty()) {
    return path;
  }
  const std::string name = LastName(path);
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) {
    return path + '.' + defaultExt;
  }
  std::string typedName = LastName(typed);
  if (typedName.size() > 1 && typedName.front() == '"' && typedName.back() == '"') {
    typedName = typedName.substr(1, typedName.size() - 2);
  }
  const std::size_t added = path.size() - defaultExt.size();
  if (!typedName.empty() && typedName.find('.') == std::string::npos &&
      name.size() == typedName.size() + 1 + defaultExt.size() &&
      name.compare(0, typedName.size(), typedName) == 0 && name[typedName.size()] == '.' &&
      SameLetters(path.substr(added), defaultExt)) {
    path.replace(added, defaultExt.size(), defaultExt);
  }
  return path;
}

class Win32OpenDialog final : public OpenDialog {
 public:
  explicit Win32OpenDialog(OpenDialogSettings settings) : settings_(std::move(settings)) {
    filter_ = settings_.filterName + '\0' + settings_.filterPattern + '\0' + '\0';
  }

  const std::string& FileName() const override { return settings_.fileName; }
  void SetFileName(std::string fileName) override { settings_.fileName = std::move(fileName); }

  bool Execute(WindowHandle owner) override {
    const HWND ownerWindow = reinterpret_cast<HWND>(owner);
    HWND active = GetActiveWindow();
    if (active == nullptr) {
      active = ownerWindow;
    }
    DialogRun run;
    run.monitor = MonitorFromWindow(active, MONITOR_DEFAULTTOPRIMARY);

    std::vector<char> file(std::max(PathRoom, settings_.fileName.size() + 1), '\0');
    std::copy(settings_.fileName.begin(), settings_.fileName.end(), file.begin());

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ownerWindow;
    dialog.lpstrFilter = filter_.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = settings_.defaultExt.empty() ? nullptr : settings_.defaultExt.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_ENABLEHOOK;
    dialog.lpfnHook = &Hook;
    dialog.lCustData = reinterpret_cast<LPARAM>(&run);

    const GetOpenFileNameFunction getOpenFileName = LoadGetOpenFileName();
    if (getOpenFileName == nullptr) {
      return false;
    }
    BOOL confirmed = FALSE;
    {
      OtherWindowsDisabled modal(ownerWindow);
      confirmed = getOpenFileName(&dialog);
    }
    // Cancelled, closed, not shown, or a path too long for the room: all leave
    // the file name as it was.
    if (!confirmed || run.tooLong || file.back() != '\0') {
      return false;
    }
    settings_.fileName = WithDefaultExtension(file.data(), run.typed, settings_.defaultExt);
    return true;
  }

 private:
  OpenDialogSettings settings_;
  std::string filter_;  // description, pattern, each ending in a zero byte, then one more
};

}  // namespace

std::unique_ptr<OpenDialog> CreateOpenDialog(OpenDialogSettings settings) {
  return std::make_unique<Win32OpenDialog>(std::move(settings));
}

}  // namespace Platform
