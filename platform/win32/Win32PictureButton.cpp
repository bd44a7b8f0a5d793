// The picture button: a picture on a raised button face that a click presses
// without taking the focus. Its window procedure finds its state through
// GWLP_USERDATA, bound in WM_NCCREATE from the creation parameter.
#include "platform/win32/Win32PictureButton.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32WindowSupport.h"

namespace Platform {
namespace win32 {

constexpr const char* kPictureButtonClass = "TSpeedButton";

// What a picture button draws, how it is pressed, and what screen readers
// see of it.
struct PictureButtonWindow::State {
  State(const std::string& bitmapName, int imageCount, std::string name)
      : accessibility(std::move(name)), pictures(Instance(), bitmapName, imageCount) {}
  ButtonAccessibility accessibility;
  PictureStrips pictures;
  PictureScheme scheme = PictureScheme::Current();
  bool pressed = false;  // the mouse button went down on it and is still down
  bool mouseIn = false;  // the pointer is over it while pressed
};

namespace {

using State = PictureButtonWindow::State;

// The sizes drawn beside the 96-DPI pictures, for 150% and 200%.
constexpr int kLargerSizes[] = {24, 32};

COLORREF ColourOf(const RGBQUAD& entry) {
  return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

RGBQUAD EntryOf(COLORREF colour) {
  return RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
}

// While it lives, the colour table of a bitmap selected into `dc` is that of
// the scheme; the transparent colour is moved aside should the scheme's text
// colour be that very colour. Bitmaps without a colour table are drawn as
// they are.
class SchemeColours {
 public:
  SchemeColours(HDC dc, COLORREF transparent, const PictureScheme& scheme)
      : dc_(dc), transparent_(transparent) {
    count_ = scheme.highContrast ? GetDIBColorTable(dc, 0, 16, original_) : 0;
    if (count_ == 0) {
      return;
    }
    RGBQUAD table[16];
    std::copy(original_, original_ + count_, table);
    for (UINT i = 0; i < count_; ++i) {
      if (ColourOf(table[i]) == RGB(0, 0, 0) && transparent != RGB(0, 0, 0)) {
        table[i] = EntryOf(scheme.text);
      }
    }
    if (scheme.text == transparent) {
      COLORREF aside = RGB(1, 2, 3);
      while (std::any_of(table, table + count_, [&](const RGBQUAD& e) { return ColourOf(e) == aside; })) {
        aside += RGB(1, 1, 1);
      }
      for (UINT i = 0; i < count_; ++i) {
        if (ColourOf(original_[i]) == transparent) {
          table[i] = EntryOf(aside);
        }
      }
      transparent_ = aside;
    }
    SetDIBColorTable(dc, 0, count_, table);
  }
  SchemeColours(const SchemeColours&) = delete;
  SchemeColours& operator=(const SchemeColours&) = delete;
  ~SchemeColours() {
    if (count_ != 0) {
      SetDIBColorTable(dc_, 0, count_, original_);
    }
  }
  COLORREF Transparent() const { return transparent_; }

 private:
  HDC dc_;
  COLORREF transparent_;
  RGBQUAD original_[16] = {};
  UINT count_ = 0;
};

void Paint(HWND hwnd, const State& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rect;
  GetClientRect(hwnd, &rect);
  DrawPictureButton(dc, rect, state.pictures, DpiOf(hwnd), state.pressed && state.mouseIn, state.scheme);
  EndPaint(hwnd, &ps);
}

// The click, as the form hears it from any button.
void Click(HWND hwnd) {
  SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
               reinterpret_cast<LPARAM>(hwnd));
}

bool PointerInside(HWND hwnd, LPARAM lParam) {
  RECT rect;
  GetClientRect(hwnd, &rect);
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&rect, point) != 0;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    state = static_cast<State*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  if (state == nullptr) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT:
      Paint(hwnd, *state);
      return 0;
    case WM_LBUTTONDOWN:
      // Pressed without taking the focus: the focus stays where it was.
      state->pressed = true;
      state->mouseIn = true;
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      if (state->pressed && PointerInside(hwnd, lParam) != state->mouseIn) {
        state->mouseIn = !state->mouseIn;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP: {
      const bool click = state->pressed && PointerInside(hwnd, lParam);
      ReleaseCapture();  // WM_CAPTURECHANGED draws the button up again
      if (click) {
        Click(hwnd);
      }
      return 0;
    }
    case BM_CLICK:
      // A click by program, as a screen reader's default action posts it;
      // like the mouse's, it leaves the focus alone, and it does nothing where
      // the mouse could not click: on a disabled button, or in a window that
      // a message box or dialog has disabled while it is open.
      if (IsWindowEnabled(hwnd) && IsWindowEnabled(GetAncestor(hwnd, GA_ROOT))) {
        Click(hwnd);
      }
      return 0;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      // The form passes these on: a high-contrast scheme may have come or gone.
      state->scheme = PictureScheme::Current();
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETOBJECT:
      if (const LRESULT answer = state->accessibility.Answer(hwnd, wParam, lParam)) {
        return answer;
      }
      break;
    case WM_CAPTURECHANGED:
      if (state->pressed) {
        state->pressed = false;
        state->mouseIn = false;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_NCDESTROY:
      state->accessibility.Disconnect();
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

namespace {

HBITMAP LoadStrip(HMODULE module, const std::string& name) {
  return static_cast<HBITMAP>(LoadImageA(module, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace

PictureStrips::PictureStrips(HMODULE module, const std::string& name, int imageCount)
    : module_(module),
      name_(name),
      imageCount_(imageCount > 0 ? imageCount : 1),
      base_(LoadStrip(module, name)) {
  BITMAP info{};
  if (base_.Get() == nullptr || GetObjectA(base_.Get(), sizeof info, &info) == 0 || info.bmHeight <= 0) {
    base_.Reset(nullptr);
    return;
  }
  baseSize_ = info.bmHeight;
  for (int size : kLargerSizes) {
    larger_.push_back(LargerStrip{size, GdiObject<HBITMAP>(), false});
  }
}

HBITMAP PictureStrips::For(int dpi) const {
  if (base_.Get() == nullptr) {
    return nullptr;
  }
  const int fits = MulDiv(baseSize_, dpi, kDesignDpi);
  for (auto strip = larger_.rbegin(); strip != larger_.rend(); ++strip) {
    if (strip->size > fits) {
      continue;
    }
    if (!strip->loaded) {
      strip->loaded = true;
      strip->bitmap.Reset(LoadStrip(module_, name_ + std::to_string(strip->size)));
    }
    if (strip->bitmap.Get() != nullptr) {
      return strip->bitmap.Get();
    }
  }
  return base_.Get();
}

PictureScheme PictureScheme::Current() {
  HIGHCONTRASTA highContrast{};
  highContrast.cbSize = sizeof highContrast;
  PictureScheme scheme;
  scheme.highContrast = SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof highContrast, &highContrast, 0) &&
                        (highContrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
  scheme.text = GetSysColor(COLOR_BTNTEXT);
  return scheme;
}

void DrawPictureButton(HDC dc, const RECT& rect, const PictureStrips& pictures, int dpi, bool down,
                       const PictureScheme& scheme) {
  RECT face = rect;
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
  const HBITMAP strip = pictures.For(dpi);
  BITMAP info{};
  if (strip == nullptr || GetObjectA(strip, sizeof info, &info) == 0) {
    return;
  }
  const int width = info.bmWidth / pictures.ImageCount();
  const int height = info.bmHeight;
  const int shift = down ? MulDiv(1, dpi, kDesignDpi) : 0;
  const int x = rect.left + (rect.right - rect.left - width) / 2 + shift;
  const int y = rect.top + (rect.bottom - rect.top - height) / 2 + shift;
  BitmapDc source(dc, strip);
  if (source.Get() == nullptr) {
    return;
  }
  const SchemeColours colours(source.Get(), GetPixel(source.Get(), 0, height - 1), scheme);
  GdiTransparentBlt(dc, x, y, width, height, source.Get(), 0, 0, width, height, colours.Transparent());
}

PictureButtonWindow::PictureButtonWindow(const std::string& bitmapName, int imageCount, std::string name)
    : state_(std::make_unique<State>(bitmapName, imageCount, std::move(name))) {}

PictureButtonWindow::~PictureButtonWindow() = default;

const char* PictureButtonWindow::RegisteredClassName() {
  RegisterClassOnce(kPictureButtonClass, Proc, ButtonFace(), false);
  return kPictureButtonClass;
}

void* PictureButtonWindow::CreationParameter() {
  return state_.get();
}

}  // namespace win32
}  // namespace Platform
