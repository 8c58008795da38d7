#!/usr/bin/env bash
# Installs the Debian packages Twirlix builds and tests with, only those missing.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config libpng-dev libgif-dev libx11-dev libgtest-dev libgmock-dev
          libbenchmark-dev libpixman-1-dev clang libclang-rt-14-dev)
packages+=(libwebp-dev help2man dpkg-dev file)  # render's WebP; the man pages; the .deb and its Depends
packages+=(xvfb xauth xcompmgr x11-apps libxext-dev)  # the X11 display: Xvfb for its tests, MIT-SHM, a compositor and a foreign X client
packages+=(libglib2.0-dev libgtk-3-dev qtbase5-dev)  # the toolkits the public headers are checked beside
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
fi
