# Cross build of the 32-bit Windows program with MinGW-w64 (i686-w64-mingw32), tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model gives the full C++ thread library; -static links its runtime into the exe.
set(nerlo_mingw_prefix i686-w64-mingw32)
set(CMAKE_C_COMPILER ${nerlo_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${nerlo_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${nerlo_mingw_prefix}-windres)
set(CMAKE_AR ${nerlo_mingw_prefix}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${nerlo_mingw_prefix}-ranlib CACHE FILEPATH "Archive indexer")

set(CMAKE_FIND_ROOT_PATH /usr/${nerlo_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The header-only libraries from Debian (fmt, fast_float), through folders that hold only their headers,
# as in the WebAssembly build: the MinGW sysroot must not see the host's /usr/include.
set(fmt_DIR ${CMAKE_CURRENT_LIST_DIR}/emscripten/fmt CACHE PATH "fmt for the Windows build" FORCE)
set(FastFloat_DIR ${CMAKE_CURRENT_LIST_DIR}/emscripten/FastFloat CACHE PATH "fast_float for the Windows build" FORCE)
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/emscripten/CLI11 CACHE PATH "CLI11 for the Windows build (nerlo-calc.exe)" FORCE)

# No MinGW runtime DLLs beside the exe: libgcc, libstdc++ and winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the cross-built test programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The desktop program of this build is the Win32 one.
set(NERLO_BUILD_QT OFF CACHE BOOL "Build the Qt desktop program")
