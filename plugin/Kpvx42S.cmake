# KPVX42S.so: the voucher-draft job plug-in (build/lib/KPVX42S.so), exporting
# GetSvrController only.
if(TARGET orv_job AND COMMAND orv_add_plugin)
  orv_add_plugin(KPVX42S OUTPUT_NAME KPVX42S SOURCES ${CMAKE_CURRENT_LIST_DIR}/Kpvx42S.cpp LIBS orv_job)
  # The glyph resource library is linked at load time, as the system's plug-in
  # is: loading the plug-in needs it beside it, even where no glyph is drawn.
  if(EXISTS ${PROJECT_SOURCE_DIR}/services/dirada5/CMakeLists.txt)
    target_link_libraries(KPVX42S PRIVATE "-Wl,--push-state,--no-as-needed" DiRadA5 "-Wl,--pop-state")
    target_compile_definitions(KPVX42S PRIVATE ORV_LINKS_DIRADA5)
  endif()
  orv_install_library(KPVX42S)
endif()
# The BDE edition of the same plug-in: the same file name in its own folder
# (build/lib/bde/KPVX42S.so), built from the same sources on that edition's
# framework and job.
if(TARGET orv_job_bde AND COMMAND orv_add_plugin)
  orv_add_plugin(KPVX42S_BDE BDE OUTPUT_NAME KPVX42S SOURCES ${CMAKE_CURRENT_LIST_DIR}/Kpvx42S.cpp LIBS orv_job_bde)
  # (A Windows DLL is a run-time output: bin/bde/KPVX42S.dll.)
  set_target_properties(KPVX42S_BDE PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/bde
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bde ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/bde)
  orv_install_library(KPVX42S_BDE SUBDIR bde)
endif()
