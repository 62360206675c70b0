# fmt (Debian's libfmt-dev) for the WebAssembly build, header-only: the same targets as the package.
include(${CMAKE_CURRENT_LIST_DIR}/../header_folder.cmake)
nerlo_header_folder(fmt /usr/include/fmt)
set(nerlo_fmt_definitions FMT_HEADER_ONLY=1)
if(EMSCRIPTEN)
  # No std::locale in the page: it would weigh more than everything else in it. Only a format with the
  # L option reads the locale, and none of ours has one.
  list(APPEND nerlo_fmt_definitions FMT_STATIC_THOUSANDS_SEPARATOR=0)
endif()
foreach(target fmt::fmt fmt::fmt-header-only)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES ${nerlo_header_folder}
      INTERFACE_COMPILE_DEFINITIONS "${nerlo_fmt_definitions}")
  endif()
endforeach()
