# orv_add_plugin(TARGET [BDE] [OUTPUT_NAME name] SOURCES ... [LIBS ...] [EXPORTS ...]
#                [OPTIONS file.options.json])
#
# A batch-job plug-in: a shared library <name>.so (no "lib" prefix) that links
# the framework's controller code (Orvane::plugin_core, or with BDE the BDE
# edition's Orvane::plugin_core_bde) and exports GetSvrController and the names
# in EXPORTS only. Every other symbol, also those of the libraries it links,
# stays local: two plug-ins in one process (a job and its sub-batch) never
# share class variables or platform state, and the library can be unloaded.
#
# OPTIONS names the job's description of its named run options; it is copied
# beside the library as <name>.options.json, where batchhost reads it.
#
# The same file serves the source tree and the installed package.
# The file names of the static libraries among `libs` and those they link,
# as far as they are known yet; appended to the list named by _orv_out.
function(_orv_plugin_archives libs _orv_out)
  set(found ${${_orv_out}})
  foreach(lib IN LISTS libs)
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(type ${lib} TYPE)
    get_target_property(imported ${lib} IMPORTED)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR imported)
      continue()
    endif()
    get_target_property(name ${lib} OUTPUT_NAME)
    if(NOT name)
      set(name ${lib})
    endif()
    set(archive "${CMAKE_STATIC_LIBRARY_PREFIX}${name}${CMAKE_STATIC_LIBRARY_SUFFIX}")
    if(archive IN_LIST found)
      continue()
    endif()
    list(APPEND found ${archive})
    get_target_property(links ${lib} LINK_LIBRARIES)
    if(links)
      _orv_plugin_archives("${links}" found)
    endif()
  endforeach()
  set(${_orv_out} ${found} PARENT_SCOPE)
endfunction()

function(orv_add_plugin target)
  cmake_parse_arguments(ARG "BDE" "OUTPUT_NAME;OPTIONS" "SOURCES;LIBS;EXPORTS" ${ARGN})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${target})
  endif()
  set(core Orvane::plugin_core)
  if(ARG_BDE)
    set(core Orvane::plugin_core_bde)
  endif()
  if(WIN32)
    # Windows: a .def file names the exports; GetSvrController has the
    # standard calling convention, whose "@0" the link removes (--kill-at),
    # so it is exported by its plain name. Nothing else is exported.
    set(entry GetSvrController)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(entry GetSvrController@0)
    endif()
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    set(lines "EXPORTS\n  ${entry}\n")
    foreach(sym ${ARG_EXPORTS})
      string(APPEND lines "  ${sym}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${def} CONTENT "${lines}" @ONLY)
    add_library(${target} SHARED ${ARG_SOURCES} ${def})
    target_link_libraries(${target} PRIVATE ${core} ${ARG_LIBS})
    target_link_options(${target} PRIVATE -Wl,--kill-at)
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${ARG_OUTPUT_NAME})
    if(TARGET Dezuruvero)
      add_dependencies(${target} Dezuruvero)
    endif()
    return()
  endif()
  set(symbols "GetSvrController;")
  foreach(sym ${ARG_EXPORTS})
    string(APPEND symbols " ${sym};")
  endforeach()
  # Written only when it changes, so a new configure does not relink.
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "{\n  global: ${symbols}\n  local: *;\n};\n" @ONLY)
  add_library(${target} SHARED ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${core} ${ARG_LIBS})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  # The job's own static libraries export nothing either (see the framework's
  # --exclude-libs): names in EXPORTS belong in the plug-in's own sources.
  set(archives)
  _orv_plugin_archives("${ARG_LIBS}" archives)
  if(archives)
    list(JOIN archives ":" archiveList)
    target_link_options(${target} PRIVATE "LINKER:--exclude-libs,${archiveList}")
  endif()
  # A GNU unique symbol would keep the library loaded after its release.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  # Libraries it loads by name (QZDownLoad.so, ...) are found beside it, and
  # from a plug-in built against the installed framework also in its lib/.
  set(rpath "$ORIGIN")
  if(Orvane_PLUGIN_DIR)
    list(APPEND rpath "${Orvane_PLUGIN_DIR}")
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${ARG_OUTPUT_NAME}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${map}
    BUILD_RPATH "${rpath}" INSTALL_RPATH "$ORIGIN")
  if(ARG_OPTIONS)
    get_filename_component(options ${ARG_OPTIONS} ABSOLUTE)
    # A changed description relinks, so that the copy after the link follows it.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${options})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${options}
              $<TARGET_FILE_DIR:${target}>/${ARG_OUTPUT_NAME}.options.json
      VERBATIM)
  endif()
  # The translation library that the progress window loads lies beside the plug-in
  # (in the source tree; a plug-in built on the package finds the installed one).
  if(TARGET Dezuruvero)
    add_dependencies(${target} Dezuruvero)
  endif()
endfunction()
