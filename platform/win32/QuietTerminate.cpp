// What std::terminate runs in our Windows programs and DLLs. The library's
// own handler first writes the exception's type to the standard error, which
// a windowed program or a DLL's caller may not have; with its name demangler
// and the printf it uses, that is some 50 to 70 KB of each file, loaded at
// every start and never run. The end is the same. Linked as an object into
// each program or DLL (a library member would never be picked: the library's
// own handler is found first).
#include <cstdlib>

#if defined(__GLIBCXX__)
// The handler takes the linker name of libstdc++'s default one,
// __gnu_cxx::__verbose_terminate_handler(), so that the library's is never
// linked; in C++ it keeps a name of our own, as the implementation's names
// are not ours to declare. The assembler name carries the target's prefix
// for C names ("_" on 32-bit Windows).
#define QUIET_TERMINATE_TEXT(x) #x
#define QUIET_TERMINATE_STRING(x) QUIET_TERMINATE_TEXT(x)
void QuietTerminateHandler() __asm__(
    QUIET_TERMINATE_STRING(__USER_LABEL_PREFIX__) "_ZN9__gnu_cxx27__verbose_terminate_handlerEv");

void QuietTerminateHandler() {
  std::abort();
}
#endif
