# Compares the built libquillet with the ABI baseline kept in this folder, made by abidw.
# An incompatible change fails the check while the SONAME stays the baseline's: a release
# that breaks on purpose gets a new SONAME (a new minor version while it is 0.x) and a new
# baseline, made by `cmake --build build --target abi-baseline`.
# cmake -DLIBRARY= -DBASELINE= -DSUPPRESSIONS= -DABIDIFF= -DREADELF= -P abicheck.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${READELF}" -d "${LIBRARY}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
  message(FATAL_ERROR "cannot read the SONAME of ${LIBRARY}")
endif()
set(soname "${CMAKE_MATCH_1}")
file(STRINGS "${BASELINE}" corpus LIMIT_COUNT 1 REGEX "<abi-corpus ")
if(NOT corpus MATCHES "soname='([^']+)'")
  message(FATAL_ERROR "${BASELINE} names no SONAME")
endif()
set(baseline_soname "${CMAKE_MATCH_1}")
if(NOT soname STREQUAL baseline_soname)
  message(STATUS "the SONAME changed from ${baseline_soname} to ${soname}: a release that may break, "
                 "so nothing is compared. Make its baseline with: cmake --build <build> --target abi-baseline")
  return()
endif()

# abidiff's exit status is a bit mask: 1 an error, 2 a usage error, 4 an ABI change, 8 an
# incompatible one. Functions added to the interface change nothing that was there; symbols
# without debug information are the compiler's (template instances it chose to emit), since
# every function of the component is built with it.
execute_process(COMMAND "${ABIDIFF}" --no-added-syms --no-unreferenced-symbols --suppressions "${SUPPRESSIONS}" "${BASELINE}" "${LIBRARY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} (SONAME ${soname}) is not compatible with the baseline ${BASELINE} "
                      "(abidiff exit status ${result}):\n${report}\n"
                      "Keep the data of public classes behind their private pointer; a release that breaks on "
                      "purpose raises the minor version (the SONAME) and makes a new baseline with "
                      "cmake --build <build> --target abi-baseline.")
endif()
message(STATUS "${LIBRARY} keeps the ABI of ${BASELINE} (${soname})")
