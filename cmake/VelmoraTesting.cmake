# velmora_set_test_environment(<test> <platform>): runs the test on the given Qt platform,
# in the C.UTF-8 locale, with a home of its own, so that the settings Qt keeps (custom colours, file dialog history,
# also those of QStandardPaths' test mode under ~/.qttest) are never shared between tests
# running side by side, nor with the user's. Under the sanitizers it also sets their options:
# any report fails the test, and the suppressions (for system libraries only) apply however
# the test is started. It labels the test too (below).
set(VELMORA_SANITIZER_ENVIRONMENT "")
if(VELMORA_SANITIZE)
  set(VELMORA_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=${PROJECT_SOURCE_DIR}/scripts/asan.supp"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
endif()

function(velmora_set_test_environment NAME PLATFORM)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home-${NAME})
  # The texts the tests expect are the untranslated ones, whatever the developer's own locale;
  # a test of the translations sets its locale after these.
  set(environment QT_QPA_PLATFORM=${PLATFORM} QT_QPA_PLATFORMTHEME= HOME=${home} XDG_CONFIG_HOME=${home}/.config
                  LANG=C.UTF-8 LC_ALL= LANGUAGE= ${VELMORA_SANITIZER_ENVIRONMENT})
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${environment}")
  if(PLATFORM STREQUAL "xcb")
    set_property(TEST ${NAME} APPEND PROPERTY LABELS xvfb)
  endif()
  velmora_label_tests_at_end_of_folder()
endfunction()

# Every test carries a label for its kind, so that a run can pick them (ctest -L unit):
#   unit     offscreen tests of one folder with the recording double in place of the component
#   dialogs  the component's real Qt dialogs, driven offscreen
#   e2e      the window over the real component
#   install  the install tree and programs built against it
# (and xvfb for the tests on an X server of their own, fuzz for the fuzz targets). A test
# that names none of the kinds itself gets its folder's kind, at the end of that folder's
# CMakeLists.txt; a test named *_e2e is an e2e test wherever it lives.
set(VELMORA_TEST_KINDS unit dialogs e2e install abi fuzz)
set(VELMORA_FOLDER_KINDS toolkit=unit pages=unit app=unit quillet=dialogs e2e=e2e package=install)

function(velmora_label_folder_tests)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  # A folder missing from the list is its own kind, until it is added.
  set(kind ${folder})
  foreach(entry ${VELMORA_FOLDER_KINDS})
    if(entry MATCHES "^${folder}=(.+)$")
      set(kind ${CMAKE_MATCH_1})
    endif()
  endforeach()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} LABELS labels)
    if(NOT labels)
      set(labels "")
    endif()
    set(own_kind "")
    foreach(label ${labels})
      if(label IN_LIST VELMORA_TEST_KINDS)
        set(own_kind ${label})
      endif()
    endforeach()
    if(own_kind)
      continue()
    elseif(test MATCHES "_e2e$")
      set_property(TEST ${test} APPEND PROPERTY LABELS e2e)
    else()
      set_property(TEST ${test} APPEND PROPERTY LABELS ${kind})
    endif()
  endforeach()
endfunction()

# Labels the tests of the calling folder once it has registered them all.
function(velmora_label_tests_at_end_of_folder)
  get_property(deferred DIRECTORY PROPERTY VELMORA_LABELS_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY VELMORA_LABELS_DEFERRED ON)
    cmake_language(DEFER CALL velmora_label_folder_tests)
  endif()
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
    set_property(TEST ${T_NAME} APPEND PROPERTY LABELS ${T_LABELS})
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
