# Checks an installation as its users meet it: builds the README's C host against it through the CMake package
# and through pkg-config and runs it, runs the installed brodix, and loads the installed module from the
# installed Python binding.  Prints "-- ok: CHECK" for each check that passes; stops at the first that fails.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DHOST_SOURCE=... [-DCMAKE_GENERATOR=...] -P install_test.cmake
#       installs the build into WORK_DIR/prefix first (`cmake --install`);
#   cmake -DROOT=... -DPREFIX=/usr -DWORK_DIR=... -DHOST_SOURCE=... -P install_test.cmake
#       checks an unpacked package: ROOT is the scratch root (`dpkg -x`), PREFIX its installation prefix.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect what text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: expected /${pattern}/ in:\n${text}")
  endif()
endfunction()

# pick(OUT REGEX): the installed files that match REGEX.
function(pick out regex)
  set(hits ${found})
  list(FILTER hits INCLUDE REGEX "${regex}")
  set(${out} ${hits} PARENT_SCOPE)
endfunction()

function(ok what)
  message(STATUS "ok: ${what}")
endfunction()

# A path as a user sees it: absolute, normalized (no "//", no "." or ".." parts), no trailing "/".
function(expect_clean what path)
  cmake_path(NORMAL_PATH path OUTPUT_VARIABLE normal)
  if(NOT IS_ABSOLUTE "${path}" OR NOT path STREQUAL normal OR path MATCHES "//|/\\.\\.?(/|$)|./$")
    message(FATAL_ERROR "${what} is not a normalized absolute path: ${path}")
  endif()
endfunction()

if(NOT CMAKE_GENERATOR)
  set(CMAKE_GENERATOR "Unix Makefiles")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
if(ROOT)
  set(prefix ${ROOT}${PREFIX})
  set(pc_env PKG_CONFIG_SYSROOT_DIR=${ROOT})
else()
  set(prefix ${WORK_DIR}/prefix)
  set(pc_env)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()
cmake_path(NORMAL_PATH prefix)

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
foreach(pattern "^include/brodix1d\\.h$" "^bin/brodix$" "^lib/(.*/)?libbrodix1d\\.so$"
                "^lib/(.*/)?cmake/brodix1d/brodix1d-config\\.cmake$"
                "^lib/(.*/)?cmake/brodix1d/brodix1d-config-version\\.cmake$" "^lib/(.*/)?pkgconfig/brodix1d\\.pc$"
                "^share/doc/brodix1d/copyright$" "/brodix1d/__init__\\.py$" "/brodix1d/_location\\.py$")
  pick(hits "${pattern}")
  if(NOT hits)
    message(FATAL_ERROR "not installed: ${pattern}\ninstalled: ${found}")
  endif()
endforeach()
ok("every file is installed")
pick(pc_file "/pkgconfig/brodix1d\\.pc$")
cmake_path(GET pc_file PARENT_PATH pc_dir)
pick(module_file "libbrodix1d\\.so$")
set(module_file ${prefix}/${module_file})
pick(python_file "/brodix1d/_location\\.py$")
cmake_path(GET python_file PARENT_PATH python_dir)
cmake_path(GET python_dir PARENT_PATH python_dir)

# A host built with find_package(brodix1d): the package gives the module's normalized absolute path.
file(WRITE ${WORK_DIR}/digits.txt "123456789")
run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK_DIR}/host -G ${CMAKE_GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=Release)
set(configure_out "${out}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host)
set(out "${configure_out}")
string(REGEX MATCH "brodix1d_MODULE=([^\n]*)" _ "${out}")
expect_clean("brodix1d_MODULE" "${CMAKE_MATCH_1}")
expect("brodix1d_MODULE" "${CMAKE_MATCH_1}" "^${module_file}$")
string(REGEX MATCH "brodix1d_INCLUDE_DIR=([^\n]*)" _ "${out}")
expect_clean("brodix1d_INCLUDE_DIR" "${CMAKE_MATCH_1}")
expect("brodix1d_INCLUDE_DIR" "${CMAKE_MATCH_1}" "^${prefix}/include$")
ok("the CMake package gives clean paths")
run(${WORK_DIR}/host/host ${WORK_DIR}/digits.txt)
expect("CMake-built host" "${out}" "^31C3\n$")
execute_process(COMMAND ${WORK_DIR}/host/host ${WORK_DIR}/missing.txt RESULT_VARIABLE rc ERROR_VARIABLE err)
expect("CMake-built host on a missing file" "${rc}:${err}" "^1:error A0004:0125 point 1\n$")
ok("the host built with find_package runs")

# The same host built with pkg-config's flags, -Wall -Wextra -Wpedantic clean, loading pkg-config's module.
find_program(PKG_CONFIG pkg-config)
find_program(CC NAMES cc gcc)
if(NOT PKG_CONFIG OR NOT CC)
  if(ROOT)
    message(FATAL_ERROR "pkg-config and a C compiler are needed")
  endif()
  message(STATUS "pkg-config or cc not found: the pkg-config host is not built")
  set(PKG_CONFIG "")
endif()
if(PKG_CONFIG)
  set(env ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${pc_dir} PKG_CONFIG_LIBDIR=${prefix}/${pc_dir} ${pc_env})
  foreach(query cflags libs variable=module variable=includedir variable=prefix)
    run(${env} ${PKG_CONFIG} --${query} brodix1d)
    string(REPLACE "variable=" "" key ${query})
    string(STRIP "${out}" pc_${key})
  endforeach()
  foreach(var module includedir)
    expect_clean("pkg-config ${var}" "${pc_${var}}")
  endforeach()
  expect("pkg-config module" "${pc_module}" "^${module_file}$")
  expect("pkg-config includedir" "${pc_includedir}" "^${prefix}/include$")
  expect("pkg-config cflags" "${pc_cflags}" "^-I${prefix}/include$")
  ok("pkg-config gives clean paths")
  separate_arguments(cflags UNIX_COMMAND "${pc_cflags}")
  separate_arguments(libs UNIX_COMMAND "${pc_libs}")
  run(${CC} -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror ${cflags} "-DMODULE_FILE=\"${pc_module}\""
      ${HOST_SOURCE}/main.c -o ${WORK_DIR}/host_pc ${libs})
  run(${WORK_DIR}/host_pc ${WORK_DIR}/digits.txt)
  expect("pkg-config-built host" "${out}" "^31C3\n$")
  ok("the host built with pkg-config runs")
endif()

# The installed brodix finds the installed module in the library folder.
run(${prefix}/bin/brodix path)
file(REAL_PATH ${module_file} module_real)
expect("brodix path" "${out}" "^${module_real}\n$")
run(${prefix}/bin/brodix crc ${WORK_DIR}/digits.txt)
expect("brodix crc" "${out}" "^31C3 ")
ok("the installed brodix finds the installed module")

# The installed Python binding loads the module installed beside it.
find_program(PYTHON NAMES python3 python)
if(PYTHON)
  file(WRITE ${WORK_DIR}/check.py "import sys\nimport brodix1d\nm = brodix1d.Module()\n"
                                   "print(m.module_path())\nprint('%04X' % m.file_crc(sys.argv[1]))\n")
  run(${CMAKE_COMMAND} -E env --unset=BRODIX1D_MODULE --unset=LD_LIBRARY_PATH PYTHONPATH=${prefix}/${python_dir}
      ${PYTHON} ${WORK_DIR}/check.py ${WORK_DIR}/digits.txt)
  expect("Python binding" "${out}" "^${module_real}\n31C3\n$")
  ok("the installed Python binding finds the installed module")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
