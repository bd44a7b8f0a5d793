// What std::terminate runs in our Windows programs and DLLs. The library's
// own handler first writes the exception's type to the standard error, which
// a windowed program or a DLL's caller may not have; with its name demangler
// and the printf it uses, that is some 50 to 70 KB of each file, loaded at
// every start and never run. The end is the same. Linked as an object into
// each program or DLL (a library member would never be picked: the library's
// own handler is found first).
#include <cstdlib>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx
#endif
