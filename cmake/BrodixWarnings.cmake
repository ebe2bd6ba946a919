# The project's warnings on every target it builds; errors only where the developers ask for them
# (BRODIX1D_WERROR, on in the presets and the test command), so a plain build never fails on a new compiler's
# new warning.
function(brodix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(BRODIX1D_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
