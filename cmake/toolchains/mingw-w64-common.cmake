# The part of the MinGW-w64 cross-build that both architectures share; the
# architecture's file sets CMAKE_SYSTEM_PROCESSOR, ORV_MINGW_TRIPLE and
# ORV_WINE_NAMES (the Wine programs to look for, first match wins) first.
# ORV_WIN_DEPS names the prefix scripts/build-win-deps filled for it.
set(CMAKE_C_COMPILER ${ORV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ORV_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORV_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

if(NOT ORV_WIN_DEPS AND DEFINED ENV{ORV_WIN_DEPS})
  set(ORV_WIN_DEPS $ENV{ORV_WIN_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_TRIPLE} ${ORV_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the cross prefix only.
if(ORV_WIN_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${ORV_WIN_DEPS}/lib/pkgconfig:${ORV_WIN_DEPS}/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Wine runs the programs the build and ctest start (a private prefix, set by
# the caller through WINEPREFIX).
find_program(ORV_WINE NAMES ${ORV_WINE_NAMES} PATHS /usr/lib/wine /usr/bin NO_CMAKE_FIND_ROOT_PATH)
if(ORV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORV_WINE})
endif()
