# The part of the mingw-w64 toolchain files that both architectures share:
# Debian's mingw-w64 compilers with the posix thread model (which GoogleTest
# and std::mutex need), their target root, and Wine to run the results.
# The including file sets CMAKE_SYSTEM_PROCESSOR and _mingw (the target triple).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# Target packages live under the compiler's own root and under any root the
# caller adds with -DCMAKE_FIND_ROOT_PATH (an installed Util, for instance).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through our Wine wrapper, which keeps a private prefix
# under the build folder (see tools/wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run")
