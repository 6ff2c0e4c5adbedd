# Cross-compiling for Windows x86-64 with Debian's MinGW-w64, POSIX threads
# flavour (std::thread and std::mutex work). Used by scripts/build-windows for
# Qt and for the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TALVIR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TALVIR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVIR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER  ${TALVIR_MINGW}-windres)
set(CMAKE_AR           /usr/bin/${TALVIR_MINGW}-ar)
set(CMAKE_RANLIB       /usr/bin/${TALVIR_MINGW}-ranlib)
set(CMAKE_FIND_ROOT_PATH /usr/${TALVIR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
