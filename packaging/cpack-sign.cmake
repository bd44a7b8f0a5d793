# CPack pre-build script: CPack has installed the components into its staging
# folder and stripped the program. When a signing key is given
# (ORVEL_SIGN_PFX, ORVEL_SIGN_PASSWORD: see packaging/sign), the program is
# signed there, before it goes into the ZIP; a copy of the final program is
# kept beside the packages for the installer.
set(_exe "${CPACK_TEMPORARY_DIRECTORY}/program/bin/INI_Fil.exe")
if(NOT EXISTS "${_exe}")
  message(FATAL_ERROR "cpack-sign: CPack staged no ${_exe}")
endif()
if(NOT "$ENV{ORVEL_SIGN_PFX}" STREQUAL "")
  execute_process(COMMAND "${CPACK_ORVEL_PACKAGING_DIR}/sign" "${_exe}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cpack-sign: signing INI_Fil.exe failed")
  endif()
else()
  message(STATUS "cpack-sign: ORVEL_SIGN_PFX is not set: INI_Fil.exe is NOT signed")
endif()
file(MAKE_DIRECTORY "${CPACK_PACKAGE_DIRECTORY}")
file(COPY_FILE "${_exe}" "${CPACK_PACKAGE_DIRECTORY}/INI_Fil.exe")
