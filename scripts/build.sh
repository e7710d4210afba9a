#!/usr/bin/env bash
# Configures (once) and builds the project into build/ (or $VELMORA_BUILD_DIR): everything,
# or only the targets named (bash scripts/build.sh velmora-quillet-tester).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/configure.sh"
build=${VELMORA_BUILD_DIR:-$root/build}
configure_once "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VELMORA_CMAKE_ARGS:-}
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
