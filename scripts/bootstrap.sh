#!/usr/bin/env bash
# Installs, when missing, the Debian 12 packages that the build, the tests, the Debian
# packages (scripts/package.sh) and the screenshots need. Runs apt-get as root, or through
# sudo for a normal user.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  libicu-dev libfontconfig-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2 libxcb1-dev libxcb-xkb-dev libxcb-damage0-dev libxcb-xtest0-dev libxcb-shm0-dev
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
  abigail-tools doxygen
)

# The driver's tests also run in German (de_DE.UTF-8), which the locales package generates only
# when asked.
ensure_german_locale() {
  if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    return 0
  fi
  "${as_root[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${as_root[@]}" locale-gen >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  if [ ${#missing[@]} -eq 0 ] && locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    exit 0
  fi
  echo "bootstrap: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
ensure_german_locale
