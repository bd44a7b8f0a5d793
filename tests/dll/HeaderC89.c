/* OrvelUtil.h on its own in strict C89 (-std=c89 -pedantic-errors): the
 * oldest C a program of the suite may be written in. */
#include "OrvelUtil.h"

typedef int(ORVELUTIL_CALL* TextFunction)(char* buffer, int size);

/* Referenced by the C client, so that the link keeps this file. */
int HeaderC89(void) {
  TextFunction functions[2];
  OrvelUtil_NoticeCallback callback = 0;
  functions[0] = OrvelUtil_AktivIniFil;
  functions[1] = OrvelUtil_Firma;
  return functions[0] != functions[1] && callback == 0 ? ORVELUTIL_VERSION_NUMBER : 0;
}
