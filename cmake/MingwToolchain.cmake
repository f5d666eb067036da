# What both Windows toolchains share: Debian's mingw-w64 for the processor
# and prefix the including file sets. The POSIX thread model gives the
# standard library its std::mutex (GoogleTest needs it); everything is linked
# statically, so no DLL goes beside the programs.
set(CMAKE_SYSTEM_NAME Windows)
find_program(CMAKE_C_COMPILER NAMES ${TINTWICK_MINGW_PREFIX}-gcc-posix ${TINTWICK_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TINTWICK_MINGW_PREFIX}-g++-posix ${TINTWICK_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TINTWICK_MINGW_PREFIX}-windres REQUIRED)
find_program(TINTWICK_WIDL NAMES ${TINTWICK_MINGW_PREFIX}-widl widl)
set(CMAKE_FIND_ROOT_PATH /usr/${TINTWICK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No runtime DLLs beside the programs: libgcc and libstdc++ go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The static runtime libraries bring their debugging sections along; a
# release program ships without them (half its size).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
# Tests run under wine; scripts/test-windows gives it a private prefix. The
# wine command starts 32-bit and 64-bit programs alike.
find_program(TINTWICK_WINE NAMES wine wine64)
if(TINTWICK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TINTWICK_WINE})
endif()
