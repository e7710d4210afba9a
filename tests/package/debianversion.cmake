# The Debian packages carry the project's version: the newest entry of debian/changelog
# names the version that CMake's project() sets.
# cmake -DCHANGELOG=<debian/changelog> -DVERSION=<x.y.z> -P debianversion.cmake

include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
file(STRINGS "${CHANGELOG}" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^velmora-quillet \\(([^)-]+)(-[^)]+)?\\) ")
  fail("debian/changelog does not start with an entry of velmora-quillet: " "${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  fail("debian/changelog's newest entry is ${CMAKE_MATCH_1}, the project's version ${VERSION}: "
       "add an entry (dch -v ${VERSION})")
endif()
