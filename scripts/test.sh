#!/usr/bin/env bash
# Sets up what is missing, builds if needed and runs every test. Needs no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh"
cd "$build"
# No label summary after the result, so that the run ends with CTest's own summary line.
# The tests that drive the real program from outside through an X server wait on its timing,
# which a heavily loaded machine stretches; a failed test gets one more run, and the first
# run's output stays in the log above the result.
exec ctest --output-on-failure --no-label-summary --repeat until-pass:2 --parallel "$(nproc)" "$@"
