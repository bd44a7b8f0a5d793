// The bare window of bench/BareWindow.c as a C++ program with the tool's
// runtime: the same static C++ library, exceptions and QuietTerminate, and a
// std::string and a std::function as the tool uses them. Against the C
// program it shows what the C++ runtime's own start costs.
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

std::function<void()> onDestroy;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    onDestroy();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateBareWindow(HINSTANCE instance, const std::string& title) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = "BareWindow";
  if (!RegisterClassA(&wc)) {
    throw std::runtime_error("cannot register the class");
  }
  HWND hwnd = CreateWindowExA(0, "BareWindow", title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 326, 156, nullptr, nullptr, instance, nullptr);
  if (hwnd == nullptr) {
    throw std::runtime_error("cannot create the window");
  }
  return hwnd;
}

}  // namespace

int main() {
  onDestroy = [] { PostQuitMessage(0); };
  try {
    HWND hwnd = CreateBareWindow(GetModuleHandleA(nullptr), std::string("Bare") + " window");
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  } catch (const std::exception&) {
    return 1;
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
