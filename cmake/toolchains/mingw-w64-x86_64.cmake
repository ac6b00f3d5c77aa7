# Cross-build for Windows (x86_64) with Debian's MinGW-w64 (posix threads: std::thread
# and std::mutex need them). ORV_WIN_DEPS names the prefix scripts/build-win-deps
# filled for this architecture; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)
set(ORV_WINE_NAMES wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
