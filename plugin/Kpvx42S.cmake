# KPVX42S.so: the voucher-draft job plug-in (build/lib/KPVX42S.so), exporting
# GetSvrController only.
if(TARGET orv_job AND COMMAND orv_add_plugin)
  orv_add_plugin(KPVX42S OUTPUT_NAME KPVX42S SOURCES ${CMAKE_CURRENT_LIST_DIR}/Kpvx42S.cpp LIBS orv_job)
endif()
if(TARGET KPVX42S)
  orv_install_library(KPVX42S)
endif()
