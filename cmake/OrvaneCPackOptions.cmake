# Read by cpack for each generator: the .deb installs under /opt/orvane, the
# archive holds the tree relative to its top folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /opt/orvane)
endif()
