#!/usr/bin/env bash
# Sets up what is missing, builds if needed and starts the tester.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh" >/dev/null
exec "${VELMORA_BUILD_DIR:-$root/build}/app/velmora-quillet-tester" "$@"
