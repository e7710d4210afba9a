#!/usr/bin/env bash
# Installs, when missing, the Debian 12 packages that the build, the tests, the Debian
# packages (scripts/package.sh) and the screenshots need. Runs apt-get as root, or through
# sudo for a normal user.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  libicu-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2 libxcb1-dev libxcb-xkb-dev libxcb-damage0-dev
  qt6-gtk-platformtheme openbox xdotool
  weston qt6-wayland
  desktop-file-utils appstream librsvg2-bin
  build-essential debhelper dpkg-dev lintian libx11-dev
  locales
  clang libclang-rt-14-dev
  acl attr
  # The X tests start a session bus of their own (dbus-daemon); dbus-x11 makes CI a desktop,
  # where GLib would otherwise start one tied to the test's X server.
  dbus dbus-x11
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "bootstrap: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
