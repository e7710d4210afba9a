# velmora_set_test_environment(<test> <platform>): runs the test on the given Qt platform
# with a home of its own, so that the settings Qt keeps (custom colours, file dialog history,
# also those of QStandardPaths' test mode under ~/.qttest) are never shared between tests
# running side by side, nor with the user's.
function(velmora_set_test_environment NAME PLATFORM)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home-${NAME})
  set_tests_properties(${NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${PLATFORM};QT_QPA_PLATFORMTHEME=;HOME=${home};XDG_CONFIG_HOME=${home}/.config")
endfunction()

# velmora_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One QtTest executable per test, run offscreen in a home of its own.
function(velmora_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  velmora_set_test_environment(${T_NAME} offscreen)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# velmora_add_tests_in_folder(LIBS <targets...>): every tst_<name>.cpp in the calling
# folder becomes the test <prefix>_<name>.
function(velmora_add_tests_in_folder)
  cmake_parse_arguments(T "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(source ${test_sources})
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "^tst_" "" name ${stem})
    velmora_add_test(NAME ${T_PREFIX}_${name} SOURCES ${source} LIBS ${T_LIBS})
  endforeach()
endfunction()
