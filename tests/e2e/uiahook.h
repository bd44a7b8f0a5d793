// The block that uia and uiahook share to read a control's font.
#pragma once

#include <windows.h>

inline constexpr char kUiaFontMapping[] = "uia-font-query";
inline constexpr char kUiaFontEvent[] = "uia-font-done";

struct UiaFontQuery {
  INT64 control;  // window handle of the control, as a number
  LONG answered;
  LONG hasFont;
  LOGFONTA font;
};
