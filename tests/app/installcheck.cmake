# Installs the build into a scratch prefix and checks that a Linux desktop would find the
# program, its menu entry and its icons there, that the menu entry is valid, and that the
# program runs from there on the installed component.
# cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DVALIDATOR=<desktop-file-validate> -DREADELF=<readelf>
#       -P installcheck.cmake

set(app_id org.velmora.QuilletTester)

function(fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

if(NOT VALIDATOR)
  fail("desktop-file-validate is missing: install desktop-file-utils (bash scripts/bootstrap.sh)")
endif()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install failed:\n" "${output}")
endif()

set(program "${PREFIX}/bin/velmora-quillet-tester")
set(entry "${PREFIX}/share/applications/${app_id}.desktop")
set(small_icon "${PREFIX}/share/icons/hicolor/16x16/apps/${app_id}.png")
set(scalable_icon "${PREFIX}/share/icons/hicolor/scalable/apps/${app_id}.svg")
foreach(path "${program}" "${entry}" "${small_icon}" "${scalable_icon}")
  if(NOT EXISTS "${path}")
    fail("not installed: " "${path}")
  endif()
endforeach()
# The program loads the component as any program does, from the installed library that
# holds the component's one copy of its state.
execute_process(COMMAND "${READELF}" -d "${program}" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "\\(NEEDED\\) +Shared library: \\[libquillet\\.so\\.[0-9.]+\\]")
  fail("the installed program does not load libquillet:\n" "${dynamic}")
endif()
# The installed program runs from there: with no display it says so and leaves.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        "${program}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT output MATCHES "no display to open the window on")
  fail("the installed program does not run: " "${result}\n" "${output}")
endif()

# A PNG's header holds its width and height as two big-endian 32-bit numbers at byte 16.
file(READ "${small_icon}" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000001000000010")
  fail("the 16x16 icon is not a 16 x 16 PNG: " "${small_icon}")
endif()
file(READ "${scalable_icon}" svg)
if(NOT svg MATCHES "<svg[^>]*viewBox=")
  fail("the scalable icon is no SVG with a view box: " "${scalable_icon}")
endif()

# The entry must start this program and show this icon.
file(STRINGS "${entry}" exec REGEX "^Exec=")
file(STRINGS "${entry}" icon REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=velmora-quillet-tester")
  fail("the menu entry starts something else: " "${exec}")
endif()
if(NOT icon STREQUAL "Icon=${app_id}")
  fail("the menu entry shows another icon: " "${icon}")
endif()

execute_process(COMMAND "${VALIDATOR}" "${entry}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  fail("desktop-file-validate does not accept the menu entry:\n" "${output}")
endif()
message(STATUS "installed and valid under ${PREFIX}")
