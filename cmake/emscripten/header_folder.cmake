# Emscripten's sysroot does not search /usr/include, and must not: the host's C library headers there
# would shadow its own. Header-only libraries from Debian are reached through a folder of the build tree
# that holds only links to their header folders.
function(nerlo_header_folder name source)
  set(folder ${CMAKE_BINARY_DIR}/header-only-libraries)
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "${source} is missing: install the Debian packages with scripts/install-deps.sh")
  endif()
  if(NOT EXISTS ${folder}/${name})
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${source} ${folder}/${name} SYMBOLIC)
  endif()
  set(nerlo_header_folder ${folder} PARENT_SCOPE)
endfunction()
