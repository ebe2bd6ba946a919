# Included by the Windows toolchain files: the time stamp that GNU ld writes into the header of every DLL and EXE
# (and into the export table), so that two builds of the same source give the same bytes.  ld takes it from
# SOURCE_DATE_EPOCH in its environment; the link launcher puts there the value read when configuring:
# SOURCE_DATE_EPOCH when it is set, else the time of the source tree's last commit.  Without either, ld writes no
# time (0).  BRODIX1D_SOURCE_DATE_EPOCH holds the value (empty: none); the package test checks the binaries by it.
set(BRODIX1D_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(BRODIX1D_SOURCE_DATE_EPOCH STREQUAL "")
  find_program(BRODIX1D_GIT git)
  if(BRODIX1D_GIT)
    execute_process(COMMAND ${BRODIX1D_GIT} -C ${CMAKE_CURRENT_LIST_DIR}/../.. log -1 --format=%ct
                    OUTPUT_VARIABLE BRODIX1D_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(BRODIX1D_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${BRODIX1D_SOURCE_DATE_EPOCH})
  endforeach()
else()
  set(BRODIX1D_SOURCE_DATE_EPOCH "")
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " -Wl,--no-insert-timestamp")
  endforeach()
endif()
