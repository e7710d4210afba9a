#!/usr/bin/env bash
# Sets up what is missing, builds if needed and runs every test. Needs no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh"
cd "$build"
exec ctest --output-on-failure --parallel "$(nproc)" "$@"
