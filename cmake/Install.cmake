# `cmake --install` installs two components:
#   program      bin/INI_Fil.exe and README.txt, for the people who use the tool
#   development  the Util library, its headers and CMake package files, for the
#                suite's programs: find_package(Util) ...
#                target_link_libraries(prog PRIVATE Util::Util)
# No --component installs both.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(TARGET INI_Fil)
  install(TARGETS INI_Fil RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION . COMPONENT program)
endif()

install(TARGETS Util Platform EXPORT UtilTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES config/Util.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/config COMPONENT development)
install(DIRECTORY platform/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform COMPONENT development
  FILES_MATCHING PATTERN "*.h" PATTERN "win32" EXCLUDE)
install(EXPORT UtilTargets NAMESPACE Util:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Util
  COMPONENT development)

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/UtilConfig.cmake.in
  "@PACKAGE_INIT@\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/UtilTargets.cmake\")\n")
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/UtilConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/UtilConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Util)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/UtilConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/UtilConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/UtilConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Util COMPONENT development)

# What a program must be built with to link the library: the SDK's note.
if(MINGW)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -v ERROR_VARIABLE _compiler_info OUTPUT_QUIET)
  string(REGEX MATCH "Thread model: ([a-z0-9]+)" _ "${_compiler_info}")
  set(UTIL_THREAD_MODEL "${CMAKE_MATCH_1}")
  string(REGEX MATCH "^[0-9]+" UTIL_COMPILER_MAJOR "${CMAKE_CXX_COMPILER_VERSION}")
  get_filename_component(UTIL_COMPILER_NAME ${CMAKE_CXX_COMPILER} NAME)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/Util-SDK.txt.in ${CMAKE_CURRENT_BINARY_DIR}/Util-SDK.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Util-SDK.txt DESTINATION . COMPONENT development)
endif()
