#!/usr/bin/env bash
# Installs the Debian packages Twirlix builds and tests with, only those missing, and says on
# standard error which it installs, or that none is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
twx_name "install-deps"
packages=(cmake g++ ninja-build pkg-config libpng-dev libgif-dev libx11-dev libgtest-dev libgmock-dev
          libbenchmark-dev libpixman-1-dev clang libclang-rt-14-dev)
packages+=(ccache)  # CI's builds share what they compile alike (scripts/lib.sh, twx_ccache)
packages+=(libcairo2-dev libopencv-imgproc-dev)  # bench_compose_frame's peers beside pixman
packages+=(libwebp-dev help2man dpkg-dev file strace)  # render's WebP; the man pages; the .deb and its Depends; the fault tests' strace
packages+=(xvfb xauth xcompmgr x11-apps libxext-dev libxrandr-dev)  # the X11 display: Xvfb for its tests, MIT-SHM, RandR, a compositor and a foreign X client
packages+=(libgtk-3-dev libglib2.0-dev qtbase5-dev x11-utils)  # examples/gtk3-dialog, the toolkits the public headers are checked beside, xwininfo
packages+=(libsdl2-dev python3-tk)  # examples/sdl2-window, examples/tk-window (Qt's and GTK's are above)
packages+=(picom openbox xfwm4 dbus dbus-x11 libgl1-mesa-dri)  # the desktops the frames and adopted windows are tried under: picom (GL on Mesa), a plain and a compositing window manager
twx_apt_install "${packages[@]}"
if [ ${#twx_apt_installed[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} Debian packages the build needs are installed" >&2
else
  echo "install-deps: installed ${twx_apt_installed[*]}" >&2
fi
