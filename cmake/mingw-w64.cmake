# Cross-building for 64-bit Windows with Debian's MinGW-w64 GCC (POSIX threads: std::thread and
# the coroutines' library need them) against the SDK that scripts/windows-sdk makes. Programs
# built here run under Wine (scripts/lib/wine-run), which CTest uses as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The SDK's folder reaches the checks CMake compiles on its own too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELVO_WINDOWS_SDK)
if(NOT ZELVO_WINDOWS_SDK)
    message(FATAL_ERROR "Set ZELVO_WINDOWS_SDK to the folder scripts/windows-sdk printed")
endif()
file(GLOB _zelvo_sdk_parts LIST_DIRECTORIES true "${ZELVO_WINDOWS_SDK}/parts/*")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${_zelvo_sdk_parts})
set(CMAKE_PREFIX_PATH ${_zelvo_sdk_parts})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's code generators (moc, rcc) are the host's own Qt of the same version, Debian's.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run")

find_program(ZELVO_CCACHE ccache)
if(ZELVO_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${ZELVO_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ZELVO_CCACHE})
endif()
