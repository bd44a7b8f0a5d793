/* The yardstick of the start-up benchmark: a program that only shows one
   empty window and handles events until it is closed. */
#include <windows.h>

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  WNDCLASSA wc = {0};
  HWND hwnd;
  MSG msg;
  (void)previous;
  (void)commandLine;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "BareWindow";
  if (!RegisterClassA(&wc)) {
    return 1;
  }
  hwnd = CreateWindowExA(0, "BareWindow", "Bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         326, 156, NULL, NULL, instance, NULL);
  if (hwnd == NULL) {
    return 1;
  }
#ifdef WITH_PUSH_BUTTON
  /* The common controls 6 that the tool's manifest asks for are loaded when
     the first control is made. */
  CreateWindowExA(0, "Button", "Lagre", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 16, 84, 75, 25, hwnd, (HMENU)105,
                  instance, NULL);
#endif
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return (int)msg.wParam;
}
