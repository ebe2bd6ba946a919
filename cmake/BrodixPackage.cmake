# Packages of the installation with CPack: a Debian package on Linux (`cpack -G DEB`), a .zip on Windows.
#
# The package holds exactly what `cmake --install` installs (see BrodixInstall.cmake), under the prefix the build
# was configured with: configure a Debian package with -DCMAKE_INSTALL_PREFIX=/usr.
set(CPACK_PACKAGE_NAME brodix1d)
set(CPACK_PACKAGE_VENDOR "the brodix1d developers")
set(CPACK_PACKAGE_CONTACT "the brodix1d developers <dev@brodix1d.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Loadable utility module with a C host interface and the brodix command")

# Paragraphs wrapped to lines of at most `width` characters, separated by an empty line.
function(brodix_wrap out width)
  set(text "")
  foreach(paragraph IN LISTS ARGN)
    string(REPLACE " " ";" words "${paragraph}")
    set(line "")
    foreach(word IN LISTS words)
      string(LENGTH "${line} ${word}" length)
      if(line STREQUAL "")
        set(line "${word}")
      elseif(length GREATER width)
        string(APPEND text "${line}\n")
        set(line "${word}")
      else()
        string(APPEND line " ${word}")
      endif()
    endforeach()
    string(APPEND text "${line}\n\n")
  endforeach()
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The long description, wrapped as Debian's control files want it: CPack puts a space in front of each line
# (79 characters + 1) and a " ." line between the paragraphs.
brodix_wrap(CPACK_PACKAGE_DESCRIPTION 79
  "brodix1d is a module that a host loads at run time and asks for services through its one export `lib`: file CRCs in eight variants, DES over a buffer, temporary names, the module's path and a diagnostic information block."
  "The package holds the module, the C header for hosts with a CMake package and a pkg-config file, the command-line host brodix with its manual page, and the Python binding.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Reproducible packages: every entry gets the time SOURCE_DATE_EPOCH, or the last commit's time when it is not set
# (BrodixCPackProject.cmake); the .zip's entries are also sorted and stripped of their owners.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/BrodixCPackProject.cmake)
set(CPACK_BRODIX1D_SOURCE_DIR ${PROJECT_SOURCE_DIR})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  list(APPEND CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/BrodixZipNormalize.cmake)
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
  # Python writes byte code (__pycache__) beside the binding when it is imported as root.  As Debian's own Python
  # packages do, postinst compiles the binding where py3compile is at hand and prerm removes the byte code of
  # every interpreter, so that removing the package removes the binding's folder.
  if(BRODIX1D_PYTHON_INSTALL_DIR)
    set(BRODIX1D_PYTHON_PACKAGE_PATH ${CMAKE_INSTALL_PREFIX}/${BRODIX1D_PYTHON_INSTALL_DIR}/brodix1d)
    set(scripts ${PROJECT_BINARY_DIR}/package/debian)
    foreach(script postinst prerm)
      configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/${script}.in ${scripts}/${script} @ONLY
                     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                      WORLD_EXECUTE)
      list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${scripts}/${script})
    endforeach()
  endif()
  # Manual pages are compressed in a Debian package (gzip -9n: reproducible), after the installation into the
  # package's staging folder.
  list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/BrodixDebManPages.cmake)
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(STATUS "Debian package: installs under ${CMAKE_INSTALL_PREFIX}; configure with "
                   "-DCMAKE_INSTALL_PREFIX=/usr for a package that follows Debian's layout")
  endif()
endif()

include(CPack)
