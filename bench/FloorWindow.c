/* The floor of the start-up benchmark: the tool's whole job at start, written
   as plainly as Win32 allows, in C, with no C++ runtime. It reads what the
   suite's start-up reads (both registry roots in the 32-bit view, then the
   setup file), and shows the same window: the hidden application window that
   owns it, the same classes, class icon, controls, places, font, pictures,
   caption and manifest (the tool's own resources are linked in). Every window
   is created once, at its final place and size; nothing is laid out twice.

   What it leaves out is what the tool does later or on demand (the tool
   tips, the Open dialog, the screen readers' objects), its density changes
   (it is the floor of a start at the design density, with the font taken
   as it comes, where the tool checks that it fits) and the high-contrast
   recolouring of the pictures (it reads the scheme, as the tool does, but
   draws the pictures as they are).

   Built with parts left out, it shows what each part costs (FLOOR_NO_...,
   see bench/CMakeLists.txt). */
#include <windows.h>

#include "Version.h"

#define FORM_WIDTH 310 /* client area, pixels at 96 pixels per inch */
#define FORM_HEIGHT 117
#define PANEL_HEIGHT 41
#define SETUP_TEXT_SIZE 4096

static HINSTANCE instance;
static HFONT font;
static HICON bigIcon, smallIcon;
static HBITMAP folderPicture, bulbPicture;
#ifndef FLOOR_NO_PICTURES
static BOOL highContrast; /* the pictures take the scheme's text colour then */
static COLORREF textColour;
#endif
static char setupFile[MAX_PATH + 32];

/* ---- The start-up's reads ---------------------------------------------- */
#ifndef FLOOR_NO_SETTINGS

static void ReadValue(HKEY key, const char* name, char* out, DWORD size) {
  DWORD type = 0;
  out[0] = '\0';
  if (RegQueryValueExA(key, name, NULL, &type, (BYTE*)out, &size) != ERROR_SUCCESS || type != REG_SZ) {
    out[0] = '\0';
  } else {
    out[size < 1 ? 0 : size - 1] = '\0';
  }
}

static int Exists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

static void ReadUpper(const char* file, const char* key, const char* fallback, char* out, DWORD size) {
  GetPrivateProfileStringA("Program", key, fallback, out, size, file);
  CharUpperBuffA(out, lstrlenA(out));
}

static void ReadSuiteSettings(void) {
  static const HKEY roots[2] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
  static const REGSAM masks[4] = {KEY_ALL_ACCESS, KEY_READ,
                                  READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, KEY_QUERY_VALUE};
  char program[MAX_PATH], folder[MAX_PATH], name[MAX_PATH], exeKatalog[MAX_PATH], dataKatalog[MAX_PATH];
  char tools[MAX_PATH + 16], text[SETUP_TEXT_SIZE];
  char *slash, *dot;
  HKEY key = NULL;
  int i, m;

  GetModuleFileNameA(NULL, program, MAX_PATH);
  lstrcpyA(folder, program);
  slash = folder + lstrlenA(folder);
  while (slash > folder && slash[-1] != '\\' && slash[-1] != ':') {
    --slash;
  }
  lstrcpyA(name, slash);
  *slash = '\0';
  dot = name + lstrlenA(name);
  while (dot > name && dot[-1] != '.') {
    --dot;
  }
  if (dot > name) {
    dot[-1] = '\0';
  }

  setupFile[0] = exeKatalog[0] = dataKatalog[0] = '\0';
  /* Each root as the suite opens it: for writing where allowed, else for
     reading with less and less access. */
  for (i = 0; i < 2 && key == NULL; ++i) {
    for (m = 0; m < 4 && key == NULL; ++m) {
      if (RegOpenKeyExA(roots[i], "Software\\Orvel", 0, masks[m] | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
        key = NULL;
      }
    }
  }
  if (key != NULL) {
    ReadValue(key, name, setupFile, MAX_PATH);
    if (setupFile[0] == '\0') {
      ReadValue(key, "INI-Fil", setupFile, MAX_PATH);
    }
    ReadValue(key, "ExeKatalog", exeKatalog, MAX_PATH);
    ReadValue(key, "DataKatalog", dataKatalog, MAX_PATH);
    RegCloseKey(key);
  } else if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvel", 0, NULL, 0,
                             KEY_ALL_ACCESS | KEY_WOW64_32KEY, NULL, &key, NULL) == ERROR_SUCCESS) {
    RegCloseKey(key);
  }
  if (setupFile[0] == '\0') {
    lstrcpyA(setupFile, "C:\\Orvel\\Orvel.ini");
  }
  if (!Exists(setupFile)) {
    lstrcpyA(text, folder);
    lstrcatA(text, "Orvel.ini");
    if (Exists(text)) {
      lstrcpyA(setupFile, text);
    }
  }
  lstrcpyA(tools, folder);
  lstrcatA(tools, "Tools.ini");
  Exists(tools);
  ReadUpper(setupFile, "ExeKatalog", exeKatalog[0] ? exeKatalog : folder, text, sizeof text);
  ReadUpper(setupFile, "TestModus", "False", text, sizeof text);
  ReadUpper(setupFile, "SysExt", ".SPR", text, sizeof text);
  ReadUpper(setupFile, "ForInst", "0", text, sizeof text);
  ReadUpper(setupFile, "Firma", "VELDRA", text, sizeof text);
}
#endif

/* ---- The windows ------------------------------------------------------- */

static LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      /* The focus goes to the first control that takes it, Lagre. */
      if (LOWORD(wParam) != WA_INACTIVE) {
        SetFocus(GetDlgItem(GetDlgItem(hwnd, 104), 105));
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    RECT rect;
    HDC dc = BeginPaint(hwnd, &ps);
    GetClientRect(hwnd, &rect);
    DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_COMMAND) {
    return SendMessageA(GetParent(hwnd), message, wParam, lParam);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

/* The picture button: a button face with one picture of its strip in the
   middle, the strip's bottom-left pixel transparent. */
static LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    RECT rect;
    BITMAP info;
    HDC dc = BeginPaint(hwnd, &ps);
    HBITMAP strip = GetDlgCtrlID(hwnd) == 101 ? folderPicture : bulbPicture;
    int images = strip == bulbPicture ? 2 : 1;
    GetClientRect(hwnd, &rect);
    DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH);
    if (strip != NULL && GetObjectA(strip, sizeof info, &info) != 0) {
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, strip);
      int width = info.bmWidth / images;
      GdiTransparentBlt(dc, (rect.right - width) / 2, (rect.bottom - info.bmHeight) / 2, width, info.bmHeight,
                        source, 0, 0, width, info.bmHeight, GetPixel(source, 0, info.bmHeight - 1));
      SelectObject(source, old);
      DeleteDC(source);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

static void Register(const char* name, WNDPROC proc, int withIcon) {
  WNDCLASSEXA wc;
  ZeroMemory(&wc, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(NULL, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  if (withIcon) {
    wc.hIcon = bigIcon;
    wc.hIconSm = smallIcon;
  }
  RegisterClassExA(&wc);
}

static HWND Child(HWND parent, const char* className, const char* text, DWORD style, DWORD exStyle, int id,
                  int left, int top, int width, int height) {
  HWND child = CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, left, top, width,
                               height, parent, (HMENU)(INT_PTR)id, instance, NULL);
  SendMessageA(child, WM_SETFONT, (WPARAM)font, FALSE);
  return child;
}

int WINAPI WinMain(HINSTANCE thisInstance, HINSTANCE previous, LPSTR commandLine, int show) {
  static const char label[] = "Velg hvilken oppsettsfil Lyng-Orvel skal bruke:";
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT frame = {0, 0, FORM_WIDTH, FORM_HEIGHT};
  MONITORINFO monitor;
  POINT origin = {0, 0};
  SIZE labelSize = {0, 0};
  TEXTMETRICA metrics;
  HWND app, form, panel;
  HDC dc;
  HGDIOBJ old;
  MSG msg;
  (void)previous;
  (void)commandLine;
  (void)show;
  instance = thisInstance;

#ifndef FLOOR_NO_SETTINGS
  ReadSuiteSettings();
#endif

  bigIcon = (HICON)LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                              GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR);
  smallIcon = (HICON)LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR);
  Register("TApplication", ApplicationProc, 1);
  Register("TINIForm", FormProc, 1);
  Register("TPanel", PanelProc, 0);
  Register("TSpeedButton", PictureProc, 0);

  app = CreateWindowExA(
      0, "TApplication", PROGRAM_TITLE, WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
      GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, NULL, NULL, instance, NULL);

  font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  dc = GetDC(NULL);
  old = SelectObject(dc, font);
  GetTextMetricsA(dc, &metrics);
  GetTextExtentPoint32A(dc, label, lstrlenA(label), &labelSize);
  SelectObject(dc, old);
  ReleaseDC(NULL, dc);

  /* At its final size, centred on the primary monitor. */
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor);
  form = CreateWindowExA(
      WS_EX_CONTROLPARENT, "TINIForm", "Lyng-Orvel oppsettsfil, versjon " PROGRAM_VERSION, style,
      monitor.rcMonitor.left +
          (monitor.rcMonitor.right - monitor.rcMonitor.left - (frame.right - frame.left)) / 2,
      monitor.rcMonitor.top +
          (monitor.rcMonitor.bottom - monitor.rcMonitor.top - (frame.bottom - frame.top)) / 2,
      frame.right - frame.left, frame.bottom - frame.top, app, NULL, instance, NULL);

#ifndef FLOOR_NO_PICTURES
  {
    HIGHCONTRASTA scheme;
    scheme.cbSize = sizeof scheme;
    highContrast = SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof scheme, &scheme, 0) &&
                   (scheme.dwFlags & HCF_HIGHCONTRASTON);
    textColour = GetSysColor(COLOR_BTNTEXT);
  }
  folderPicture = (HBITMAP)LoadImageA(instance, "FOLDERBITMAP", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  bulbPicture = (HBITMAP)LoadImageA(instance, "BULBBITMAP", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
#endif
  Child(form, "TSpeedButton", "", 0, 0, 101, 280, 40, 23, 22);
  Child(form, "Static", label, SS_LEFT | SS_NOPREFIX, 0, 102, 16, 16, labelSize.cx, metrics.tmHeight);
  Child(form, "TSpeedButton", "", 0, 0, 103, 280, 8, 23, 22);
  panel = Child(form, "TPanel", "", WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, 104, 0, FORM_HEIGHT - PANEL_HEIGHT,
                FORM_WIDTH, PANEL_HEIGHT);
  Child(panel, "Button", "Lagre", WS_TABSTOP | BS_PUSHBUTTON, 0, 105, 16, 8, 75, 25);
  Child(panel, "Button", "Avslutt", WS_TABSTOP | BS_PUSHBUTTON, 0, 106, 216, 8, 75, 25);
  Child(form, "Edit", setupFile, WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 107, 16, 40, 257,
        21);

  ShowWindow(app, SW_SHOWNOACTIVATE);
  ShowWindow(form, SW_SHOWNORMAL);
  UpdateWindow(form);
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    if (!IsDialogMessageA(form, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  DestroyWindow(app);
  return (int)msg.wParam;
}
