# CPack project file (CPACK_PROJECT_CONFIG_FILE), read by cpack for every generator: the packages are
# reproducible.  CPack writes SOURCE_DATE_EPOCH as the time of every entry (and of the members of a .deb); when
# the variable is not set, it is set here to the time of the source tree's last commit, so that two packagings of
# the same build give the same bytes.  Without a git history the entries keep their files' times.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT BRODIX1D_CPACK_EPOCH_DONE)
  set(BRODIX1D_CPACK_EPOCH_DONE TRUE)
  find_program(BRODIX1D_GIT git)
  if(BRODIX1D_GIT)
    execute_process(COMMAND ${BRODIX1D_GIT} -C ${CPACK_BRODIX1D_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND epoch MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    endif()
  endif()
endif()
