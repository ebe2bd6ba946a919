# Installs the build into a fresh prefix, builds a small host against the installed package (with the CMake
# package and with pkg-config) and runs it and the installed brodix.
#   -DBUILD_DIR=... -DWORK_DIR=... -DHOST_SOURCE=... -DCMAKE_GENERATOR=... -P install_test.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "expected /${pattern}/ in:\n${text}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(f include/brodix1d.h bin/brodix lib/libbrodix1d.so lib/cmake/brodix1d/brodix1d-config.cmake
          lib/cmake/brodix1d/brodix1d-config-version.cmake lib/pkgconfig/brodix1d.pc)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# A host built with find_package(brodix1d).
run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK_DIR}/host -G ${CMAKE_GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host)
run(${WORK_DIR}/host/host)
expect("${out}" "^info_words 1 5 1 3 1 4 0, err_enable 1\n$")

# The same host built with the flags of pkg-config, loading the module that pkg-config names.
find_program(PKG_CONFIG pkg-config)
find_program(CC NAMES cc gcc)
if(PKG_CONFIG AND CC)
  set(env ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig)
  run(${env} ${PKG_CONFIG} --cflags brodix1d)
  string(STRIP "${out}" cflags)
  run(${env} ${PKG_CONFIG} --libs brodix1d)
  string(STRIP "${out}" libs)
  run(${env} ${PKG_CONFIG} --variable=module brodix1d)
  string(STRIP "${out}" module)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  run(${CC} ${cflags} ${HOST_SOURCE}/main.c -o ${WORK_DIR}/host_pc ${libs})
  run(${WORK_DIR}/host_pc ${module})
  expect("${out}" "^info_words 1 5 1 3 1 4 0")
else()
  message(STATUS "pkg-config or cc not found: the pkg-config host is not built")
endif()

# The installed brodix finds the installed module in the library folder.
run(${prefix}/bin/brodix path)
file(REAL_PATH ${prefix}/lib/libbrodix1d.so module_real)
expect("${out}" "^${module_real}\n$")
file(REMOVE_RECURSE ${WORK_DIR})
