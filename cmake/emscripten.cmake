# WebAssembly build with Debian's Emscripten: the page in app/web, and the library and dialog tests run
# under Node as the cross-compiling emulator.
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Node 20's fetch cannot read a test program's .wasm from a local path; without it the loader reads
# the file itself.
find_program(NERLO_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${NERLO_NODE};--no-experimental-fetch" CACHE STRING
    "Runs the WebAssembly test programs" FORCE)

# Emscripten's libc++ has no std::bit_cast: supply it from the compiler builtin. C++ exceptions are
# caught as on every other platform (Emscripten only throws them by default).
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/emscripten/bit_cast.hpp -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# Header-only libraries from Debian, through folders that hold only their headers (the sysroot must
# not see /usr/include).
set(fmt_DIR ${CMAKE_CURRENT_LIST_DIR}/emscripten/fmt CACHE PATH "fmt for the WebAssembly build" FORCE)
set(FastFloat_DIR ${CMAKE_CURRENT_LIST_DIR}/emscripten/FastFloat CACHE PATH "fast_float for the WebAssembly build"
    FORCE)
