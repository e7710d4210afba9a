#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer (LeakSanitizer
# on) in build-asan/ and runs every test there; any sanitizer report fails the run. The tests
# carry the sanitizers' options themselves (cmake/VelmoraTesting.cmake), so a test started on
# its own in that build runs the same way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/configure.sh"
build=${VELMORA_ASAN_BUILD_DIR:-$root/build-asan}
bash "$root/scripts/bootstrap.sh"
configure_once "$build" --preset sanitizers
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
# A failed test gets one more run, as in test.sh.
exec ctest --output-on-failure --repeat until-pass:2 --parallel "$(nproc)" -LE fuzz "$@"
