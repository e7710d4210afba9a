# Meets the component as a program outside this tree does: installs the build into a scratch
# prefix, checks the library's SONAME and that the installed headers need nothing that was
# not installed, checks that quillet/README.md's first cmake and cpp blocks are examples/,
# then builds examples/ and a consumer of the Windows names (consumer/) against the prefix with
# find_package and with pkg-config and runs them.
# cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK= -DLIBDIR= -DINCLUDEDIR= -DSONAME= -DGENERATOR=
#       -DCXX= -DCXX_FLAGS= -DREADELF= -DPKG_CONFIG= -P packagecheck.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

set(prefix "${WORK}/prefix")
set(libdir "${prefix}/${LIBDIR}")
set(include_root "${prefix}/${INCLUDEDIR}")
set(headers "${include_root}/quillet")
file(REMOVE_RECURSE "${WORK}")
run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

foreach(path "${libdir}/${SONAME}" "${libdir}/libquillet.so" "${libdir}/pkgconfig/quillet.pc"
             "${libdir}/pkgconfig/quillet-testing.pc" "${libdir}/cmake/Quillet/QuilletConfig.cmake"
             "${libdir}/cmake/Quillet/QuilletConfigVersion.cmake" "${headers}/commondialog.h"
             "${headers}/testing/dialogdriver.h")
  if(NOT EXISTS "${path}")
    fail("not installed: " "${path}")
  endif()
endforeach()

# A program loads the library by its SONAME, which names the major and minor version: before
# 1.0 a minor release may change the interface. The libraries carry no run path of their own.
foreach(library libquillet.so libquillet-testing.so)
  run("readelf" "${READELF}" -d "${libdir}/${library}")
  if(library STREQUAL "libquillet.so" AND NOT run_output MATCHES "\\(SONAME\\) +Library soname: \\[${SONAME}\\]")
    fail("libquillet.so has no SONAME ${SONAME}:\n" "${run_output}")
  endif()
  if(run_output MATCHES "\\((RPATH|RUNPATH)\\)")
    fail("${library} carries a run path:\n" "${run_output}")
  endif()
endforeach()

# The include folder holds nothing but quillet/: <quillet/...> is the one way in, and no other
# folder of a program's own collides with it.
file(GLOB top_level RELATIVE "${include_root}" "${include_root}/*")
if(NOT top_level STREQUAL "quillet")
  fail("the installed include folder holds more than quillet/: " "${top_level}")
endif()

# Every header the installed headers include must be installed too: the component's own as
# <quillet/...>, none by a quoted name.
file(GLOB_RECURSE installed_headers "${headers}/*.h")
foreach(header ${installed_headers})
  file(STRINGS "${header}" quoted REGEX "^#include \"")
  if(quoted)
    fail("${header} includes by a quoted name: " "${quoted}")
  endif()
  file(STRINGS "${header}" includes REGEX "^#include <quillet/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include <([^>]+)>.*" "\\1" included "${line}")
    if(NOT EXISTS "${include_root}/${included}")
      fail("${header} includes ${included}, which is not installed")
    endif()
  endforeach()
endforeach()

# first_block(<variable> <language> <text>): the first fenced block of that language.
function(first_block VARIABLE LANGUAGE TEXT)
  set(fence "```${LANGUAGE}\n")
  string(FIND "${TEXT}" "${fence}" start)
  if(start EQUAL -1)
    fail("quillet/README.md has no ${LANGUAGE} block")
  endif()
  string(LENGTH "${fence}" fence_length)
  math(EXPR start "${start} + ${fence_length}")
  string(SUBSTRING "${TEXT}" ${start} -1 rest)
  string(FIND "${rest}" "\n```" end)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${VARIABLE} "${block}" PARENT_SCOPE)
endfunction()

file(READ "${SOURCE_DIR}/quillet/README.md" readme)
foreach(pair "cmake;CMakeLists.txt" "cpp;main.cpp")
  list(GET pair 0 language)
  list(GET pair 1 name)
  first_block(block ${language} "${readme}")
  file(READ "${SOURCE_DIR}/examples/${name}" example)
  if(NOT block STREQUAL example)
    fail("the first ${language} block of quillet/README.md is not examples/${name}")
  endif()
endforeach()

set(cmake_build "${WORK}/cmake-build")
run("configuring examples/ against the prefix" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples" -B "${cmake_build}"
    -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
file(STRINGS "${cmake_build}/CMakeCache.txt" found REGEX "^Quillet_DIR:")
if(NOT found STREQUAL "Quillet_DIR:PATH=${libdir}/cmake/Quillet")
  fail("find_package found another Quillet: " "${found}")
endif()
run("building examples/ with CMake" "${CMAKE_COMMAND}" --build "${cmake_build}")
run_example("the example built with CMake" "${cmake_build}/quillet-example")

# A program carried over from Windows: only <quillet/...>, using namespace quillet, a flag of
# every family, one event overridden.
set(consumer_build "${WORK}/consumer-build")
set(consumer_output "consumer: letter.txt after 2 OKs\n")
run("configuring the consumer against the prefix" "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/consumer"
    -B "${consumer_build}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
run("building the consumer with CMake" "${CMAKE_COMMAND}" --build "${consumer_build}")
run_example("the consumer built with CMake" "${consumer_build}/quillet-consumer" "${consumer_output}")

set(ENV{PKG_CONFIG_PATH} "${libdir}/pkgconfig")
run("pkg-config" "${PKG_CONFIG}" --cflags --libs quillet-testing quillet)
string(STRIP "${run_output}" pkg_flags)
separate_arguments(pkg_flags UNIX_COMMAND "${pkg_flags}")
separate_arguments(extra_flags UNIX_COMMAND "${CXX_FLAGS}")
foreach(pair "examples/main.cpp;${WORK}/pkg-config-example;Choose a colour: &HFF0000\n"
             "tests/package/consumer/main.cpp;${WORK}/pkg-config-consumer;${consumer_output}")
  list(GET pair 0 source)
  list(GET pair 1 program)
  list(GET pair 2 expected)
  run("building ${source} with pkg-config" "${CXX}" -std=c++20 -fPIC ${extra_flags} "${SOURCE_DIR}/${source}"
      -o "${program}" ${pkg_flags} "-Wl,-rpath,${libdir}")
  run_example("${source} built with pkg-config" "${program}" "${expected}")
endforeach()

message(STATUS "installed into ${prefix}; examples/ and the consumer built with CMake and with pkg-config, all ran")
