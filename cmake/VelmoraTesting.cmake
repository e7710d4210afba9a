# velmora_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One QtTest executable per test, run offscreen with Qt's settings kept out of the user's home.
function(velmora_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/xdg-${T_NAME}"
    TIMEOUT 300)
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
