# Packages of the installation with CPack: a Debian package on Linux (`cpack -G DEB`), a .zip on Windows.
#
# The package holds exactly what `cmake --install` installs (see BrodixInstall.cmake), under the prefix the build
# was configured with: configure a Debian package with -DCMAKE_INSTALL_PREFIX=/usr.
set(CPACK_PACKAGE_NAME brodix1d)
set(CPACK_PACKAGE_VENDOR "the brodix1d developers")
set(CPACK_PACKAGE_CONTACT "the brodix1d developers <dev@brodix1d.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Loadable utility module with a C host interface and the brodix command")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "brodix1d is a module that a host loads at run time and asks for services through its one export `lib`: "
       "file CRCs in eight variants, DES over a buffer, temporary names, the module's path and a diagnostic "
       "information block. The package holds the module, the C header for hosts with a CMake package and a "
       "pkg-config file, the command-line host brodix and the Python binding.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  # The package installs where the build was configured to install, with the paths compiled into brodix and
  # written into brodix1d.pc for that prefix: CPack installs under DESTDIR, not into a changed prefix.
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # libc6, libstdc++6, libgcc-s1 as dpkg-shlibdeps finds them
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3, pkg-config")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(STATUS "Debian package: installs under ${CMAKE_INSTALL_PREFIX}; configure with "
                   "-DCMAKE_INSTALL_PREFIX=/usr for a package that follows Debian's layout")
  endif()
endif()

include(CPack)
