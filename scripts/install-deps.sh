#!/usr/bin/env bash
# Installs the Debian packages the player, its tests and its tools need.
set -euo pipefail
PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-pdf-dev
  qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev libxkbcommon-dev qtkeychain-qt6-dev libgl-dev
  libsqlite3-dev sqlite3 zlib1g-dev libssl-dev
  xvfb xauth x11-apps imagemagick curl
  dbus dbus-x11 gnome-keyring libsecret-tools
  clang-format
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
