/*
 * Loads OrvelUtil.dll as Delphi, VB and .NET programs do: LoadLibrary, then
 * GetProcAddress for each exported name, and calls through function pointers
 * typed after the header (ORVELUTIL_CALL: __stdcall on x86). It links no
 * import library of the DLL.
 *
 * On x86 every function is also called many times through a stub that
 * measures the stack: a function that does not remove its arguments as
 * __stdcall does (or removes too many) leaves the stack pointer moved, which
 * the stub reports for that function at the first call.
 *
 * Prints one "name=result" line for each check (test_abi_clients.py checks
 * them) and "FAIL ..." for a broken rule; the exit code is then 1.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "OrvelUtil.h"

static int failed;

static void Fail(const char* what, const char* detail) {
  printf("FAIL %s: %s\n", what, detail);
  failed = 1;
}

/* The functions as the header types them. */
typedef int(ORVELUTIL_CALL* VoidToInt)(void);
typedef int(ORVELUTIL_CALL* Text)(char*, int);
typedef int(ORVELUTIL_CALL* ProfileRead)(const char*, const char*, const char*, const char*, char*, int);
typedef int(ORVELUTIL_CALL* SetupRead)(const char*, const char*, const char*, int, char*, int);
typedef int(ORVELUTIL_CALL* SetupValue)(const char*, const char*, int);
typedef int(ORVELUTIL_CALL* SetupWrite)(const char*, const char*, const char*);
typedef int(ORVELUTIL_CALL* TextToIntFunction)(const char*, int*);
typedef int(ORVELUTIL_CALL* CharToVisualFunction)(int, char*, int);
typedef int(ORVELUTIL_CALL* ParseFunction)(const char*, unsigned char*);
typedef int(ORVELUTIL_CALL* DecodeFunction)(const char*, int, char*, int);
typedef void(ORVELUTIL_CALL* SetCallbackFunction)(OrvelUtil_NoticeCallback, void*);
typedef int(ORVELUTIL_CALL* CheckFunction)(const char*, OrvelUtil_FindingCallback, void*);

static char value[ORVELUTIL_VALUE_SIZE];
static char path[ORVELUTIL_VALUE_SIZE];
static int number;
static unsigned char byte;
static int notices;
static int findings;

static void ORVELUTIL_CALL Notice(void* context, const char* caption, const char* text) {
  ++*(int*)context;
  (void)caption;
  (void)text;
}

static void ORVELUTIL_CALL Finding(void* context, int line, int severity, int kind, const char* text,
                                   const char* written, const char* read) {
  ++*(int*)context;
  (void)line, (void)severity, (void)kind, (void)text, (void)written, (void)read;
}

/* Every exported function: its name, the number of 32-bit words its
 * arguments take (the @n of OrvelUtil.def, divided by 4) and those
 * arguments, valid ones, for the stack check. */
struct Export {
  const char* name;
  int words;
  DWORD arguments[6];
  FARPROC address;
};

static struct Export exports[] = {
    {"OrvelUtil_Version", 0, {0}, NULL},
    {"OrvelUtil_LoadSuiteSettings", 0, {0}, NULL},
    {"OrvelUtil_AktivIniFil", 2, {0}, NULL},
    {"OrvelUtil_ToolsIniFil", 2, {0}, NULL},
    {"OrvelUtil_ExeKatalog", 2, {0}, NULL},
    {"OrvelUtil_DataKatalog", 2, {0}, NULL},
    {"OrvelUtil_SysExt", 2, {0}, NULL},
    {"OrvelUtil_Firma", 2, {0}, NULL},
    {"OrvelUtil_TestModus", 0, {0}, NULL},
    {"OrvelUtil_ForInst", 0, {0}, NULL},
    {"OrvelUtil_ReadProfileString", 6, {0}, NULL},
    {"OrvelUtil_ReadSetupString", 6, {0}, NULL},
    {"OrvelUtil_ReadSetupUpper", 6, {0}, NULL},
    {"OrvelUtil_ReadSetupBool", 3, {0}, NULL},
    {"OrvelUtil_ReadSetupInt", 3, {0}, NULL},
    {"OrvelUtil_WriteSetupString", 3, {0}, NULL},
    {"OrvelUtil_TextToInt", 2, {0}, NULL},
    {"OrvelUtil_CharToVisual", 3, {0}, NULL},
    {"OrvelUtil_ParseVisualToken", 2, {0}, NULL},
    {"OrvelUtil_DecodeVisual", 4, {0}, NULL},
    {"OrvelUtil_SetNoticeCallback", 2, {0}, NULL},
    {"OrvelUtil_SetProgramPath", 1, {0}, NULL},
    {"OrvelUtil_CheckSetupFile", 3, {0}, NULL},
};
#define EXPORTS ((int)(sizeof exports / sizeof exports[0]))

static FARPROC Find(const char* name) {
  int i;
  for (i = 0; i < EXPORTS; ++i) {
    if (strcmp(exports[i].name, name) == 0) {
      return exports[i].address;
    }
  }
  return NULL;
}

/* Valid arguments for each function, as 32-bit words (x86 only). */
static void SetArguments(void) {
  static const char* const strings[] = {"Program", "Navn", "fb", "12x", "[$ff]", "a[CR]b", "Ny", "dynamisk"};
  int i;
  for (i = 0; i < EXPORTS; ++i) {
    DWORD* a = exports[i].arguments;
    const char* name = exports[i].name + strlen("OrvelUtil_");
    if (exports[i].words == 2 && strcmp(name, "TextToInt") != 0 && strcmp(name, "ParseVisualToken") != 0 &&
        strcmp(name, "SetNoticeCallback") != 0) {
      a[0] = (DWORD)(UINT_PTR)value; /* a setting's text */
      a[1] = sizeof value;
    } else if (strcmp(name, "ReadProfileString") == 0) {
      a[0] = (DWORD)(UINT_PTR)path;
      a[1] = (DWORD)(UINT_PTR)strings[0];
      a[2] = (DWORD)(UINT_PTR)strings[1];
      a[3] = (DWORD)(UINT_PTR)strings[2];
      a[4] = (DWORD)(UINT_PTR)value;
      a[5] = sizeof value;
    } else if (strcmp(name, "ReadSetupString") == 0 || strcmp(name, "ReadSetupUpper") == 0) {
      a[0] = (DWORD)(UINT_PTR)strings[0];
      a[1] = (DWORD)(UINT_PTR)strings[1];
      a[2] = (DWORD)(UINT_PTR)strings[2];
      a[3] = 0;
      a[4] = (DWORD)(UINT_PTR)value;
      a[5] = sizeof value;
    } else if (strcmp(name, "ReadSetupBool") == 0 || strcmp(name, "ReadSetupInt") == 0) {
      a[0] = (DWORD)(UINT_PTR)strings[0];
      a[1] = (DWORD)(UINT_PTR)strings[1];
      a[2] = 1;
    } else if (strcmp(name, "WriteSetupString") == 0) {
      a[0] = (DWORD)(UINT_PTR)strings[0];
      a[1] = (DWORD)(UINT_PTR)strings[6];
      a[2] = (DWORD)(UINT_PTR)strings[7];
    } else if (strcmp(name, "TextToInt") == 0) {
      a[0] = (DWORD)(UINT_PTR)strings[3];
      a[1] = (DWORD)(UINT_PTR)&number;
    } else if (strcmp(name, "CharToVisual") == 0) {
      a[0] = 13;
      a[1] = (DWORD)(UINT_PTR)value;
      a[2] = sizeof value;
    } else if (strcmp(name, "ParseVisualToken") == 0) {
      a[0] = (DWORD)(UINT_PTR)strings[4];
      a[1] = (DWORD)(UINT_PTR)&byte;
    } else if (strcmp(name, "DecodeVisual") == 0) {
      a[0] = (DWORD)(UINT_PTR)strings[5];
      a[1] = (DWORD)-1;
      a[2] = (DWORD)(UINT_PTR)value;
      a[3] = sizeof value;
    } else if (strcmp(name, "SetNoticeCallback") == 0) {
      a[0] = (DWORD)(UINT_PTR)Notice;
      a[1] = (DWORD)(UINT_PTR)&notices;
    } else if (strcmp(name, "SetProgramPath") == 0) {
      a[0] = (DWORD)(UINT_PTR)path; /* after the start-up: changes nothing */
    } else if (strcmp(name, "CheckSetupFile") == 0) {
      a[0] = (DWORD)(UINT_PTR)path; /* the callback runs inside the measured call */
      a[1] = (DWORD)(UINT_PTR)Finding;
      a[2] = (DWORD)(UINT_PTR)&findings;
    }
  }
}

#if defined(__i386__)
/* Pushes `count` arguments (the last first), calls `function` and gives the
 * bytes by which the stack pointer differs afterwards from before the
 * pushes: 0 for a __stdcall function. */
static int StackLeftOver(FARPROC function, const DWORD* arguments, int count) {
  int left;
  int eax;
  __asm__ volatile(
      "movl %%esp, %%esi\n\t"
      "1:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jz 2f\n\t"
      "pushl -4(%%edx,%%ecx,4)\n\t"
      "decl %%ecx\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "call *%%ebx\n\t"
      "movl %%esi, %%edi\n\t"
      "subl %%esp, %%edi\n\t"
      "movl %%esi, %%esp\n\t"
      : "=D"(left), "=a"(eax), "+c"(count), "+d"(arguments)
      : "b"(function)
      : "esi", "memory", "cc");
  (void)eax;
  return left;
}
#endif

int main(void) {
  HMODULE dll = LoadLibraryA("OrvelUtil.dll");
  char detail[64];
  int i;
  int round;
  int missing = 0;
  if (dll == NULL) {
    Fail("LoadLibrary", "OrvelUtil.dll");
    return 1;
  }
  for (i = 0; i < EXPORTS; ++i) {
    exports[i].address = GetProcAddress(dll, exports[i].name);
    if (exports[i].address == NULL) {
      Fail("GetProcAddress", exports[i].name);
      ++missing;
    }
  }
  /* The names are plain: no decorated name of __stdcall is exported. */
  if (GetProcAddress(dll, "OrvelUtil_Version@0") != NULL ||
      GetProcAddress(dll, "_OrvelUtil_Version@0") != NULL ||
      GetProcAddress(dll, "_OrvelUtil_Version") != NULL) {
    Fail("GetProcAddress", "a decorated name");
  }
  printf("exports=%d\n", EXPORTS - missing);
  if (missing != 0) {
    return 1;
  }

  {
    VoidToInt version = (VoidToInt)(void (*)(void))Find("OrvelUtil_Version");
    Text aktiv = (Text)(void (*)(void))Find("OrvelUtil_AktivIniFil");
    SetupRead read = (SetupRead)(void (*)(void))Find("OrvelUtil_ReadSetupString");
    SetupValue readInt = (SetupValue)(void (*)(void))Find("OrvelUtil_ReadSetupInt");
    SetupWrite write = (SetupWrite)(void (*)(void))Find("OrvelUtil_WriteSetupString");
    ProfileRead profile = (ProfileRead)(void (*)(void))Find("OrvelUtil_ReadProfileString");
    TextToIntFunction textToInt = (TextToIntFunction)(void (*)(void))Find("OrvelUtil_TextToInt");
    DecodeFunction decode = (DecodeFunction)(void (*)(void))Find("OrvelUtil_DecodeVisual");
    SetCallbackFunction setCallback =
        (SetCallbackFunction)(void (*)(void))Find("OrvelUtil_SetNoticeCallback");
    CheckFunction check = (CheckFunction)(void (*)(void))Find("OrvelUtil_CheckSetupFile");
    int sum = 0;
    int length;
    printf("Version=%d\n", version());
    length = aktiv(path, (int)sizeof path);
    printf("AktivIniFil=%s\n", path);
    if (aktiv(NULL, 0) != length || aktiv(value, 2) != length || value[1] != '\0') {
      Fail("AktivIniFil", "the length alone or a cut copy");
    }
    /* Many calls in a row through the pointers: a convention that does not
     * match moves the stack at every call. */
    for (round = 0; round < 200; ++round) {
      sum += readInt("Program", "Tall", 7) + textToInt("$10", &number) + version() / 1000000;
    }
    printf("sum=%d\n", sum);
    read("Program", "Navn", "", 0, value, (int)sizeof value);
    printf("ReadSetupString=%s\n", value);
    printf("WriteSetupString=%d\n", write("Program", "Ny", "dynamisk"));
    profile(path, "Program", "Ny", "fb", value, (int)sizeof value);
    printf("ReadProfileString=%s\n", value);
    setCallback(Notice, &notices);
    length = decode("a[XX]b", -1, value, (int)sizeof value);
    printf("DecodeVisual=%d:%.*s notices=%d\n", length, length, value, notices);
    length = check(path, Finding, &findings);
    printf("CheckSetupFile=%d findings=%d\n", length, findings);
  }

#if defined(__i386__)
  /* The stub itself: a __cdecl function (the C runtime's abs) leaves its one
   * argument on the stack, a __stdcall one (KERNEL32's Sleep) none. */
  {
    const DWORD argument = 0;
    const int cdeclLeft = StackLeftOver(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "abs"), &argument, 1);
    const int stdcallLeft =
        StackLeftOver(GetProcAddress(GetModuleHandleA("kernel32.dll"), "Sleep"), &argument, 1);
    if (cdeclLeft != 4 || stdcallLeft != 0) {
      sprintf(detail, "abs left %d bytes, Sleep %d", cdeclLeft, stdcallLeft);
      Fail("the stack stub", detail);
    }
  }
  SetArguments();
  for (i = 0; i < EXPORTS; ++i) {
    for (round = 0; round < 100; ++round) {
      const int left = StackLeftOver(exports[i].address, exports[i].arguments, exports[i].words);
      if (left != 0) {
        sprintf(detail, "%d bytes left on the stack after call %d", left, round + 1);
        Fail(exports[i].name, detail);
        break;
      }
    }
  }
  printf("stack=checked\n");
#else
  (void)SetArguments;
  (void)detail;
#endif
  return failed;
}
