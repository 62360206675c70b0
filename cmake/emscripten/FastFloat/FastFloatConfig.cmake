# fast_float (Debian's libfast-float-dev) for the WebAssembly build: the same target as the package.
include(${CMAKE_CURRENT_LIST_DIR}/../header_folder.cmake)
nerlo_header_folder(fast_float /usr/include/fast_float)
if(NOT TARGET FastFloat::fast_float)
  add_library(FastFloat::fast_float INTERFACE IMPORTED)
  set_target_properties(FastFloat::fast_float PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${nerlo_header_folder})
endif()
