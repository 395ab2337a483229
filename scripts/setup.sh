#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the app need.
set -euo pipefail
packages=(cmake g++ make pkg-config
  qt6-base-dev libqt6svg6 libgl-dev
  qt6-positioning-dev qt6-multimedia-dev qt6-webengine-dev qt6-webchannel-dev
  libqt6sql6-sqlite
  libssl-dev libzxing-dev libmicrohttpd-dev libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  fonts-noto-cjk qt6-translations-l10n
  strace  # a test watches which files the shop server syncs
  xvfb xdotool dbus-daemon dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  orca qt6-base-private-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
