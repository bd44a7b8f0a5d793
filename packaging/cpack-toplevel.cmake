# CPack post-build script: the SDK's and the DLL's ZIPs unpack into one folder
# named as the archive (Util-<version>-win64-sdk\, OrvelUtil-<version>-win32\),
# so that kits of both architectures and of several versions can lie side by
# side. CPack 3.25 cannot do that itself: CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY
# names the folder after the whole package (INI_Fil-<version>-win64) in every
# component's archive, the program's included, and it archives the files that
# the install listed, so moving them in a pre-build script breaks it. Here
# each such archive is rewritten with its entries under the folder
# (zip-toplevel.py), before cpack-normalise.cmake fixes the times. The
# program's ZIP stays as it is: bin\ and README.txt.
cmake_policy(VERSION 3.25)
find_program(_python NAMES python3 python REQUIRED)
foreach(_component IN LISTS CPACK_ORVEL_TOPLEVEL_COMPONENTS)
  if(NOT _component IN_LIST CPACK_COMPONENTS_ALL)
    continue()
  endif()
  string(TOUPPER "${_component}" _upper)
  set(_folder "${CPACK_ARCHIVE_${_upper}_FILE_NAME}")
  set(_archive)
  foreach(_file IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(_name "${_file}" NAME)
    if(_name STREQUAL "${_folder}.zip")
      set(_archive "${_file}")
    endif()
  endforeach()
  if(_folder STREQUAL "" OR _archive STREQUAL "")
    message(FATAL_ERROR "cpack-toplevel: CPack made no archive ${_folder}.zip for component ${_component}")
  endif()
  execute_process(COMMAND "${_python}" "${CPACK_ORVEL_PACKAGING_DIR}/zip-toplevel.py" "${_archive}" "${_folder}"
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cpack-toplevel: ${_folder}.zip could not be rewritten")
  endif()
endforeach()
