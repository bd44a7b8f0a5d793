// What std::terminate runs in the DLL. No exception leaves a function of the
// C interface, so it never runs; the library's own handler would bring in a
// name demangler and a printf, some 50 KB of the DLL, for a message to a
// standard error that the calling program may not have. The end is the same.
#include <cstdlib>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx
#endif
