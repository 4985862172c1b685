#!/usr/bin/env bash
# Installs the Debian packages Quorvane needs to build, test and run. Safe to run again.
set -euo pipefail
PACKAGES=(
  build-essential g++ clang cmake ninja-build pkg-config
  git curl python3 openssl
  libgtest-dev googletest
  libsdl2-dev libimgui-dev libstb-dev
  libfreetype-dev libfontconfig-dev
  nlohmann-json3-dev libsimdjson-dev libpng-dev libfmt-dev
  libcurl4-openssl-dev
  libgl-dev libgl1-mesa-dri xvfb xauth xdotool x11-apps
  fonts-dejavu-core fonts-symbola fonts-font-awesome fonts-noto-core
  zenity xdg-utils
  g++-mingw-w64-x86-64-posix wine64
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
