# Warnings are errors on every compiler the project builds with.
function(brodix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                                           -Werror)
endfunction()
