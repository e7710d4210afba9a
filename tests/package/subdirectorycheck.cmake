# Builds the component inside another project (add_subdirectory), with the example program of
# examples/, runs it, installs that project and checks that only the program and the component
# went in: none of the tester.
# cmake -DSOURCE_DIR= -DWORK= -DLIBDIR= -DSONAME= -DGENERATOR= -DCXX= -DCXX_FLAGS= -P subdirectorycheck.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

set(build "${WORK}/build")
set(prefix "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")
run("configuring a project that adds the component as a subdirectory"
    "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/subproject" -B "${build}" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=Debug "-DQUILLET_SOURCE_DIR=${SOURCE_DIR}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${CXX_FLAGS}")
run("building that project" "${CMAKE_COMMAND}" --build "${build}")
run_example("the example built with the component as a subdirectory" "${build}/quillet-example")

run("installing that project" "${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
foreach(path "bin/quillet-example" "${LIBDIR}/${SONAME}" "${LIBDIR}/cmake/Quillet/QuilletConfig.cmake")
  if(NOT path IN_LIST installed)
    fail("not installed: " "${path}")
  endif()
endforeach()
foreach(path ${installed})
  if(path MATCHES "velmora|/applications/|/icons/")
    fail("the tester came along into the other project's prefix: " "${path}")
  endif()
endforeach()
message(STATUS "built and installed inside another project: ${installed}")
