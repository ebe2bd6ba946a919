# CPack post-build script of the .zip: rewrites it so that its bytes depend on its contents and SOURCE_DATE_EPOCH
# alone (cmake/normalize_zip.py: entries sorted by name, one time for all, fixed modes, no owner fields).  CPack
# itself writes the entries in the order the staging folder lists them and with the builder's user and group.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
find_program(BRODIX1D_PYTHON3 NAMES python3 python)
if(NOT BRODIX1D_PYTHON3)
  message(WARNING "python3 not found: the .zip keeps CPack's order of entries and its owners")
  return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    execute_process(COMMAND ${BRODIX1D_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/normalize_zip.py ${package}
                            "$ENV{SOURCE_DATE_EPOCH}"
                    RESULT_VARIABLE rc ERROR_VARIABLE errors)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not normalize ${package}: ${errors}")
    endif()
  endif()
endforeach()
