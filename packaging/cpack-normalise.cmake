# CPack post-build script: the archives get the same file times and owners
# whatever the build machine's clock and user: every time is SOURCE_DATE_EPOCH
# (the last commit's time when unset). CPack 3.25 writes each file's real
# times (change time included) into its ZIPs, so strip-nondeterminism rewrites
# them afterwards.
set(_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(_epoch STREQUAL "")
  execute_process(COMMAND git -C "${CPACK_ORVEL_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc ERROR_QUIET)
  if(NOT _rc EQUAL 0)
    message(WARNING "cpack-normalise: no SOURCE_DATE_EPOCH and no git history: file times left as they are")
    return()
  endif()
endif()
find_program(_strip_nondeterminism strip-nondeterminism)
if(NOT _strip_nondeterminism)
  message(FATAL_ERROR "cpack-normalise: strip-nondeterminism is missing (tools/install-deps installs it)")
endif()
execute_process(COMMAND "${_strip_nondeterminism}" --type zip --timestamp "${_epoch}" ${CPACK_PACKAGE_FILES}
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cpack-normalise: strip-nondeterminism failed")
endif()
