# GoogleTest: the installed package where there is one (the distribution's
# libgtest-dev natively, MSYS2's on Windows); when cross-compiling, the
# distribution's source package, built with our own compiler.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(_gtest_src /usr/src/googletest)
  if(NOT EXISTS ${_gtest_src}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest not found: install libgtest-dev (native) or googletest (sources for cross builds)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${_gtest_src} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest 1.11 and later define the GTest:: aliases themselves.
  foreach(_lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${_lib})
      add_library(GTest::${_lib} ALIAS ${_lib})
    endif()
  endforeach()
endif()
include(GoogleTest)
