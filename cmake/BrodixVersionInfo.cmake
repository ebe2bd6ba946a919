# Version information in the Windows binaries: a VERSIONINFO resource, compiled by the toolchain's resource
# compiler (windres with mingw-w64), in BRODIX1D.dll and brodix.exe.  File and product version come from the
# project version, the copyright line from LICENSE, so Explorer's Details tab and installers see the release.
if(NOT WIN32)
  return()
endif()
enable_language(RC)

function(brodix_version_info target description file_type)
  set(rc_target ${target})
  set(rc_description "${description}")
  set(rc_file_type ${file_type})
  set(rc_internal_name ${target})
  set(rc_company "the brodix1d developers")
  set(tweak ${PROJECT_VERSION_TWEAK})
  if("${tweak}" STREQUAL "")
    set(tweak 0)
  endif()
  set(rc_version_commas "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${tweak}")
  set(rc_version_dots "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${tweak}")
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE rc_copyright REGEX "^Copyright " LIMIT_COUNT 1)
  set(out ${PROJECT_BINARY_DIR}/version_info/${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/brodix1d-version.rc.in ${out}.rc.in @ONLY)
  file(GENERATE OUTPUT ${out}.rc INPUT ${out}.rc.in)  # the original file name from the target
  # A library of its own, so that the target's compiler options (warnings, definitions) stay away from windres.
  add_library(${target}_version_info OBJECT ${out}.rc)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_version_info>)
endfunction()

function(brodix_add_version_info)
  brodix_version_info(brodix1d "brodix1d utility module" VFT_DLL)
  brodix_version_info(brodix "brodix command-line host of the brodix1d module" VFT_APP)
endfunction()

# The targets are defined in subfolders added after this file.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL brodix_add_version_info)
