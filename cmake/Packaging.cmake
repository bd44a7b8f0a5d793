# CPack makes the two ZIP archives of a release from the install components:
#   INI_Fil-<version>-win64.zip      component program (stripped, signed when
#                                    a signing key is given)
#   Util-<version>-win64-sdk.zip     component development
# tools/release runs it (and builds the installer); `cpack` in a Windows build
# folder does the same for the ZIPs alone. See packaging/.
if(NOT WIN32)
  return()
endif()

set(CPACK_PACKAGE_NAME INI_Fil)
set(CPACK_PACKAGE_VENDOR Orvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lyng-Orvel oppsettsfil: chooses the setup file of the Lyng-Orvel suite")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_ARCHIVE_PROGRAM_FILE_NAME INI_Fil-${PROJECT_VERSION}-win64)
set(CPACK_ARCHIVE_DEVELOPMENT_FILE_NAME Util-${PROJECT_VERSION}-win64-sdk)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
# After the staging install: sign the program and keep a copy for the
# installer. After the archives: file times from SOURCE_DATE_EPOCH.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack-sign.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack-normalise.cmake)
set(CPACK_ORVEL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_ORVEL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
