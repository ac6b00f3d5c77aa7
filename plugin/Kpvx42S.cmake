# KPVX42S.so: the voucher-draft job plug-in (build/lib/KPVX42S.so), exporting
# GetSvrController only, and beside it KPVX42S.options.json: the job's named
# run options as batchhost reads them (host/JobOptions.h), per edition.

# orv_plugin_options(DIR TEMPLATE EDITION_TITLE VOUCHER_DATE_HELP): the
# description configured for one edition into the plug-in's folder DIR
# (again whenever the template changes).
function(orv_plugin_options dir template title voucherDateHelp)
  set(ORV_EDITION_TITLE "${title}")
  set(ORV_VOUCHER_DATE_HELP "${voucherDateHelp}")
  configure_file(${template} ${dir}/KPVX42S.options.json @ONLY)
endfunction()

orv_add_plugin(KPVX42S OUTPUT_NAME KPVX42S SOURCES ${CMAKE_CURRENT_LIST_DIR}/Kpvx42S.cpp LIBS orv_job)
# The glyph resource library is linked at load time, as the system's plug-in
# is: loading the plug-in needs it beside it, even where no glyph is drawn.
target_link_libraries(KPVX42S PRIVATE "-Wl,--push-state,--no-as-needed" DiRadA5 "-Wl,--pop-state")
target_compile_definitions(KPVX42S PRIVATE ORV_LINKS_DIRADA5)
orv_install_library(KPVX42S)
orv_plugin_options(${CMAKE_LIBRARY_OUTPUT_DIRECTORY} ${PROJECT_SOURCE_DIR}/job/KPVX42S.options.json.in
  "current edition"
  "\"current edition: the date of every voucher with --date-source run;\",")
install(FILES ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/KPVX42S.options.json DESTINATION ${ORV_INSTALL_LIBDIR}
  COMPONENT Runtime)
# The BDE edition of the same plug-in: the same file name in its own folder
# (build/lib/bde/KPVX42S.so), built from the same sources on that edition's
# framework and job.
orv_add_plugin(KPVX42S_BDE BDE OUTPUT_NAME KPVX42S SOURCES ${CMAKE_CURRENT_LIST_DIR}/Kpvx42S.cpp LIBS orv_job_bde)
# (A Windows DLL is a run-time output: bin/bde/KPVX42S.dll.)
set_target_properties(KPVX42S_BDE PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/bde
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bde ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/bde)
orv_install_library(KPVX42S_BDE SUBDIR bde)
orv_plugin_options(${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/bde ${PROJECT_SOURCE_DIR}/job/KPVX42S.options.json.in
  "BDE edition"
  "\"BDE edition: the date of every voucher with --date-source run, and\", \"with --date-source receipt the date of the vouchers that gather\", \"receipts (category MB004 other than 1);\",")
install(FILES ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/bde/KPVX42S.options.json DESTINATION ${ORV_INSTALL_LIBDIR}/bde
  COMPONENT Runtime)
