# Installation of the module, the host header and the command-line host, with a CMake package configuration
# (find_package(brodix1d)) and a pkg-config file.
#
#   <prefix>/lib/libbrodix1d.so  (Windows: <prefix>/bin/BRODIX1D.dll)
#   <prefix>/bin/brodix
#   <prefix>/include/brodix1d.h
#   <prefix>/lib/cmake/brodix1d/brodix1d-config.cmake, brodix1d-config-version.cmake
#   <prefix>/lib/pkgconfig/brodix1d.pc
#
# The package is relocatable: both files find the rest of the installation relative to themselves, so
# `cmake --install build --prefix DIR` may choose any folder.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

function(brodix_install)
  install(TARGETS brodix1d
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(TARGETS brodix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/include/brodix1d.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  if(WIN32)
    set(BRODIX1D_MODULE_INSTALL_PATH ${CMAKE_INSTALL_BINDIR}/BRODIX1D.dll)
    set(BRODIX1D_PC_LIBS "")
  else()
    set(BRODIX1D_MODULE_INSTALL_PATH ${CMAKE_INSTALL_LIBDIR}/libbrodix1d.so)
    set(BRODIX1D_PC_LIBS "-ldl")
  endif()
  set(BRODIX1D_INCLUDE_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR})
  set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/brodix1d)
  set(gen ${PROJECT_BINARY_DIR}/package)

  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/brodix1d-config.cmake.in ${gen}/brodix1d-config.cmake
                                INSTALL_DESTINATION ${config_dir}
                                PATH_VARS BRODIX1D_INCLUDE_INSTALL_DIR BRODIX1D_MODULE_INSTALL_PATH)
  # The version file also refuses a package built for another pointer size.
  write_basic_package_version_file(${gen}/brodix1d-config-version.cmake COMPATIBILITY SameMajorVersion)
  install(FILES ${gen}/brodix1d-config.cmake ${gen}/brodix1d-config-version.cmake DESTINATION ${config_dir})

  file(RELATIVE_PATH BRODIX1D_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/brodix1d.pc.in ${gen}/brodix1d.pc @ONLY)
  install(FILES ${gen}/brodix1d.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# The targets are defined in subfolders added after this file: install them once the whole tree is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL brodix_install)
