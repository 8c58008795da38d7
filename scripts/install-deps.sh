#!/usr/bin/env bash
# Installs the Debian packages Twirlix builds and tests with, only those missing, and says on
# standard error which it installs, or that none is missing.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config libpng-dev libgif-dev libx11-dev libgtest-dev libgmock-dev
          libbenchmark-dev libpixman-1-dev clang libclang-rt-14-dev)
packages+=(ccache)  # CI's builds share what they compile alike (scripts/lib.sh, twx_ccache)
packages+=(libcairo2-dev libopencv-imgproc-dev)  # bench_compose_frame's peers beside pixman
packages+=(libwebp-dev help2man dpkg-dev file strace)  # render's WebP; the man pages; the .deb and its Depends; the fault tests' strace
packages+=(xvfb xauth xcompmgr x11-apps libxext-dev libxrandr-dev)  # the X11 display: Xvfb for its tests, MIT-SHM, RandR, a compositor and a foreign X client
packages+=(libgtk-3-dev libglib2.0-dev qtbase5-dev x11-utils)  # examples/gtk3-dialog, the toolkits the public headers are checked beside, xwininfo
packages+=(picom openbox xfwm4 dbus dbus-x11 libgl1-mesa-dri)  # the desktops the frames and adopted windows are tried under: picom (GL on Mesa), a plain and a compositing window manager
missing=()
arch=$(dpkg --print-architecture)
for p in "${packages[@]}"; do
  # With a second architecture (Wine's i386) a multi-arch package is named with its own.
  dpkg -s "$p" >/dev/null 2>&1 || dpkg -s "$p:$arch" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} Debian packages the build needs are installed" >&2
  exit 0
fi
echo "install-deps: installing ${#missing[@]} Debian package(s) with apt-get: ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
echo "install-deps: installed ${missing[*]}" >&2
