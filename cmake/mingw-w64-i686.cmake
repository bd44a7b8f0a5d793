# Cross-compiles for 32-bit Windows (x86) with Debian's mingw-w64 and runs the
# results under Wine's 32-bit half (wine32, in a WoW64 prefix).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_mingw i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
