#!/usr/bin/env bash
# Builds a Release tree in build-release/ (or $VELMORA_BENCH_BUILD_DIR) and runs every
# benchmark in bench/, or those named (bash scripts/bench.sh bench_quickfile). Each prints
# its figures and its target. Start-up is measured on an Xvfb the benchmark starts itself, the
# rest offscreen. Needs no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/configure.sh"
build=${VELMORA_BENCH_BUILD_DIR:-$root/build-release}
bash "$root/scripts/bootstrap.sh"
configure_once "$build" --preset release
cmake --build "$build" --parallel "$(nproc)"

if [ $# -gt 0 ]; then
  benches=("$@")
else
  benches=()
  for source in "$root"/bench/bench_*.cpp; do
    benches+=("$(basename "$source" .cpp)")
  done
fi
for bench in "${benches[@]}"; do
  program="$build/bench/$bench"
  [ -x "$program" ] || { echo "bench.sh: no benchmark $bench in bench/" >&2; exit 1; }
  echo "== $bench"
  QT_QPA_PLATFORM=offscreen "$program"
done
