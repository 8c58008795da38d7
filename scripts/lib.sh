# shellcheck shell=bash disable=SC2016,SC2034  # exit commands run later; what it sets is for its users
# What the CI scripts share. Source it after `cd` to the source root, and name the script first:
#   source scripts/lib.sh
#   twx_name "consumer check"          the word every step and failure line starts with
#
# Parallelism
#   $twx_jobs                          TWIRLIX_JOBS, else every core this process may run on
# Lines
#   twx_step WORDS...                  "== NAME: WORDS" on standard output
#   twx_fail WORDS...                  "NAME: WORDS" on standard error, then exit 1
#   twx_missing WHAT                   under CI=true a failure; locally a line saying what is skipped
# Clean-up and scratch
#   twx_at_exit COMMAND                run at exit, the last registered first (one EXIT trap for all)
#   twx_scratch                        a private scratch folder in $twx_scratch, removed at exit
#   twx_fresh_tmp                      prints a new private folder inside it (a TMPDIR for one run)
# Packages
#   twx_apt_install PACKAGE...         installs those of them not installed (apt-get, sudo when not
#                                      root); PACKAGE:i386 adds the i386 architecture first; the
#                                      ones it installed are in twx_apt_installed
# X servers
#   twx_start_xvfb [WxHxD]             starts an Xvfb on a free display (-displayfd); sets
#                                      $twx_display and $twx_xvfb_pid; stopped at exit by its pid
#   twx_stop_xvfb [PID]                stops one (default the last started) by its pid
#   twx_start_by_pid COMMAND...        starts a command in the background, stopped at exit by pid
# Wine
#   twx_wine_prefix [win32|win64]      a fresh WINEPREFIX in the scratch folder, booted and idle;
#                                      its server is stopped at exit
#   twx_wine_stop                      stops the prefix's wine server and waits until it is gone
#   twx_wine_up                        for `sh -c`: keeps one server up and starts Wine's services
# The shared Linux install (one release build for every script that needs an installed Twirlix)
#   twx_linux_install                  configures, builds and installs it if needed; sets
#                                      $twx_release (the build) and $twx_prefix (the install)
# Compiler cache
#   twx_ccache                         every build configured after it compiles through ccache, the
#                                      cache in build/ccache; a source compiled with the same flags
#                                      in another build folder is a hit (preprocessed, paths under
#                                      the tree relative)
# Tests
#   twx_ctest BUILD [ARGS...]          ctest in BUILD on $twx_jobs: its summary, or on a failure
#                                      everything but the passed tests' lines
# Timing
#   twx_timed LABEL COMMAND...         runs it and adds "LABEL: wall, user, sys" to $twx_times

twx_name_word=${twx_name_word:-ci}
twx_name() { twx_name_word=$1; }

twx_jobs=${TWIRLIX_JOBS:-$(nproc)}

twx_step() { echo "== $twx_name_word: $*"; }
twx_fail() {
  echo "$twx_name_word: $*" >&2
  exit 1
}
twx_missing() {
  [ "${CI:-}" = true ] && twx_fail "$1 is missing"
  echo "$twx_name_word: skipped, $1 is missing" >&2
}

twx_exit_commands=()
twx_run_exit_commands() {
  local i
  for ((i = ${#twx_exit_commands[@]} - 1; i >= 0; i--)); do
    eval "${twx_exit_commands[$i]}" || true
  done
}
trap twx_run_exit_commands EXIT
twx_at_exit() { twx_exit_commands+=("$1"); }

twx_scratch=""
twx_scratch() {
  [ -n "$twx_scratch" ] && return 0
  twx_scratch=$(mktemp -d "${TMPDIR:-/tmp}/twirlix-ci-XXXXXX")
  chmod 700 "$twx_scratch"
  if [ -n "${TWIRLIX_KEEP:-}" ]; then
    echo "$twx_name_word: the scratch folder stays in $twx_scratch" >&2
  else
    twx_at_exit 'rm -rf "$twx_scratch"'
  fi
}
twx_fresh_tmp() {
  twx_scratch
  local dir
  dir=$(mktemp -d "$twx_scratch/tmp-XXXXXX")
  chmod 700 "$dir"
  echo "$dir"
}

twx_apt_installed=()
twx_apt_install() {
  local missing=() p arch sudo=""
  arch=$(dpkg --print-architecture)
  for p in "$@"; do
    # With a second architecture (Wine's i386) a multi-arch package is named with its own.
    dpkg -s "$p" >/dev/null 2>&1 || dpkg -s "$p:$arch" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "$twx_name_word: installing ${missing[*]}" >&2
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    "${missing[@]}" >/dev/null
  twx_apt_installed+=("${missing[@]}")
}

twx_start_by_pid() {
  "$@" &
  twx_last_pid=$!
  twx_at_exit "kill $twx_last_pid 2>/dev/null; wait $twx_last_pid 2>/dev/null"
}

# Xvfb writes the number of the display it took on the descriptor it is given, once it listens.
twx_start_xvfb() {
  twx_scratch
  local fifo="$twx_scratch/displayfd.$RANDOM$RANDOM" number
  mkfifo "$fifo"
  # It tries the displays from :0 up, and says so on standard error for each one taken.
  Xvfb -displayfd 9 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 9>"$fifo" \
    2>"$fifo.log" &
  twx_xvfb_pid=$!
  twx_at_exit "kill $twx_xvfb_pid 2>/dev/null; wait $twx_xvfb_pid 2>/dev/null"
  read -r -t 30 number <"$fifo" || {
    cat "$fifo.log" >&2
    twx_fail "Xvfb did not start within 30 s"
  }
  rm -f "$fifo"
  twx_display=":$number"
}
twx_stop_xvfb() {
  local pid=${1:-$twx_xvfb_pid}
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

twx_wine_stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
twx_wine_prefix() {
  twx_scratch
  WINEPREFIX=$(mktemp -d "$twx_scratch/wine-XXXXXX")
  export WINEPREFIX WINEARCH=${1:-win32} WINEDEBUG=-all
  twx_at_exit twx_wine_stop
  wineboot -i >/dev/null 2>&1
  wineserver -w
}
# One wine server kept up (-p) and Wine's services started, their output going nowhere, before
# the programs of a phase run: none waits for a server to start or linger, and until Wine's
# desktop is up on the display a copy from the screen fails.
twx_wine_up='wineserver -p >/dev/null 2>&1 </dev/null && wine wineboot >/dev/null 2>&1 </dev/null'

# One release build of everything a user gets (shared libraries too, the tools and the
# packages), with the tests, configured for /usr, warnings as errors, and installed once into a
# prefix inside the build folder. CI runs its tests (scripts/ci-release.sh); the consumer, the
# examples and the C interface are checked against its install.
twx_release=build/release-shared
twx_prefix=$PWD/$twx_release/prefix
twx_linux_install() {
  if [ ! -f "$twx_release/build.ninja" ]; then
    cmake -S . -B "$twx_release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DBUILD_SHARED_LIBS=ON -DTWIRLIX_TESTS=ON -DTWIRLIX_BENCH=OFF -DTWIRLIX_WERROR=ON \
      >"$twx_release.log" 2>&1 || {
      cat "$twx_release.log" >&2
      twx_fail "configuring $twx_release failed"
    }
  fi
  cmake --build "$twx_release" -j "$twx_jobs" >"$twx_release.log" 2>&1 || {
    tail -60 "$twx_release.log" >&2
    twx_fail "building $twx_release failed"
  }
  if [ ! -f "$twx_prefix/.installed" ] || [ -n "$(find "$twx_release" -maxdepth 1 -newer \
    "$twx_prefix/.installed" -name .ninja_log)" ]; then
    rm -rf "$twx_prefix"
    cmake --install "$twx_release" --prefix "$twx_prefix" >/dev/null
    touch "$twx_prefix/.installed"
  fi
}

twx_ccache() {
  command -v ccache >/dev/null || {
    twx_missing ccache
    return 0
  }
  export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache} CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  # Read by CMake when it first configures a build folder.
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  ccache --zero-stats >/dev/null
}

twx_ctest() {
  local build=$1
  shift
  if ctest --test-dir "$build" -j "$twx_jobs" --output-on-failure "$@" >"$build/ctest.log" 2>&1; then
    grep -E 'tests passed|Total Test time' "$build/ctest.log"
  else
    grep -vE '^ *Start |Test +#[0-9]+: .* Passed ' "$build/ctest.log" >&2
    twx_fail "tests failed in $build"
  fi
}

twx_times=""
twx_times_file=""
twx_timed() {
  local label=$1 start=$EPOCHREALTIME before after rc=0
  shift
  if [ -z "$twx_times_file" ]; then
    twx_times_file=$(mktemp "${TMPDIR:-/tmp}/twirlix-times-XXXXXX")
    twx_at_exit 'rm -f "$twx_times_file"'
  fi
  # `times` in this shell (a command substitution would time a fresh subshell): children's line.
  times >"$twx_times_file"
  before=$(tail -1 "$twx_times_file")
  "$@" || rc=$?
  times >"$twx_times_file"
  after=$(tail -1 "$twx_times_file")
  twx_times+=$(awk -v label="$label" -v start="$start" -v end="$EPOCHREALTIME" \
    -v before="$before" -v after="$after" 'function s(t) { split(t, p, /[ms]/); return p[1] * 60 + p[2] }
    BEGIN { split(before, b, " "); split(after, a, " ");
            printf "%-34s %7.1f s wall %8.1f s user %6.1f s sys\n", label, end - start,
                   s(a[1]) - s(b[1]), s(a[2]) - s(b[2]) }')$'\n'
  return $rc
}
