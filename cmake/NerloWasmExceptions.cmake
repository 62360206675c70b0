# The project's static libraries built a second time with WebAssembly's own exception handling
# (-fwasm-exceptions) for a module that can use it: a throw and a catch are then instructions of the
# module instead of calls out to JavaScript around every call that may throw. Objects of the two kinds
# of exception handling cannot be linked together, and a module made with Asyncify (the calculator's
# page) cannot have WebAssembly exceptions, hence the copies.
#
# nerlo_wasm_exceptions_variant(TARGET VARIABLE) sets VARIABLE to the copy of the static library TARGET
# (made once, named TARGET_wasm_eh), which links the copies of the project's libraries TARGET links.
# The copies take the originals' sources, include directories, definitions, options and features.
#
# Built for speed (the table command about twice as fast as at -O3 alone): -O3; -finline-functions,
# since Emscripten takes the configuration's -Os (the web build's MinSizeRel) as a limit on inlining too
# (only functions declared inline are inlined) and a later -O3 does not lift it; -flto, so that the
# calls between the readers' and the library's files are inlined as well (the module links with -flto);
# -msimd128, so that the loops over arrays and cells are vectorised in WebAssembly's 128-bit SIMD, which
# has no fused multiply-add: each lane computes as the scalar code does, to the same bits; -mbulk-memory,
# so that a copy (a row's text into the output, above all) is one instruction instead of a call of the C
# library's byte loop. The module links with the last three too.
set(nerlo_wasm_speed_options -fwasm-exceptions -O3 -finline-functions -flto -msimd128 -mbulk-memory)
function(nerlo_wasm_exceptions_variant target result)
  set(variant ${target}_wasm_eh)
  if(NOT TARGET ${variant})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(absolute_sources)
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      list(APPEND absolute_sources ${source})
    endforeach()
    add_library(${variant} STATIC EXCLUDE_FROM_ALL ${absolute_sources})
    foreach(property IN ITEMS INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                              INTERFACE_COMPILE_DEFINITIONS COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS
                              COMPILE_FEATURES INTERFACE_COMPILE_FEATURES)
      get_target_property(value ${target} ${property})
      if(value)
        set_property(TARGET ${variant} PROPERTY ${property} "${value}")
      endif()
    endforeach()
    foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libraries ${target} ${property})
      set(mapped)
      foreach(library IN LISTS libraries)
        if(TARGET ${library})
          get_target_property(type ${library} TYPE)
          get_target_property(imported ${library} IMPORTED)
          if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
            nerlo_wasm_exceptions_variant(${library} library)
          endif()
        endif()
        if(library)
          list(APPEND mapped ${library})
        endif()
      endforeach()
      set_property(TARGET ${variant} PROPERTY ${property} "${mapped}")
    endforeach()
    target_compile_options(${variant} PRIVATE ${nerlo_wasm_speed_options})
    target_link_options(${variant} INTERFACE -fwasm-exceptions)
  endif()
  set(${result} ${variant} PARENT_SCOPE)
endfunction()
