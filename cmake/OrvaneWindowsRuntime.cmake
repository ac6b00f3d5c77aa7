# Windows: what the programs and libraries need beside them at run time, put
# into the build's bin/ (where the system's DLL search finds it first, so
# Wine and a copied folder run without a search path) and installed there:
# the MinGW-w64 runtime (libstdc++, libgcc, winpthread), GNU libiconv (LGPL:
# a DLL of its own), OpenCC's data in bin/opencc, and with Qt its DLLs and
# platform plug-ins in bin/platforms (Qt looks there, in the program's folder).
# orv_copy_windows_runtime(DIR) puts the same DLLs into another folder of the
# build (a test program that must not find the libraries of bin/).
if(NOT WIN32)
  return()
endif()
set(orv_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    # winpthread lives with the target's libraries, not the compiler's.
    find_file(path_${dll} ${dll} PATHS /usr/${ORV_MINGW_TRIPLE}/lib /usr/${ORV_MINGW_TRIPLE}/bin NO_DEFAULT_PATH)
    set(path ${path_${dll}})
  endif()
  if(path AND EXISTS "${path}")
    list(APPEND orv_runtime_dlls ${path})
  endif()
endforeach()
if(ORV_WIN_DEPS AND EXISTS ${ORV_WIN_DEPS}/bin/libiconv-2.dll)
  list(APPEND orv_runtime_dlls ${ORV_WIN_DEPS}/bin/libiconv-2.dll)
endif()
set(orv_qt_dlls)
set(orv_qt_platform_plugins)
if(ORV_WITH_QT)
  # Qt6::Test for the test programs only: not installed.
  foreach(module Core Gui Widgets)
    get_target_property(path Qt6::${module} IMPORTED_LOCATION_RELEASE)
    list(APPEND orv_qt_dlls ${path})
  endforeach()
  if(ORV_BUILD_TESTS)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    get_target_property(orv_qt_test_dll Qt6::Test IMPORTED_LOCATION_RELEASE)
  endif()
  # The desktop and the window-less platform (a server without a desktop).
  foreach(plugin QWindowsIntegrationPlugin QOffscreenIntegrationPlugin)
    get_target_property(path Qt6::${plugin} IMPORTED_LOCATION_RELEASE)
    list(APPEND orv_qt_platform_plugins ${path})
  endforeach()
endif()

function(orv_copy_windows_runtime dir)
  file(COPY ${orv_runtime_dlls} ${orv_qt_dlls} ${orv_qt_test_dll} DESTINATION ${dir})
  if(orv_qt_platform_plugins)
    file(COPY ${orv_qt_platform_plugins} DESTINATION ${dir}/platforms)
  endif()
endfunction()

orv_copy_windows_runtime(${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
orv_copy_windows_runtime(${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bde)
install(FILES ${orv_runtime_dlls} ${orv_qt_dlls} DESTINATION ${ORV_INSTALL_BINDIR} COMPONENT Runtime)
if(orv_qt_platform_plugins)
  install(FILES ${orv_qt_platform_plugins} DESTINATION ${ORV_INSTALL_BINDIR}/platforms COMPONENT Runtime)
endif()
if(ORV_WIN_DEPS AND EXISTS ${ORV_WIN_DEPS}/share/opencc)
  file(GLOB orv_opencc_data ${ORV_WIN_DEPS}/share/opencc/*.json ${ORV_WIN_DEPS}/share/opencc/*.ocd2)
  file(COPY ${orv_opencc_data} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/opencc)
  file(COPY ${orv_opencc_data} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bde/opencc)
  install(FILES ${orv_opencc_data} DESTINATION ${ORV_INSTALL_BINDIR}/opencc COMPONENT Runtime)
endif()
if(ORV_WIN_DEPS AND EXISTS ${ORV_WIN_DEPS}/share/licenses)
  install(DIRECTORY ${ORV_WIN_DEPS}/share/licenses/ DESTINATION ${ORV_INSTALL_DOCDIR}/licenses
    COMPONENT Runtime)
endif()
