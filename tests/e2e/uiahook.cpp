// uiahook: loaded by uia into the program's GUI thread through a message hook,
// to read what only that process can: the font that a control draws with.
// Wine does not carry a WM_GETFONT result across processes, and a font handle
// means nothing outside its own process anyway.
//
// uia puts the control's window handle into the shared block, sets the hook
// and posts a message to the program; the hook answers in the same block and
// signals the event.
#include "uiahook.h"

#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK UiaGetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kUiaFontMapping);
    HANDLE done = OpenEventA(EVENT_MODIFY_STATE, FALSE, kUiaFontEvent);
    if (mapping && done) {
      if (auto* query = static_cast<UiaFontQuery*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))) {
        if (!query->answered) {
          // Handles travel as numbers: through the shared block and in the message result.
          const auto control = reinterpret_cast<HWND>(static_cast<INT_PTR>(query->control));
          const auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
          query->hasFont = font != nullptr;
          if (font) {
            GetObjectA(font, sizeof query->font, &query->font);
          }
          query->answered = 1;
          SetEvent(done);
        }
        UnmapViewOfFile(query);
      }
    }
    if (mapping) {
      CloseHandle(mapping);
    }
    if (done) {
      CloseHandle(done);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
