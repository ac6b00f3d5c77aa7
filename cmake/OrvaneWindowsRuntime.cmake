# Windows: what the programs and libraries need beside them at run time, put
# into the build's bin/ (where the system's DLL search finds it first, so
# Wine and a copied folder run without a search path) and installed there:
# the MinGW-w64 runtime (libstdc++, libgcc, winpthread), GNU libiconv (LGPL:
# a DLL of its own), and OpenCC's data in bin/opencc.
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
file(COPY ${orv_runtime_dlls} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
file(COPY ${orv_runtime_dlls} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bde)
install(FILES ${orv_runtime_dlls} DESTINATION ${ORV_INSTALL_BINDIR} COMPONENT Runtime)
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
