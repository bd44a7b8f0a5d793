// The picture button: a picture on a raised button face that a click presses
// without taking the focus. Its window procedure finds its state through
// GWLP_USERDATA, bound in WM_NCCREATE from the creation parameter.
#include "platform/win32/Win32PictureButton.h"

#include <utility>

#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32WindowSupport.h"

namespace Platform {
namespace win32 {

constexpr const char* kPictureButtonClass = "TSpeedButton";

// What a picture button draws: a strip of `imageCount` square images, the
// first of which is its normal look; and what screen readers see of it.
struct PictureButtonWindow::State {
  explicit State(std::string name) : accessibility(std::move(name)) {}
  ButtonAccessibility accessibility;
  GdiObject<HBITMAP> bitmap;
  int imageCount = 1;
  bool pressed = false;  // the mouse button went down on it and is still down
  bool mouseIn = false;  // the pointer is over it while pressed
};

namespace {

using State = PictureButtonWindow::State;

void Paint(HWND hwnd, const State& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rect;
  GetClientRect(hwnd, &rect);
  const bool down = state.pressed && state.mouseIn;
  DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
  BITMAP info{};
  if (state.bitmap.Get() != nullptr && GetObjectA(state.bitmap.Get(), sizeof info, &info) != 0) {
    const int imageWidth = info.bmWidth / (state.imageCount > 0 ? state.imageCount : 1);
    const int imageHeight = info.bmHeight;
    const int dpi = DpiOf(hwnd);
    const int width = MulDiv(imageWidth, dpi, kDesignDpi);
    const int height = MulDiv(imageHeight, dpi, kDesignDpi);
    const int shift = down ? MulDiv(1, dpi, kDesignDpi) : 0;
    const int x = (rect.right - width) / 2 + shift;
    const int y = (rect.bottom - height) / 2 + shift;
    BitmapDc source(dc, state.bitmap.Get());
    if (source.Get() != nullptr) {
      // The colour of the bottom-left pixel lets the button face show through.
      const COLORREF transparent = GetPixel(source.Get(), 0, imageHeight - 1);
      SetStretchBltMode(dc, COLORONCOLOR);
      GdiTransparentBlt(dc, x, y, width, height, source.Get(), 0, 0, imageWidth, imageHeight, transparent);
    }
  }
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
      // like the mouse's, it leaves the focus alone.
      if (IsWindowEnabled(hwnd)) {
        Click(hwnd);
      }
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

PictureButtonWindow::PictureButtonWindow(const std::string& bitmapName, int imageCount, std::string name)
    : state_(std::make_unique<State>(std::move(name))) {
  state_->bitmap.Reset(static_cast<HBITMAP>(
      LoadImageA(Instance(), bitmapName.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  state_->imageCount = imageCount;
}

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
