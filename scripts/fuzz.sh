#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers into build-fuzz/ (or
# $VELMORA_FUZZ_BUILD_DIR) and runs each for a bounded time. Needs no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/configure.sh"
build=${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}
bash "$root/scripts/bootstrap.sh"
configure_once "$build" --preset fuzz
cmake --build "$build" --parallel "$(nproc)" --target velmora_fuzz
exec ctest --test-dir "$build/fuzz" --output-on-failure -L fuzz "$@"
