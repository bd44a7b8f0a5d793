#pragma once
// What the form and its controls share inside the window toolkit: the design
// density, the program's module, window classes, and owners of GDI handles.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace Platform {
namespace win32 {

// Positions, sizes and pictures are designed at this density.
constexpr int kDesignDpi = 96;
constexpr const char* kIconName = "MAINICON";

inline HINSTANCE Instance() {
  return GetModuleHandleA(nullptr);
}

// Owns one GDI object.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    Reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ~GdiObject() { Reset(nullptr); }
  Handle Get() const { return handle_; }
  void Reset(Handle handle) {
    if (handle_ != nullptr) {
      DeleteObject(handle_);
    }
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

// A memory device context with one bitmap selected into it, both released
// in the right order.
class BitmapDc {
 public:
  BitmapDc(HDC compatible, HBITMAP bitmap) : dc_(CreateCompatibleDC(compatible)) {
    if (dc_ != nullptr) {
      old_ = SelectObject(dc_, bitmap);
    }
  }
  BitmapDc(const BitmapDc&) = delete;
  BitmapDc& operator=(const BitmapDc&) = delete;
  ~BitmapDc() {
    if (dc_ != nullptr) {
      SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
  }
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// A function of user32 that older systems lack, or null there.
template <typename Fn>
Fn User32Function(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// The density of the monitor `hwnd` is on, through the function of Windows 10
// where it exists, else the screen's.
inline int DpiOf(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(hwnd);
    if (dpi != 0) {
      return static_cast<int>(dpi);
    }
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

inline HICON LoadProgramIcon(int size) {
  return static_cast<HICON>(LoadImageA(Instance(), kIconName, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// The program's icon at the sizes a window class shows, loaded once for all
// the classes that show it.
struct ProgramIcons {
  HICON big;     // SM_CXICON: Alt+Tab, the task bar at large sizes
  HICON little;  // SM_CXSMICON: the caption and the task bar
};

inline const ProgramIcons& ClassIcons() {
  static const ProgramIcons icons{LoadProgramIcon(GetSystemMetrics(SM_CXICON)),
                                  LoadProgramIcon(GetSystemMetrics(SM_CXSMICON))};
  return icons;
}

// Registers a window class of this module unless it is registered already.
// Throws std::runtime_error when the system refuses.
inline void RegisterClassOnce(const char* name, WNDPROC proc, HBRUSH background, bool withIcon) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(Instance(), name, &existing)) {
    return;
  }
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  if (withIcon) {
    wc.hIcon = ClassIcons().big;
    wc.hIconSm = ClassIcons().little;
  }
  if (RegisterClassExA(&wc) == 0) {
    throw std::runtime_error(std::string("cannot register the window class ") + name);
  }
}

inline HBRUSH ButtonFace() {
  return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
}

}  // namespace win32
}  // namespace Platform
