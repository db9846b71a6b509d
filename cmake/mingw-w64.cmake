# SPDX-License-Identifier: MIT
# Cross-building the Windows console program on Debian with MinGW-w64 (the
# package g++-mingw-w64-x86-64-posix, whose threads are POSIX threads):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# When Wine is installed, the test binary is run through it (test discovery
# at build time and ctest); .ci/windows shows the whole way.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUARVEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUARVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUARVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUARVEL_MINGW_TRIPLET}-windres)

# Headers and libraries come from the cross tree only; packages (such as a
# GoogleTest built for MinGW) may also be named with <Package>_DIR.
set(CMAKE_FIND_ROOT_PATH /usr/${QUARVEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QUARVEL_WINE wine)
  if(QUARVEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARVEL_WINE})
  endif()
endif()
