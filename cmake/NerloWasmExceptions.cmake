# The project's static libraries built a second time with WebAssembly's own exception handling
# (-fwasm-exceptions) for a module that can use it: a throw and a catch are then instructions of the
# module instead of calls out to JavaScript around every call that may throw, and the code is built for
# speed (-O3). Objects of the two kinds of exception handling cannot be linked together, and a module
# made with Asyncify (the calculator's page) cannot have WebAssembly exceptions, hence the copies.
#
# nerlo_wasm_exceptions_variant(TARGET VARIABLE) sets VARIABLE to the copy of the static library TARGET
# (made once, named TARGET_wasm_eh), which links the copies of the project's libraries TARGET links.
# The copies take the originals' sources, include directories, definitions, options and features.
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
    target_compile_options(${variant} PRIVATE -fwasm-exceptions -O3)
    target_link_options(${variant} INTERFACE -fwasm-exceptions)
  endif()
  set(${result} ${variant} PARENT_SCOPE)
endfunction()
