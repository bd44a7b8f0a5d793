/*
 * A program built as an MSVC program is, without MSVC: clang for the targets
 * *-pc-windows-msvc, lld-link and the import library OrvelUtil.lib. It has
 * no C runtime at all (its own entry point; KERNEL32 through an import
 * library of its own) and no header but OrvelUtil.h, so the header alone
 * must give it the DLL's interface and calling convention. It calls each
 * kind of function once and prints one "name=result" line for each, bytes
 * outside printable ASCII as \xHH (test_abi_clients.py checks them).
 */
#include "OrvelUtil.h"

/* The few KERNEL32 functions this program needs, declared as windows.h does. */
#define WINAPI __stdcall
typedef void* HANDLE;
__declspec(dllimport) HANDLE WINAPI GetStdHandle(unsigned long which);
__declspec(dllimport) int WINAPI
    WriteFile(HANDLE file, const void* data, unsigned long size, unsigned long* written, void* overlapped);
__declspec(dllimport) void WINAPI ExitProcess(unsigned int code);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)

static char line[ORVELUTIL_VALUE_SIZE * 4 + 64];
static int used;
static char value[ORVELUTIL_VALUE_SIZE];
static char path[ORVELUTIL_VALUE_SIZE];
static unsigned int exitCode;

static void Put(const char* text) {
  while (*text != '\0' && used < (int)sizeof line - 1) {
    line[used++] = *text++;
  }
}

static void PutBytes(const char* text, int length) {
  static const char hex[] = "0123456789ABCDEF";
  int i;
  for (i = 0; i < length && used < (int)sizeof line - 5; ++i) {
    const unsigned char c = (unsigned char)text[i];
    if (c < 0x20 || c >= 0x7F || c == '\\') {
      line[used++] = '\\';
      line[used++] = 'x';
      line[used++] = hex[c >> 4];
      line[used++] = hex[c & 15];
    } else {
      line[used++] = (char)c;
    }
  }
}

static void PutNumber(int number) {
  char digits[12];
  int count = 0;
  unsigned int rest = number < 0 ? 0u - (unsigned int)number : (unsigned int)number;
  if (number < 0) {
    Put("-");
  }
  do {
    digits[count++] = (char)('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (count > 0) {
    line[used++] = digits[--count];
  }
}

static void End(void) {
  unsigned long written = 0;
  line[used++] = '\n';
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, (unsigned long)used, &written, 0);
  used = 0;
}

static void Number(const char* name, int number) {
  Put(name);
  Put("=");
  PutNumber(number);
  End();
}

/* "name=LENGTH:BYTES" for a text given back into `value`. */
static void Text(const char* name, int length) {
  Put(name);
  Put("=");
  PutNumber(length);
  Put(":");
  PutBytes(value, length >= 0 && length < (int)sizeof value ? length : 0);
  End();
}

static void Check(const char* what, int holds) {
  if (!holds) {
    Put("FAIL ");
    Put(what);
    End();
    exitCode = 1;
  }
}

static int notices;

static void ORVELUTIL_CALL Notice(void* context, const char* caption, const char* text) {
  int length = 0;
  Check("the notice's context", context == &notices);
  ++notices;
  Put("notice=");
  while (caption[length] != '\0') {
    ++length;
  }
  PutBytes(caption, length);
  Put("|");
  for (length = 0; text[length] != '\0'; ++length) {
  }
  PutBytes(text, length);
  End();
}

static int findings;

/* (`at`: the finding's line; `line` is the output's.) */
static void ORVELUTIL_CALL Finding(void* context, int at, int severity, int kind, const char* text,
                                   const char* written, const char* read) {
  int length;
  Check("the finding's context", context == &findings);
  ++findings;
  Put("finding=");
  PutNumber(at);
  Put("|");
  PutNumber(severity);
  Put("|");
  PutNumber(kind);
  Put("|");
  for (length = 0; text[length] != '\0'; ++length) {
  }
  PutBytes(text, length);
  Put("|");
  for (length = 0; written[length] != '\0'; ++length) {
  }
  PutBytes(written, length);
  Put("|");
  for (length = 0; read[length] != '\0'; ++length) {
  }
  PutBytes(read, length);
  End();
}

/* The entry point: no C runtime runs before it. */
void Start(void) {
  char small[3];
  int number = 12345;
  unsigned char byte = 7;
  int length;

  Number("Version", OrvelUtil_Version());
  Check("the header's version is the DLL's", OrvelUtil_Version() == ORVELUTIL_VERSION_NUMBER);
  Number("LoadSuiteSettings", OrvelUtil_LoadSuiteSettings());

  length = OrvelUtil_AktivIniFil(0, 0);
  Text("AktivIniFil", OrvelUtil_AktivIniFil(value, (int)sizeof value));
  Check("AktivIniFil: NULL and 0 give the length", length == OrvelUtil_AktivIniFil(value, (int)sizeof value));
  small[2] = '?';
  Check("AktivIniFil: 2 bytes are a cut copy", OrvelUtil_AktivIniFil(small, 2) == length &&
                                                   small[0] == value[0] && small[1] == '\0' &&
                                                   small[2] == '?');
  Check("AktivIniFil: NULL with a size", OrvelUtil_AktivIniFil(0, 2) == ORVELUTIL_ERROR_ARGUMENT);
  Text("Firma", OrvelUtil_Firma(value, (int)sizeof value));
  Number("TestModus", OrvelUtil_TestModus());
  Number("ForInst", OrvelUtil_ForInst());

  Text("ReadSetupString", OrvelUtil_ReadSetupString("Program", "Navn", "", 0, value, (int)sizeof value));
  Text("ReadSetupUpper", OrvelUtil_ReadSetupUpper("Program", "Visuell", "", 1, value, (int)sizeof value));
  Number("ReadSetupInt", OrvelUtil_ReadSetupInt("Program", "Tall", 7));
  Number("ReadSetupBool", OrvelUtil_ReadSetupBool("Program", "Sann", 0));
  Number("CheckSetupFile", OrvelUtil_CheckSetupFile(0, Finding, &findings));
  Number("findings", findings);
  Number("WriteSetupString", OrvelUtil_WriteSetupString("Program", "Ny", "msvc \xE6"));
  OrvelUtil_AktivIniFil(path, (int)sizeof path);
  Text("ReadProfileString",
       OrvelUtil_ReadProfileString(path, "Program", "Ny", "fb", value, (int)sizeof value));

  Number("TextToInt", OrvelUtil_TextToInt("$FFFFFFFF", &number));
  Number("TextToInt.value", number);
  Number("TextToInt.bad", OrvelUtil_TextToInt("12x", &number));
  Number("TextToInt.unchanged", number);
  Text("CharToVisual", OrvelUtil_CharToVisual(13, value, (int)sizeof value));
  Number("ParseVisualToken", OrvelUtil_ParseVisualToken("[$ff]", &byte));
  Number("ParseVisualToken.byte", byte);
  Text("DecodeVisual", OrvelUtil_DecodeVisual("a[0]b\0[cr]", 10, value, (int)sizeof value));

  OrvelUtil_SetNoticeCallback(Notice, &notices);
  Text("DecodeVisual.bad", OrvelUtil_DecodeVisual("x[XX]y", -1, value, (int)sizeof value));
  Number("notices", notices);
  ExitProcess(exitCode);
}
