#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Heronway need,
# but only those that are missing. Runs apt-get as root, or through sudo.
set -euo pipefail

# Extra packages for a task can be asked for by name: install-deps.sh librsvg2-bin imagemagick
packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev
  libsqlite3-dev sqlite3
  libgcab-dev gcab
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-x11 python3-dbus python3-gi
  xvfb xauth tigervnc-standalone-server iproute2
  fonts-dejavu-core fonts-wqy-microhei
  khal
  poppler-utils
  desktop-file-utils appstream lintian systemd file man-db dpkg-dev fontconfig
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
