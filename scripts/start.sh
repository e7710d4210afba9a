#!/usr/bin/env bash
# Sets up what is missing, builds the tester if needed (only the program, not the tests) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh" velmora-quillet-tester >/dev/null
exec "${VELMORA_BUILD_DIR:-$root/build}/app/velmora-quillet-tester" "$@"
