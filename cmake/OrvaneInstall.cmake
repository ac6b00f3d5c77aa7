# Install layout of the whole system, and the helpers each folder calls to
# install what it builds.
#
#   bin/                     programs (batchhost, orvane-encode-password, ...)
#   lib/                     plug-ins and outside libraries (KPVX42S.so, BrivoS.so, ...),
#   lib/<edition>/           an edition's plug-in of the same file name (lib/bde/KPVX42S.so),
#                            the framework's static libraries,
#   lib/cmake/Orvane/        the CMake package (find_package(Orvane CONFIG)),
#   lib/pkgconfig/           orvane.pc, orvane-bde.pc
#   include/orvane/          the framework's public headers, by source folder (the block
#                            "restructure:begin" below says where they come from)
#   share/orvane/            the company schema, the plug-in version script
#   share/doc/orvane/        README, docs, the example job
#
# bin/ and lib/ stay side by side, because the host finds the plug-ins of its
# demo in ../lib and the libraries find each other through $ORIGIN run paths;
# so lib/ is "lib" whatever GNUInstallDirs would choose.
set(ORV_INSTALL_BINDIR bin)
set(ORV_INSTALL_LIBDIR lib)
set(ORV_INSTALL_DATADIR share/orvane)
set(ORV_INSTALL_DOCDIR share/doc/orvane)
set(ORV_INSTALL_CMAKEDIR ${ORV_INSTALL_LIBDIR}/cmake/Orvane)
set(ORV_INSTALL_PKGCONFIGDIR ${ORV_INSTALL_LIBDIR}/pkgconfig)

# The run path from a library folder below lib/ back to lib/: "$ORIGIN" for
# lib/ itself, "$ORIGIN;$ORIGIN/.." for lib/bde/, and so on.
function(_orv_origin_rpath subdir out)
  set(rpath "$ORIGIN")
  if(subdir)
    set(up "$ORIGIN")
    string(REPLACE "/" ";" parts "${subdir}")
    foreach(part IN LISTS parts)
      string(APPEND up "/..")
    endforeach()
    list(APPEND rpath "${up}")
  endif()
  set(${out} "${rpath}" PARENT_SCOPE)
endfunction()

# orv_install_program(TARGET): a program into bin/; it finds the libraries of
# lib/ through its run path.
# The build tree has the installed layout, so a target is built with its
# install run path: nothing to rewrite when installing, and no padding of the
# build run path (CMake pads it with empty entries, which mean the current folder).
function(orv_install_program target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../${ORV_INSTALL_LIBDIR}"
    BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${target} RUNTIME DESTINATION ${ORV_INSTALL_BINDIR} COMPONENT Runtime)
endfunction()

# orv_install_library(TARGET [SUBDIR dir]): a plug-in or an outside library
# (a shared library loaded by file name or linked at load time) into lib/ or
# lib/<dir>/. Its run path names lib/ (and its own folder), in the build tree
# as after installing, so that libraries side by side find each other.
function(orv_install_library target)
  cmake_parse_arguments(ARG "" "SUBDIR" "" ${ARGN})
  _orv_origin_rpath("${ARG_SUBDIR}" rpath)
  set(dest ${ORV_INSTALL_LIBDIR})
  if(ARG_SUBDIR)
    string(APPEND dest "/${ARG_SUBDIR}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${target} LIBRARY DESTINATION ${dest} COMPONENT Runtime)
endfunction()

# ---- The framework as a package ---------------------------------------------------

# The targets a plug-in links: the controller libraries and everything they
# link in turn. Found by walking the link libraries, so a library added to
# the framework later is exported with it.
set(ORV_FRAMEWORK_ROOTS orv_plugin_core orv_plugin_core_bde)

# Appends to the caller's list variable named by _orv_targets_var the built targets that
# `target` links, each once, every target after those it links (reversed,
# that is a valid link order); collects the imported ones in the list named by _orv_imported_var.
function(_orv_collect_links target _orv_targets_var _orv_imported_var)
  set(found ${${_orv_targets_var}})
  set(outside ${${_orv_imported_var}})
  get_property(visiting GLOBAL PROPERTY _ORV_VISITING)
  set_property(GLOBAL APPEND PROPERTY _ORV_VISITING ${target})
  get_target_property(own ${target} LINK_LIBRARIES)
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(item IN LISTS own iface)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT item)
      continue()
    endif()
    # An imported target found in another folder is not visible here; its
    # name still says which package it comes from.
    if(NOT TARGET ${item})
      if(item MATCHES "::" AND NOT item IN_LIST outside)
        list(APPEND outside ${item})
      endif()
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(isImported ${item} IMPORTED)
    get_property(visiting GLOBAL PROPERTY _ORV_VISITING)
    if(isImported)
      if(NOT item IN_LIST outside)
        list(APPEND outside ${item})
      endif()
    elseif(NOT item IN_LIST found AND NOT item IN_LIST visiting)
      _orv_collect_links(${item} found outside)
      list(APPEND found ${item})
    endif()
  endforeach()
  set(${_orv_targets_var} ${found} PARENT_SCOPE)
  set(${_orv_imported_var} ${outside} PARENT_SCOPE)
endfunction()

# A framework target's include folders: the source root in the build tree,
# include/orvane in the package.
function(_orv_exported_include_dirs target)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(out)
  foreach(dir IN LISTS dirs)
    if(NOT dir)
      continue()
    endif()
    if(dir MATCHES "^\\$<")
      list(APPEND out "${dir}")
    else()
      list(APPEND out "$<BUILD_INTERFACE:${dir}>")
    endif()
  endforeach()
  list(APPEND out "$<INSTALL_INTERFACE:${ORV_INSTALL_INCLUDEDIR}>")
  list(REMOVE_DUPLICATES out)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${out}")
endfunction()

# ---- The installed headers -------------------------------------------------------
# The block is written by the restructure tool (/work/tools/restructure); run
# it again instead of editing here.
# restructure:begin
# Public headers live in include/orvane/<folder>/ and are included as
# "orvane/<folder>/X.h", in the tree as in the package; a folder's internal
# headers stay beside its sources and are not installed.
# ORV_INSTALL_INCLUDEDIR: the include folder of the package.
set(ORV_INSTALL_INCLUDEDIR include)
# What the package installs, below include/.
set(ORV_PUBLIC_HEADERS
  orvane/config/OrvaneINI.h
  orvane/config/StrFuncs.h
  orvane/db/BDE.h
  orvane/db/QzADO.h
  orvane/db/StatementCache.h
  orvane/diagnostics/ErrorReport.h
  orvane/diagnostics/QZDownLoadNewFileU.h
  orvane/diagnostics/UpdateFolder.h
  orvane/framework/BaseBatchSD.h
  orvane/framework/RunEvents.h
  orvane/platform/Automation.h
  orvane/platform/AutomationServers.h
  orvane/platform/CallingConvention.h
  orvane/platform/Console.h
  orvane/platform/Descriptors.h
  orvane/platform/Edition.h
  orvane/platform/Environment.h
  orvane/platform/Files.h
  orvane/platform/Guid.h
  orvane/platform/HostEvents.h
  orvane/platform/HostFolder.h
  orvane/platform/Library.h
  orvane/platform/MessageBox.h
  orvane/platform/OleDate.h
  orvane/platform/Paths.h
  orvane/platform/PluginInterface.h
  orvane/platform/PluginLoader.h
  orvane/platform/ProfileFile.h
  orvane/platform/Registry.h
  orvane/platform/RegistryFile.h
  orvane/platform/StringList.h
  orvane/platform/TempFile.h
  orvane/platform/Text.h
  orvane/platform/UserName.h
  orvane/platform/Variant.h
  orvane/plugin/DLLBTSvrCtrller.h
  orvane/plugin/DLLBaseSvrCtrller.h
  orvane/ui/Application.h
  orvane/ui/CodeConverter.h
  orvane/ui/ComCtrls.h
  orvane/ui/Font.h
  orvane/ui/Glyphs.h
  orvane/ui/LangMessage.h
  orvane/ui/LanguageController.h
  orvane/ui/QZForm.h
  orvane/ui/RunStatus.h
  orvane/ui/StatusForm.h
  orvane/ui/StatusFormHeadless.h
  orvane/ui/StatusTexts.h
  orvane/ui/StdCtrls.h
  orvane/ui/TerminalProgress.h
  orvane/ui/TranslatorU.h
  orvane/ui/UiTypes.h
)
# A header in include/ that the list misses (a merge, a new header) fails the
# configure instead of staying out of the package.
file(GLOB_RECURSE _orv_present CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/include
  ${PROJECT_SOURCE_DIR}/include/*)
foreach(header IN LISTS _orv_present)
  if(NOT header IN_LIST ORV_PUBLIC_HEADERS)
    message(FATAL_ERROR "include/${header} is missing from the install list: run the restructure tool")
  endif()
endforeach()
# The listed headers, each under include/ at its include path; called once
# per exported target, installs the list once.
function(_orv_install_headers target)
  get_property(done GLOBAL PROPERTY _ORV_HEADERS_INSTALLED)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY _ORV_HEADERS_INSTALLED ON)
  foreach(header IN LISTS ORV_PUBLIC_HEADERS)
    get_filename_component(dir ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/include/${header} DESTINATION ${ORV_INSTALL_INCLUDEDIR}/${dir}
      COMPONENT Development)
  endforeach()
endfunction()
# restructure:end
# Each build installs its own progress window, the Qt one or the window-less
# one (both declare TfrmStatus); the build without Qt none of the widgets.
if(ORV_WITH_QT)
  list(REMOVE_ITEM ORV_PUBLIC_HEADERS orvane/ui/StatusFormHeadless.h)
else()
  foreach(unit Application CodeConverter ComCtrls Font Glyphs LanguageController PropertyPath QZForm QtMessageBox
      StatusForm StdCtrls UiTypes)
    list(REMOVE_ITEM ORV_PUBLIC_HEADERS orvane/ui/${unit}.h)
  endforeach()
endif()

# find_dependency() lines for the package file, and pkg-config module names,
# for the imported targets the framework links.
function(_orv_outside_dependencies imported findLines pcModules)
  set(lines)
  set(modules)
  set(qtComponents)
  foreach(item IN LISTS imported)
    if(item MATCHES "^PkgConfig::(.+)$")
      set(prefix ${CMAKE_MATCH_1})
      set(module ${${prefix}_MODULE_NAME})
      if(NOT module)
        message(FATAL_ERROR "${item}: no pkg-config module recorded for ${prefix}")
      endif()
      list(APPEND lines "_orv_find_pkgconfig(${prefix} ${module})")
      list(APPEND modules ${module})
    elseif(item STREQUAL "Threads::Threads")
      list(APPEND lines "find_dependency(Threads)")
    elseif(item MATCHES "^Qt6::(.+)$")
      list(APPEND qtComponents ${CMAKE_MATCH_1})
      list(APPEND modules Qt6${CMAKE_MATCH_1})
    elseif(item MATCHES "^([^:]+)::")
      list(APPEND lines "find_dependency(${CMAKE_MATCH_1})")
    else()
      message(FATAL_ERROR "${item}: the package cannot say how to find this library")
    endif()
  endforeach()
  if(qtComponents)
    list(JOIN qtComponents " " qtList)
    list(APPEND lines "find_dependency(Qt6 COMPONENTS ${qtList})")
  endif()
  list(REMOVE_DUPLICATES lines)
  list(REMOVE_DUPLICATES modules)
  list(JOIN lines "\n" text)
  set(${findLines} "${text}" PARENT_SCOPE)
  list(JOIN modules " " modulesText)
  set(${pcModules} "${modulesText}" PARENT_SCOPE)
endfunction()

# The file name of a static library target ("liborv_db.a").
function(_orv_archive_name target out)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(${out} "${CMAKE_STATIC_LIBRARY_PREFIX}${name}${CMAKE_STATIC_LIBRARY_SUFFIX}" PARENT_SCOPE)
endfunction()

# One pkg-config file per edition: its controller library first, then every
# framework library in link order, the outside libraries through Requires.
# `sanitize` (of the caller) holds the sanitizer flags of a sanitizer build.
function(_orv_write_pc name description root definitions exported modules)
  set(libs "-Wl,--undefined=GetSvrController")
  set(ordered)
  set(ignored)
  set_property(GLOBAL PROPERTY _ORV_VISITING "")
  _orv_collect_links(${root} ordered ignored)
  list(REVERSE ordered)
  foreach(target ${root} ${ordered})
    if(target IN_LIST exported)
      get_target_property(outName ${target} OUTPUT_NAME)
      if(NOT outName)
        set(outName ${target})
      endif()
      string(APPEND libs " -l${outName}")
    endif()
  endforeach()
  set(ORV_PC_NAME "${name}")
  set(ORV_PC_DESCRIPTION "${description}")
  if(CMAKE_DL_LIBS)
    string(APPEND libs " -l${CMAKE_DL_LIBS}")
  endif()
  string(APPEND libs " -Wl,--exclude-libs,${archiveList}")
  set(ORV_PC_LIBS "${libs} -pthread${sanitize}")
  set(ORV_PC_CFLAGS "${definitions}")
  set(ORV_PC_REQUIRES "${modules}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/orvane.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc DESTINATION ${ORV_INSTALL_PKGCONFIGDIR}
    COMPONENT Development)
endfunction()

# orv_install_framework(): exports the framework's libraries (Orvane::<name>
# for orv_<name>), installs their headers, the package files, the pkg-config
# files, the schema and the docs. Called once, after every folder is added.
function(orv_install_framework)
  set(exported)
  set(imported)
  foreach(root IN LISTS ORV_FRAMEWORK_ROOTS)
    set_property(GLOBAL PROPERTY _ORV_VISITING "")
    _orv_collect_links(${root} exported imported)
    list(APPEND exported ${root})
  endforeach()
  list(REMOVE_DUPLICATES exported)

  foreach(target IN LISTS exported)
    string(REGEX REPLACE "^orv_" "" exportName ${target})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${exportName})
    _orv_exported_include_dirs(${target})
    _orv_install_headers(${target})
    if(NOT TARGET Orvane::${exportName})
      add_library(Orvane::${exportName} ALIAS ${target})
    endif()
  endforeach()
  # A plug-in exports nothing of the framework's archives. The version script
  # makes their symbols local already, but GNU ld keeps a symbol that a linked
  # shared library also defines (Qt: std::shared_ptr type information) as a
  # LOCAL entry of the dynamic symbol table; taken out of automatic export it
  # does not get there at all. The controller libraries hold GetSvrController.
  set(archives)
  foreach(target IN LISTS exported)
    if(NOT target IN_LIST ORV_FRAMEWORK_ROOTS)
      _orv_archive_name(${target} archive)
      list(APPEND archives ${archive})
    endif()
  endforeach()
  list(JOIN archives ":" archiveList)
  foreach(root IN LISTS ORV_FRAMEWORK_ROOTS)
    target_link_options(${root} INTERFACE "LINKER:--exclude-libs,${archiveList}")
  endforeach()
  # What the framework's code needs of its users travels with the package.
  target_compile_features(orv_platform PUBLIC cxx_std_20)
  if(ORV_SANITIZE)
    target_compile_options(orv_platform INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(orv_platform INTERFACE -fsanitize=address,undefined)
  endif()
  install(TARGETS ${exported} EXPORT OrvaneTargets
    ARCHIVE DESTINATION ${ORV_INSTALL_LIBDIR} COMPONENT Development
    INCLUDES DESTINATION ${ORV_INSTALL_INCLUDEDIR})
  install(EXPORT OrvaneTargets NAMESPACE Orvane:: DESTINATION ${ORV_INSTALL_CMAKEDIR} COMPONENT Development)

  _orv_outside_dependencies("${imported}" ORV_FIND_DEPENDENCIES ORV_PC_MODULES)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvaneConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cmake/OrvaneConfig.cmake
    INSTALL_DESTINATION ${ORV_INSTALL_CMAKEDIR}
    PATH_VARS ORV_INSTALL_BINDIR ORV_INSTALL_LIBDIR ORV_INSTALL_DATADIR)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/OrvaneConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES
      ${PROJECT_BINARY_DIR}/cmake/OrvaneConfig.cmake
      ${PROJECT_BINARY_DIR}/cmake/OrvaneConfigVersion.cmake
      ${PROJECT_SOURCE_DIR}/cmake/OrvanePlugin.cmake
    DESTINATION ${ORV_INSTALL_CMAKEDIR} COMPONENT Development)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/plugin.map DESTINATION ${ORV_INSTALL_DATADIR} COMPONENT Development)

  set(sanitize "")
  if(ORV_SANITIZE)
    set(sanitize " -fsanitize=address,undefined -fno-omit-frame-pointer")
  endif()
  # The data module's layout differs between the Qt and the headless build:
  # a job compiles with the build's choice.
  if(ORV_WITH_QT)
    string(PREPEND sanitize " -DORV_WITH_QT=1")
  else()
    string(PREPEND sanitize " -DORV_WITH_QT=0")
  endif()
  _orv_write_pc(orvane "Batch framework for job plug-ins" orv_plugin_core "-std=c++20${sanitize}"
    "${exported}" "${ORV_PC_MODULES}")
  _orv_write_pc(orvane-bde "Batch framework for job plug-ins, BDE edition" orv_plugin_core_bde
    "-std=c++20 -DORV_EDITION_BDE${sanitize}" "${exported}" "${ORV_PC_MODULES}")

  install(FILES ${PROJECT_SOURCE_DIR}/schema/company.sql DESTINATION ${ORV_INSTALL_DATADIR}/schema
    COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${ORV_INSTALL_DOCDIR} COMPONENT Runtime)
  # batchhost's commands, options, exit codes and report, beside the operator's guide that points to it.
  install(FILES ${PROJECT_SOURCE_DIR}/host/README.md DESTINATION ${ORV_INSTALL_DOCDIR} RENAME batchhost.md
    COMPONENT Runtime)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${ORV_INSTALL_DOCDIR} COMPONENT Runtime
    FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
  # The example jobs' sources, ready to build against the installed package.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${ORV_INSTALL_DOCDIR}/examples
    COMPONENT Development PATTERN "build*" EXCLUDE)
endfunction()
