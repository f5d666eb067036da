# Cross-compiles for 32-bit Windows with Debian's mingw-w64: the program
# that also starts on 32-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TINTWICK_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
