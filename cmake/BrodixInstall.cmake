# Installation of the module, the host header and the command-line host, with a CMake package configuration
# (find_package(brodix1d)), a pkg-config file, the Python binding and the licence.
#
#   <prefix>/<libdir>/libbrodix1d.so  (Windows: <prefix>/bin/BRODIX1D.dll)
#   <prefix>/bin/brodix
#   <prefix>/include/brodix1d.h
#   <prefix>/<libdir>/cmake/brodix1d/brodix1d-config.cmake, brodix1d-config-version.cmake
#   <prefix>/<libdir>/pkgconfig/brodix1d.pc                 (not on Windows)
#   <prefix>/<python site folder>/brodix1d/                  (where Python's site folder is known)
#   <prefix>/share/doc/brodix1d/copyright                    (Windows: <prefix>/LICENSE.txt, README.txt, brodix.txt)
#
# The CMake package is relocatable: it finds the rest of the installation from its own folder and hands out
# normalized absolute paths.  pkg-config cannot normalize a path computed from ${pcfiledir}, so brodix1d.pc is
# written when it is installed, with the absolute prefix of that installation (`cmake --install --prefix DIR`
# or the packaging prefix of a .deb); a moved installation is read with `pkg-config --define-prefix`, an
# unpacked package with PKG_CONFIG_SYSROOT_DIR.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BRODIX1D_PYTHON_DIR "" CACHE STRING
    "Folder of the Python binding, relative to the installation prefix (empty: chosen by the Python found, if any)")

# Python's folder for pure modules below the installation prefix, relative to it.  On Debian and its derivatives
# the prefix /usr gets lib/python3/dist-packages, the folder that every python3 of the system reads (Debian's own
# Python packages install there), whichever interpreter is first on PATH while building.  The system's other
# prefix, /usr/local, is read by the system's interpreter, which names its folder (on Debian
# lib/python3.X/dist-packages); any other prefix gets the folder of the Python found, by its own conventions.
function(brodix_python_dir out)
  set(${out} "" PARENT_SCOPE)
  if(BRODIX1D_PYTHON_DIR)
    set(${out} ${BRODIX1D_PYTHON_DIR} PARENT_SCOPE)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    return()  # the target's Python is not the one on this machine
  endif()
  cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}/")
  string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
  if(prefix STREQUAL "/usr" AND EXISTS /etc/debian_version)
    set(${out} lib/python3/dist-packages PARENT_SCOPE)
    return()
  endif()
  if(prefix MATCHES "^/usr(/local)?$" AND EXISTS /usr/bin/python3)
    set(python /usr/bin/python3)
  else()
    find_package(Python3 COMPONENTS Interpreter QUIET)
    if(NOT Python3_Interpreter_FOUND)
      return()
    endif()
    set(python ${Python3_EXECUTABLE})
  endif()
  set(script [=[
import os, sys, sysconfig
prefix = os.path.normpath(sys.argv[1])
schemes = sysconfig.get_scheme_names()
base = prefix
if "deb_system" in schemes and prefix == "/usr":
    scheme = "deb_system"
elif "posix_local" in schemes and prefix == "/usr/local":
    scheme, base = "posix_local", "/usr"
else:
    scheme = "nt" if os.name == "nt" else "posix_prefix"
paths = sysconfig.get_paths(scheme, vars={"base": base, "platbase": base, "installed_base": base,
                                          "installed_platbase": base})
print(os.path.relpath(paths["purelib"], prefix).replace(os.sep, "/"))
]=])
  execute_process(COMMAND ${python} -c "${script}" ${prefix}
                  OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND NOT dir MATCHES "^\\.\\.")
    set(${out} ${dir} PARENT_SCOPE)
  endif()
endfunction()

# The binding's folder, relative to the prefix (empty: not installed); the Debian package's maintainer scripts
# (BrodixPackage.cmake) clean Python's byte code there.
brodix_python_dir(BRODIX1D_PYTHON_INSTALL_DIR)

# On Windows the installation (and the .zip) also holds README.txt, the licence as LICENSE.txt and the manual
# as plain text, brodix.txt, at its top, with Windows line ends.
function(brodix_install_windows_documents)
  set(gen ${PROJECT_BINARY_DIR}/package/windows)
  find_program(BRODIX1D_GROFF groff)
  if(BRODIX1D_GROFF)
    add_custom_command(OUTPUT ${gen}/brodix.txt
                       COMMAND ${CMAKE_COMMAND} -DGROFF=${BRODIX1D_GROFF} -DIN=${PROJECT_SOURCE_DIR}/apps/brodix/brodix.1
                               -DOUT=${gen}/brodix.txt -P ${PROJECT_SOURCE_DIR}/cmake/BrodixManualText.cmake
                       DEPENDS ${PROJECT_SOURCE_DIR}/apps/brodix/brodix.1 ${PROJECT_SOURCE_DIR}/cmake/BrodixManualText.cmake
                       COMMENT "The manual of brodix as plain text")
    add_custom_target(brodix_manual_text ALL DEPENDS ${gen}/brodix.txt)
    install(FILES ${gen}/brodix.txt DESTINATION .)
  else()
    message(WARNING "groff not found: the Windows installation has no plain-text manual (install groff-base)")
  endif()
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REPLACE "\n" "\r\n" licence "${licence}")
  file(WRITE ${gen}/LICENSE.txt "${licence}")
  set(BRODIX1D_MODULE_FILE $<TARGET_FILE_NAME:brodix1d>)
  # The line ends are set by the last step: file(GENERATE) writes its own.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/README-windows.txt.in ${gen}/README.txt.in @ONLY)
  file(GENERATE OUTPUT ${gen}/README.txt INPUT ${gen}/README.txt.in NEWLINE_STYLE CRLF)
  install(FILES ${gen}/README.txt ${gen}/LICENSE.txt DESTINATION .)
endfunction()

function(brodix_install)
  if(WIN32)
    # A host never links the module, so its import library stays out of the installation.
    install(TARGETS brodix1d RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT import_library EXCLUDE_FROM_ALL)
    set(module_path ${CMAKE_INSTALL_BINDIR}/BRODIX1D.dll)
  else()
    # A loadable module is data to the loader: read-only, not executable (as Debian installs shared objects).
    install(TARGETS brodix1d LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set(module_path ${CMAKE_INSTALL_LIBDIR}/libbrodix1d.so)
  endif()
  install(TARGETS brodix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/include/brodix1d.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  if(WIN32)
    brodix_install_windows_documents()
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  endif()

  set(BRODIX1D_MODULE_INSTALL_PATH ${module_path})
  set(BRODIX1D_INCLUDE_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR})
  set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/brodix1d)
  set(gen ${PROJECT_BINARY_DIR}/package)

  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/brodix1d-config.cmake.in ${gen}/brodix1d-config.cmake
                                INSTALL_DESTINATION ${config_dir}
                                PATH_VARS BRODIX1D_INCLUDE_INSTALL_DIR BRODIX1D_MODULE_INSTALL_PATH)
  # The version file also refuses a package built for another pointer size.
  write_basic_package_version_file(${gen}/brodix1d-config-version.cmake COMPATIBILITY SameMajorVersion)
  install(FILES ${gen}/brodix1d-config.cmake ${gen}/brodix1d-config-version.cmake DESTINATION ${config_dir})

  if(NOT WIN32)
    set(BRODIX1D_PC_TEMPLATE ${PROJECT_SOURCE_DIR}/cmake/brodix1d.pc.in)
    set(BRODIX1D_PC_OUTPUT ${gen}/install/brodix1d.pc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/brodix1d-pc-install.cmake.in ${gen}/brodix1d-pc-install.cmake @ONLY)
    install(SCRIPT ${gen}/brodix1d-pc-install.cmake)
  endif()

  set(python_dir ${BRODIX1D_PYTHON_INSTALL_DIR})
  if(python_dir)
    set(package_dir ${python_dir}/brodix1d)
    file(RELATIVE_PATH module_from_package /prefix/${package_dir} /prefix/${module_path})
    file(WRITE ${gen}/python/_location.py
         "# Written by cmake --install: the module installed with this package, relative to its folder.\n"
         "MODULE_FROM_PACKAGE = \"${module_from_package}\"\n")
    file(GLOB python_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/brodix1d/*.py)
    install(FILES ${python_sources} ${gen}/python/_location.py DESTINATION ${package_dir})
    message(STATUS "Python binding installs to <prefix>/${package_dir}")
  else()
    message(STATUS "Python binding not installed (no Python site folder known; set BRODIX1D_PYTHON_DIR)")
  endif()
endfunction()

# The targets are defined in subfolders added after this file: install them once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL brodix_install)
