# Installs the build into a scratch prefix and checks that a Linux desktop would find the
# program, its menu entry, its metainfo, its icons and its manual page there, that the menu
# entry and the metainfo are valid, and that the program runs from there on the installed
# component. Then installs it as into /usr (under DESTDIR): the libraries go to the platform's
# library folder, given the prefix at install time only, and the program keeps no run path.
# cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DVALIDATOR=<desktop-file-validate>
#       -DAPPSTREAMCLI=<appstreamcli> -DREADELF=<readelf> -DLIBDIR=<lib/...> -DVERSION=<x.y.z>
#       -P installcheck.cmake

set(app_id org.velmora.QuilletTester)

function(fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

if(NOT VALIDATOR OR NOT APPSTREAMCLI)
  fail("desktop-file-validate or appstreamcli is missing: install desktop-file-utils and appstream "
       "(bash scripts/bootstrap.sh)")
endif()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install failed:\n" "${output}")
endif()

set(program "${PREFIX}/bin/velmora-quillet-tester")
set(entry "${PREFIX}/share/applications/${app_id}.desktop")
set(metainfo "${PREFIX}/share/metainfo/${app_id}.metainfo.xml")
set(manual "${PREFIX}/share/man/man1/velmora-quillet-tester.1")
set(icon_sizes 16 32 48 64 128 256)
set(scalable_icon "${PREFIX}/share/icons/hicolor/scalable/apps/${app_id}.svg")
foreach(path "${program}" "${entry}" "${metainfo}" "${manual}" "${scalable_icon}")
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
foreach(icon_size ${icon_sizes})
  set(icon "${PREFIX}/share/icons/hicolor/${icon_size}x${icon_size}/apps/${app_id}.png")
  if(NOT EXISTS "${icon}")
    fail("not installed: " "${icon}")
  endif()
  file(READ "${icon}" signature LIMIT 8 HEX)
  file(READ "${icon}" width OFFSET 16 LIMIT 4 HEX)
  file(READ "${icon}" height OFFSET 20 LIMIT 4 HEX)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL icon_size OR NOT height EQUAL icon_size)
    fail("the ${icon_size}x${icon_size} icon is not a ${icon_size} x ${icon_size} PNG: " "${icon}")
  endif()
endforeach()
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
# The software centre's description: valid, and its newest release is this version.
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("appstreamcli does not accept the metainfo:\n" "${output}")
endif()
file(READ "${metainfo}" description)
if(NOT description MATCHES "<release version=\"${VERSION}\"")
  fail("the metainfo's newest release is not ${VERSION}")
endif()
file(STRINGS "${manual}" title REGEX "^\\.TH ")
if(NOT title MATCHES "Velmora Quillet Tester ${VERSION}")
  fail("the manual page is not of version ${VERSION}: " "${title}")
endif()

# As into /usr, the prefix given at install time only.
set(staged "${PREFIX}-staged")
file(REMOVE_RECURSE "${staged}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${staged}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install --prefix /usr failed:\n" "${output}")
endif()
file(GLOB libraries "${staged}/usr/${LIBDIR}/libquillet.so.*")
if(NOT libraries OR NOT LIBDIR MATCHES "^lib/[a-z0-9_]+-linux-gnu[a-z0-9]*$")
  fail("the library is not in the platform's library folder /usr/${LIBDIR}: " "${libraries}")
endif()
execute_process(COMMAND "${READELF}" -d "${staged}/usr/bin/velmora-quillet-tester" OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)")
  fail("the program installed under /usr keeps a run path:\n" "${dynamic}")
endif()
file(REMOVE_RECURSE "${staged}")
message(STATUS "installed and valid under ${PREFIX}, and as into /usr")
