#!/usr/bin/env bash
# Builds the Debian packages (libquillet0.2, libquillet-testing0.2, libquillet-dev, libquillet-doc,
# velmora-quillet-tester) from a copy of the source tree in build-deb/ (or $VELMORA_DEB_DIR),
# so that the tree itself stays as it was and the packages land beside the copy, not in the
# folder above the project's. Then lintian checks them: an error or a warning that debian/
# does not override fails. The packages are build-deb/*.deb: apt install ./build-deb/*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VELMORA_DEB_DIR:-$root/build-deb}
bash "$root/scripts/bootstrap.sh"

# The files git knows of that are there, and new ones not ignored: what a fresh clone with
# these changes would hold. Outside git, every file but the build folders.
source_files() {
  if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && find . -path './build*' -prune -o -type f -print0)
    return
  fi
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      if [ -e "$root/$file" ]; then printf '%s\0' "$file"; fi
    done
}

rm -rf "$out"
mkdir -p "$out/source"
source_files | tar -C "$root" --null -T - -cf - | tar -xf - -C "$out/source"

cd "$out/source"
dpkg-buildpackage -us -uc -b -j"$(nproc)" >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log" >&2
  echo "package: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
cd "$out"
rm -rf source
ls ./*.deb
lintian --fail-on error,warning --display-info ./*.changes
echo "package: built and lintian-clean in $out"
