#!/usr/bin/env bash
# Builds the twirlix tool (release preset) and renders the demo: the built-in sample form's two
# showings on the built-in desktop, opening and closing with a full turn each, to
# out/twirlix-demo.gif.
# Installs the Debian packages the build needs when they are missing. The build's and the
# render's reports go to standard error; standard output gets the GIF's path alone.
#
# TWIRLIX_DEMO_BUILD_DIR, when set, builds there instead of the preset's build/release.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

# Only the twirlix program and what it links: the tests and benchmarks are for developers.
build_dir="${TWIRLIX_DEMO_BUILD_DIR:-build/release}"
if [ -n "${TWIRLIX_DEMO_BUILD_DIR:-}" ]; then
  cmake --preset release -B "$build_dir" >&2
  cmake --build "$build_dir" --target twirlix_tool >&2
else
  cmake --preset release >&2
  cmake --build --preset release --target twirlix_tool >&2
fi

# 23 opening frames grow the picture from 8 pixels wide while it turns once clockwise; 23 closing
# frames shrink it back while it turns once the other way; 30 ms between frames.
mkdir -p out
"$build_dir/tools/twirlix/twirlix" render --size 320x240 --screen 640x480 \
  --wdmin-create 8 --dobwd-create 8 --dobyg-create 0.2856 --dobsleep-create 30 \
  --wdmin-close 8 --dobwd-close 8 --dobyg-close 0.2856 --dobsleep-close 30 \
  --out out/twirlix-demo.gif >&2
echo "$(pwd)/out/twirlix-demo.gif"
