// The window toolkit over the Windows API. Each window class has one static
// window procedure that finds its C++ object through GWLP_USERDATA, bound in
// WM_NCCREATE from the creation parameter.
//
// The program's task-bar entry is a hidden "application" window that owns
// every form: it carries the program title, so a form's caption can say more
// (its version) than the task bar does.
//
// The common controls (comctl32) are not imported: the system loads the
// manifest's version of them with the first label, button or edit box, and the
// tool tips are made the first time the pointer is over a picture button.
// Imported, they were loaded before the program started, which cost every
// start some 240 KB of private memory under Wine.
//
// This file holds the application window, the form with its layout, font,
// tool tips and focus, and the panel; the picture button has a file of its own
// (Win32PictureButton.cpp), and what both use is in Win32WindowSupport.h.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Services.h"
#include "platform/Window.h"
#include "platform/win32/Win32PictureButton.h"
#include "platform/win32/Win32WindowSupport.h"

namespace Platform {
namespace {

using namespace win32;

constexpr const char* kApplicationClass = "TApplication";
constexpr const char* kPanelClass = "TPanel";

HWND ToHwnd(WindowHandle handle) {
  return reinterpret_cast<HWND>(handle);
}

// The whole text of a window or control.
std::string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

WindowHandle FromHwnd(HWND hwnd) {
  return reinterpret_cast<WindowHandle>(hwnd);
}

// The frame around a client area of the given size, at the given density
// where the system can say (Windows 10), else at the system's.
RECT FrameForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) {
  using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  RECT rect{0, 0, width, height};
  if (adjustForDpi == nullptr || !adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  }
  return rect;
}

// Where a window of the given frame stands centred on the primary monitor.
POINT CentredOnPrimary(const RECT& frame) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcMonitor;
  return POINT{screen.left + (screen.right - screen.left - (frame.right - frame.left)) / 2,
               screen.top + (screen.bottom - screen.top - (frame.bottom - frame.top)) / 2};
}

FailureReport& FailureReportInForce() {
  static FailureReport report;
  return report;
}

// The hidden window that stands for the program in the task bar.
HWND& ApplicationWindow() {
  static HWND hwnd = nullptr;
  return hwnd;
}

HWND& MainForm() {
  static HWND hwnd = nullptr;
  return hwnd;
}

// The common controls of the manifest's version, with the tool-tip class
// registered; false when the system has none.
bool LoadCommonControls() {
  static const bool loaded = [] {
    const HMODULE module = LoadLibraryExA("comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
      return false;
    }
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // Through a plain function pointer type, the cast every GetProcAddress user makes.
    const auto init = reinterpret_cast<InitFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "InitCommonControlsEx")));
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    return init != nullptr && init(&classes) != FALSE;
  }();
  return loaded;
}

// The application window: no size of its own, so only its task-bar entry
// shows. Activating it (from the task bar) activates the form it owns.
LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      // The entry in the task bar stands for the form: pass the activation on.
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND popup = GetLastActivePopup(hwnd);
        if (popup != nullptr && popup != hwnd && IsWindowVisible(popup) && IsWindowEnabled(popup)) {
          SetActiveWindow(popup);
          return 0;
        }
      }
      break;
    case WM_SYSCOMMAND:
      // Restoring from the task bar brings the forms back with it.
      if ((wParam & 0xFFF0) == SC_RESTORE) {
        ShowWindow(hwnd, SW_RESTORE);
        if (MainForm() != nullptr) {
          ShowWindow(MainForm(), SW_SHOW);
          SetActiveWindow(GetLastActivePopup(hwnd));
        }
        return 0;
      }
      break;
    case WM_CLOSE:
      // Close from the task bar closes the program as the main form's close does.
      if (MainForm() != nullptr) {
        PostMessageA(MainForm(), WM_CLOSE, 0, 0);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND EnsureApplicationWindow() {
  HWND& app = ApplicationWindow();
  if (app != nullptr) {
    return app;
  }
  RegisterClassOnce(kApplicationClass, ApplicationProc, nullptr, true);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  app = CreateWindowExA(0, kApplicationClass, ApplicationTitle().c_str(), style, x, y, 0, 0, nullptr, nullptr,
                        Instance(), nullptr);
  if (app == nullptr) {
    throw std::runtime_error("cannot create the application window");
  }
  return app;
}

// Panel: fills with the button face and draws its raised edge; forwards the
// commands of its buttons to the form.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rect;
      GetClientRect(hwnd, &rect);
      DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      // The form handles its controls' notifications, wherever they sit.
      return SendMessageA(GetParent(hwnd), message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// The form's window and what it needs to lay out, draw and dispatch.
struct Form::State {
  enum class Kind { PictureButton, Label, Panel, PushButton, EditBox };
  struct Item {
    Control* control;
    Kind kind;
    Bounds bounds;  // at 96 pixels per inch; for the panel only the height counts
    ClickHandler onClick;
  };
  struct ToolTip {
    HWND control;
    std::string text;
  };

  HWND hwnd = nullptr;
  int clientWidth = 0;
  int clientHeight = 0;
  std::string fontName;
  int fontHeight = 0;
  int dpi = kDesignDpi;
  GdiObject<HFONT> font;
  HWND toolTips = nullptr;  // made when first needed, see ShowToolTipsFor
  bool toolTipsTried = false;
  std::vector<ToolTip> toolTipTexts;
  HWND firstFocus = nullptr;  // the first control created that takes the focus
  HWND lastFocus = nullptr;   // the focused control when the form was last active
  std::vector<Item> items;
  std::vector<std::unique_ptr<PictureButtonWindow>> pictures;

  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  static constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

  int Scale(int value) const { return MulDiv(value, dpi, kDesignDpi); }

  // The form's font at the current density. "MS Sans Serif" is a bitmap font
  // with a few fixed sizes: asked for a height it lacks, the system gives a
  // smaller one, and the text would not grow with the density. Then the
  // outline version of the same design is taken, and failing that a
  // scalable font of the same kind; at 96 pixels per inch the bitmap font
  // has the size and stays.
  GdiObject<HFONT> MakeFont() const {
    const int height = Scale(fontHeight);
    struct Choice {
      const char* face;
      BYTE precision;
    };
    const Choice choices[] = {{fontName.c_str(), OUT_DEFAULT_PRECIS},
                              {fontName.c_str(), OUT_TT_ONLY_PRECIS},
                              {"Microsoft Sans Serif", OUT_TT_ONLY_PRECIS},
                              {"Tahoma", OUT_TT_ONLY_PRECIS}};
    GdiObject<HFONT> first;
    HDC dc = GetDC(hwnd);
    for (const Choice& choice : choices) {
      GdiObject<HFONT> candidate(CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                             DEFAULT_CHARSET, choice.precision, CLIP_DEFAULT_PRECIS,
                                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, choice.face));
      if (candidate.Get() == nullptr) {
        continue;
      }
      const HGDIOBJ old = SelectObject(dc, candidate.Get());
      TEXTMETRICA metrics{};
      const bool measured = GetTextMetricsA(dc, &metrics) != 0;
      char face[LF_FACESIZE] = {};
      GetTextFaceA(dc, LF_FACESIZE, face);
      SelectObject(dc, old);
      const int got = metrics.tmHeight - metrics.tmInternalLeading;
      const bool fits =
          measured && lstrcmpiA(face, choice.face) == 0 && got >= height - 1 && got <= height + 1;
      if (fits) {
        ReleaseDC(hwnd, dc);
        return candidate;
      }
      if (first.Get() == nullptr) {
        first = std::move(candidate);
      }
    }
    ReleaseDC(hwnd, dc);
    return first;
  }

  // The label's size: its text in one line, in the form's font.
  SIZE TextSize(const std::string& text) const {
    SIZE size{0, 0};
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font.Get());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size;
  }

  // Where a control goes at the current density; a label's size comes from
  // its text.
  RECT ItemRect(const Item& item, const std::string& labelText) const {
    switch (item.kind) {
      case Kind::Panel: {
        const int height = Scale(item.bounds.height);
        const int top = Scale(clientHeight) - height;
        return RECT{0, top, Scale(clientWidth), top + height};
      }
      case Kind::Label: {
        const SIZE size = TextSize(labelText);
        const int left = Scale(item.bounds.left);
        const int top = Scale(item.bounds.top);
        return RECT{left, top, left + size.cx, top + size.cy};
      }
      default: {
        const int left = Scale(item.bounds.left);
        const int top = Scale(item.bounds.top);
        return RECT{left, top, left + Scale(item.bounds.width), top + Scale(item.bounds.height)};
      }
    }
  }

  // The form's frame at the current density.
  RECT Frame() const {
    return FrameForClient(Scale(clientWidth), Scale(clientHeight), kStyle, kExStyle, dpi);
  }

  // Sizes the form and places every control for a new density.
  void Layout() {
    // The controls move to the new font before the old one is deleted.
    GdiObject<HFONT> previous = std::exchange(font, MakeFont());
    const RECT frame = Frame();
    SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const Item& item : items) {
      const HWND child = ToHwnd(item.control->Handle());
      SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
      const RECT rect = ItemRect(item, item.kind == Kind::Label ? WindowText(child) : std::string());
      SetWindowPos(child, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
  }

  HWND CreateChild(Control& control, Kind kind, HWND parent, int id, Bounds bounds, const char* className,
                   const std::string& text, DWORD style, DWORD exStyle, void* param, ClickHandler onClick) {
    items.push_back(Item{&control, kind, bounds, std::move(onClick)});
    // Made at its place and size: moved after its creation, each control
    // was sized, moved and drawn twice at every start.
    const RECT rect = ItemRect(items.back(), text);
    const HWND child =
        CreateWindowExA(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), param);
    if (child == nullptr) {
      items.pop_back();
      throw std::runtime_error(std::string("cannot create a control of class ") + className);
    }
    control.handle_ = FromHwnd(child);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    if ((style & WS_TABSTOP) != 0 && firstFocus == nullptr) {
      firstFocus = child;
    }
    return child;
  }

  const Item* FindItem(HWND child) const {
    for (const Item& item : items) {
      if (ToHwnd(item.control->Handle()) == child) {
        return &item;
      }
    }
    return nullptr;
  }

  // Runs a click handler. A failure that leaves it has unwound the handler's
  // resources by the time it reaches here; it is reported and the program
  // goes on. Nothing may unwind through the system's frames.
  void Dispatch(const Item& item) {
    if (!item.onClick) {
      return;
    }
    std::string failure;
    try {
      item.onClick(item.control);
      return;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (FailureReportInForce()) {
      FailureReportInForce()(FromHwnd(hwnd), failure);
    }
  }

  // Makes the tool tips when the pointer first comes over a control that has
  // one. The system asks the form for the cursor (WM_SETCURSOR) before it
  // hands the control the mouse move, so the tool tips, which watch the
  // controls' mouse messages, see that move and time the rest from it.
  void ShowToolTipsFor(HWND control) {
    if (toolTipsTried) {
      return;
    }
    const bool hasTip = std::any_of(toolTipTexts.begin(), toolTipTexts.end(),
                                    [control](const ToolTip& tip) { return tip.control == control; });
    if (!hasTip) {
      return;
    }
    toolTipsTried = true;
    if (!LoadCommonControls()) {
      return;
    }
    toolTips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, Instance(), nullptr);
    if (toolTips == nullptr) {
      return;
    }
    for (ToolTip& tip : toolTipTexts) {
      TTTOOLINFOA tool{};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = hwnd;
      tool.uId = reinterpret_cast<UINT_PTR>(tip.control);
      tool.lpszText = tip.text.data();  // the tool tip keeps its own copy
      SendMessageA(toolTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }

  // The push button that has the focus, if one has it.
  const Item* FocusedPushButton() const {
    const Item* item = FindItem(GetFocus());
    return item != nullptr && item->kind == Kind::PushButton ? item : nullptr;
  }

  void RestoreFocus() {
    HWND target =
        lastFocus != nullptr && IsWindow(lastFocus) && IsChild(hwnd, lastFocus) ? lastFocus : firstFocus;
    if (target != nullptr && IsWindowEnabled(target)) {
      SetFocus(target);
    }
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
      self = static_cast<State*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      self->hwnd = hwnd;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (self == nullptr) {
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
  }
};

LRESULT Form::State::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const HWND from = reinterpret_cast<HWND>(lParam);
      if (from == nullptr && id == IDOK) {
        // Enter, as the dialog manager reports it: presses the focused push
        // button and does nothing elsewhere. The form has no default button.
        if (const Item* button = FocusedPushButton()) {
          Dispatch(*button);
        }
        return 0;
      }
      if (from == nullptr) {
        return 0;  // Escape (IDCANCEL) and the like: the form has no cancel button
      }
      if (HIWORD(wParam) == BN_CLICKED) {
        if (const Item* item = FindItem(from)) {
          Dispatch(*item);
        }
      }
      return 0;
    }
    case WM_ACTIVATE:
      // Keep the focused control while inactive; on activation give the
      // focus back to it, or to the first control that takes it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) {
          lastFocus = focus;
        }
      } else if (HIWORD(wParam) == 0) {  // not minimised
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      // The form itself never keeps the focus: pass it to a control.
      RestoreFocus();
      return 0;
    case WM_SYSCOMMAND:
      // The program minimises as a whole: its task-bar entry stands for it.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && hwnd == MainForm() && ApplicationWindow() != nullptr) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) {
          lastFocus = focus;
        }
        ShowWindow(hwnd, SW_HIDE);
        ShowWindow(ApplicationWindow(), SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (HIWORD(lParam) == WM_MOUSEMOVE) {
        ShowToolTipsFor(reinterpret_cast<HWND>(wParam));
      }
      break;
    case WM_DPICHANGED: {
      // Take the size the system suggests for the new density and lay out again.
      dpi = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      // Only top-level windows hear of a new colour scheme; the controls that
      // draw themselves need it too.
      for (const Item& item : items) {
        SendMessageA(ToHwnd(item.control->Handle()), message, wParam, lParam);
      }
      break;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (hwnd == MainForm()) {
        MainForm() = nullptr;
        PostQuitMessage(0);
      }
      return 0;
    case WM_NCDESTROY: {
      for (Item& item : items) {
        item.control->handle_ = 0;
      }
      const HWND window = std::exchange(hwnd, nullptr);
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

Form::Form(const std::string& className, const std::string& caption, int clientWidth, int clientHeight,
           const std::string& fontName, int fontHeight)
    : state_(std::make_unique<State>()) {
  const HWND owner = EnsureApplicationWindow();
  RegisterClassOnce(className.c_str(), &State::Proc, ButtonFace(), true);
  state_->clientWidth = clientWidth;
  state_->clientHeight = clientHeight;
  state_->fontName = fontName;
  state_->fontHeight = fontHeight;
  // Made at its final size and place, centred on the primary monitor, at the
  // system's density (the primary monitor's, as a rule); the controls are
  // then made at their places in the font made here.
  state_->dpi = DpiOf(nullptr);
  state_->font = state_->MakeFont();
  RECT frame = state_->Frame();
  POINT at = CentredOnPrimary(frame);
  const HWND hwnd = CreateWindowExA(State::kExStyle, className.c_str(), caption.c_str(), State::kStyle, at.x,
                                    at.y, frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                                    Instance(), state_.get());
  if (hwnd == nullptr) {
    throw std::runtime_error("cannot create the window " + className);
  }
  handle_ = FromHwnd(hwnd);
  if (MainForm() == nullptr) {
    MainForm() = hwnd;
  }
  // A window of its own density (a monitor set apart from the system's) is
  // laid out again for it, and centred at its new size.
  if (const int dpi = DpiOf(hwnd); dpi != state_->dpi) {
    state_->dpi = dpi;
    state_->Layout();
    frame = state_->Frame();
    at = CentredOnPrimary(frame);
    SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

Form::~Form() {
  if (state_->hwnd != nullptr) {
    DestroyWindow(state_->hwnd);
  }
}

void Form::AddPictureButton(PictureButton& button, int id, Bounds bounds, const std::string& bitmapName,
                            int imageCount, const std::string& toolTip, ClickHandler onClick) {
  auto picture = std::make_unique<PictureButtonWindow>(bitmapName, imageCount, toolTip);
  const HWND child = state_->CreateChild(button, State::Kind::PictureButton, state_->hwnd, id, bounds,
                                         PictureButtonWindow::RegisteredClassName(), "", 0, 0,
                                         picture->CreationParameter(), std::move(onClick));
  state_->pictures.push_back(std::move(picture));
  if (!toolTip.empty()) {
    state_->toolTipTexts.push_back(State::ToolTip{child, toolTip});
  }
}

void Form::AddLabel(Label& label, int id, int left, int top, const std::string& text) {
  state_->CreateChild(label, State::Kind::Label, state_->hwnd, id, Bounds{left, top, 0, 0}, "Static", text,
                      SS_LEFT | SS_NOPREFIX, 0, nullptr, nullptr);
}

void Form::AddPanel(Panel& panel, int id, int height) {
  RegisterClassOnce(kPanelClass, PanelProc, ButtonFace(), false);
  state_->CreateChild(panel, State::Kind::Panel, state_->hwnd, id, Bounds{0, 0, 0, height}, kPanelClass, "",
                      WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, nullptr, nullptr);
}

void Form::AddPushButton(PushButton& button, Control& parent, int id, Bounds bounds, const std::string& text,
                         ClickHandler onClick) {
  state_->CreateChild(button, State::Kind::PushButton, ToHwnd(parent.Handle()), id, bounds, "Button", text,
                      WS_TABSTOP | BS_PUSHBUTTON, 0, nullptr, std::move(onClick));
}

void Form::AddEditBox(EditBox& box, Control& parent, int id, Bounds bounds, const std::string& text) {
  state_->CreateChild(box, State::Kind::EditBox, ToHwnd(parent.Handle()), id, bounds, "Edit", text,
                      WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, nullptr, nullptr);
}

std::string Form::Caption() const {
  return WindowText(ToHwnd(handle_));
}

void Form::SetCaption(const std::string& caption) {
  SetWindowTextA(ToHwnd(handle_), caption.c_str());
}

void Form::Close() {
  PostMessageA(ToHwnd(handle_), WM_CLOSE, 0, 0);
}

std::string EditBox::Text() const {
  return WindowText(ToHwnd(handle_));
}

void EditBox::SetText(const std::string& text) {
  SetWindowTextA(ToHwnd(handle_), text.c_str());
}

int RunEventLoop(Form& mainForm) {
  const HWND form = ToHwnd(mainForm.Handle());
  const HWND app = ApplicationWindow();
  if (form == nullptr) {
    return 1;
  }
  // The form stands at its place already, centred when it was made. It is
  // shown before the application window: Windows gives the owned form no
  // task-bar button either way, but under Wine an X window manager may mark
  // a window that appears over an owner it did not activate as demanding
  // attention (IceWM does, and then gives it a task-bar button of its own,
  // a second one). Shown first, the form appears on its own and is not so
  // marked.
  ShowWindow(form, SW_SHOWNORMAL);
  UpdateWindow(form);
  if (app != nullptr) {
    ShowWindow(app, SW_SHOWNOACTIVATE);
  }

  MSG msg;
  int status;
  while ((status = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
    if (status == -1) {
      break;
    }
    // The dialog manager gives Tab, Enter and Escape their dialog meaning.
    if (IsDialogMessageA(form, &msg)) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (app != nullptr) {
    DestroyWindow(app);
    ApplicationWindow() = nullptr;
  }
  return status == -1 ? 1 : static_cast<int>(msg.wParam);
}

void SetFailureReport(FailureReport report) {
  FailureReportInForce() = std::move(report);
}

}  // namespace Platform
