# `cmake --install` gives the suite's programs the Util library:
#   find_package(Util) ... target_link_libraries(prog PRIVATE Util::Util)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS Util Platform EXPORT UtilTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES config/Util.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/config)
install(DIRECTORY platform/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform
  FILES_MATCHING PATTERN "*.h" PATTERN "win32" EXCLUDE)
install(EXPORT UtilTargets NAMESPACE Util:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Util)

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/UtilConfig.cmake.in
  "@PACKAGE_INIT@\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/UtilTargets.cmake\")\n")
configure_package_config_file(${CMAKE_CURRENT_BINARY_DIR}/UtilConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/UtilConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Util)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/UtilConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/UtilConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/UtilConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Util)
