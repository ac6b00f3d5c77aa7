# Packages of the whole system (programs, plug-ins, outside libraries, schema,
# docs, the framework's headers, libraries and package files):
#   cpack -G DEB   orvane_<version>_<arch>.deb, installed under /opt/orvane
#   cpack -G TGZ   orvane-<version>-Linux.tar.gz, the same tree under one folder
# Both keep bin/ beside lib/, so the programs find the plug-ins and the
# libraries find each other wherever the tree is unpacked.
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "QZR")
set(CPACK_PACKAGE_CONTACT "QZR batch team <batch@qzr.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Batch host, the KPVX42S voucher-draft plug-in and the batch framework")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvane)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/OrvaneCPackOptions.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Building plug-ins on the installed framework needs the outside libraries' headers.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
  "cmake, pkg-config, g++, libsqlite3-dev, unixodbc-dev, libxml2-dev, libopencc-dev, libsodium-dev, qt6-base-dev")
# The ODBC drivers and the character tables the plug-in uses at run time; the fonts its windows draw with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc, tdsodbc, libopencc-data, fonts-noto-cjk")

include(CPack)
