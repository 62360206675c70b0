# CLI11 (Debian's libcli11-dev) for the cross builds, header-only as it is: the same target as the package.
include(${CMAKE_CURRENT_LIST_DIR}/../header_folder.cmake)
nerlo_header_folder(CLI /usr/include/CLI)
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${nerlo_header_folder})
endif()
