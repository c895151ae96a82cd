# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix threads flavour (the win32 one
# has no std::thread with GCC 12). Used by scripts/windows for the show and its dependencies.
#   SHOW_WINDOWS_PREFIX  where the dependencies built for Windows are installed (optional)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Try-compile projects read this file again; they need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHOW_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(SHOW_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${SHOW_WINDOWS_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${SHOW_WINDOWS_PREFIX})
    # The prefix's pkg-config files, not the build machine's; with --static their private
    # libraries (a static libsndfile's decoders, for one) come along.
    set(ENV{PKG_CONFIG_LIBDIR} ${SHOW_WINDOWS_PREFIX}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
    set(PKG_CONFIG_ARGN --static)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained program: the C and C++ runtimes and winpthreads linked in, so that it needs
# no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
