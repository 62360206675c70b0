# The libFuzzer targets' build: clang only, with the address and undefined-behaviour sanitizers; any
# finding ends the run, so that a fuzzing session fails on it. scripts/fuzz.sh builds the fuzz preset's
# targets (CMakePresets.json) and runs each.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "NERLO_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
endif()

set(nerlo_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# The code a fuzzer drives, instrumented for coverage and the sanitizers.
function(nerlo_fuzzed_library name)
  target_compile_options(${name} PRIVATE ${nerlo_fuzz_sanitizers} -fsanitize=fuzzer-no-link)
endfunction()

# A fuzz target NAME from NAME.cpp over the given libraries.
function(nerlo_add_fuzzer name)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_compile_options(${name} PRIVATE ${nerlo_fuzz_sanitizers} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE ${nerlo_fuzz_sanitizers} -fsanitize=fuzzer)
endfunction()
