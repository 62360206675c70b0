# fmt (Debian's libfmt-dev) for the WebAssembly build, header-only: the same targets as the package.
include(${CMAKE_CURRENT_LIST_DIR}/../header_folder.cmake)
nerlo_header_folder(fmt /usr/include/fmt)
foreach(target fmt::fmt fmt::fmt-header-only)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES ${nerlo_header_folder}
      INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
  endif()
endforeach()
