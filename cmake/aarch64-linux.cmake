# Cross build of the library and its tests for 64-bit ARM Linux (aarch64), tests run under qemu-user:
# the last-bit and array tests on a machine whose compiler would otherwise contract into FMA.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(nerlo_aarch64_prefix aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${nerlo_aarch64_prefix}-gcc)
set(CMAKE_CXX_COMPILER ${nerlo_aarch64_prefix}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${nerlo_aarch64_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the cross-built test programs through qemu with the aarch64 C and C++ libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${nerlo_aarch64_prefix})

# Only the library is built for this machine (`make test-aarch64` builds seawater_tests alone).
set(NERLO_BUILD_QT OFF CACHE BOOL "Build the Qt desktop program")
set(NERLO_BUILD_PYTHON OFF CACHE BOOL "Build the Python package nerlo (pybind11)")

# The header-only libraries from Debian (fmt, fast_float) through folders that hold only their headers,
# as in the Windows build, so that the aarch64 sysroot never sees the host's /usr/include.
set(fmt_DIR ${CMAKE_CURRENT_LIST_DIR}/emscripten/fmt CACHE PATH "fmt for the aarch64 build" FORCE)
set(FastFloat_DIR ${CMAKE_CURRENT_LIST_DIR}/emscripten/FastFloat CACHE PATH "fast_float for the aarch64 build" FORCE)
