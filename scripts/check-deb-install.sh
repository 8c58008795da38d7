#!/usr/bin/env bash
# Checks that the .debs of a Twirlix build go onto a system beside what a developer has there,
# Qt's development packages among them (qtchooser's /usr/bin/designer once clashed with ours):
# usage check-deb-install.sh DEB...  (as root; it installs and then purges the packages).
# First no file of the packages may belong to a package already installed (dpkg -S), then apt
# installs them all at once, the programs run from /usr/bin, and the packages are purged again.
# qtbase5-dev is installed first when it is missing.
set -euo pipefail
[ $# -gt 0 ] || {
  echo "usage: $0 DEB..." >&2
  exit 2
}
[ "$(id -u)" -eq 0 ] || {
  echo "check-deb-install: needs root: it installs the packages" >&2
  exit 2
}
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@"; }
if ! dpkg -s qtbase5-dev >/dev/null 2>&1; then
  echo "installing: qtbase5-dev" >&2
  apt_get update
  apt_get install qtbase5-dev >/dev/null
fi

ours=()
for deb in "$@"; do ours+=("$(dpkg-deb -f "$deb" Package)"); done
is_ours() { [[ " ${ours[*]} " == *" $1 "* ]]; }

failures=0
for deb in "$@"; do
  # Regular files and links; folders such as /usr/bin are everyone's.
  while read -r file; do
    # "a, b:amd64: /usr/bin/x": the owners before the path, each without its architecture.
    owners=$(dpkg -S "$file" 2>/dev/null | grep -v '^diversion ' | sed -n 's|: /.*$||p' |
      tr ',' '\n' | sed 's/^ *//; s/:.*$//; /^$/d') || true
    for owner in $owners; do
      is_ours "$owner" && continue
      echo "check-deb-install: $file of $(dpkg-deb -f "$deb" Package) belongs to $owner" >&2
      failures=$((failures + 1))
    done
  done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./\(.*[^/]\)$|/\1|p')
done
[ "$failures" -eq 0 ] || {
  echo "check-deb-install: $failures file(s) belong to other packages" >&2
  exit 1
}
echo "check-deb-install: no file of ${ours[*]} belongs to another package"

absolute=()
for deb in "$@"; do absolute+=("$(realpath "$deb")"); done
trap 'apt_get purge "${ours[@]}" >/dev/null || true' EXIT
apt_get install "${absolute[@]}" >/dev/null
for package in "${ours[@]}"; do
  [ "$(dpkg-query -W -f '${db:Status-Status}' "$package")" = installed ] || {
    echo "check-deb-install: $package is not installed whole" >&2
    exit 1
  }
done
/usr/bin/twirlix --version
/usr/bin/twirlix-designer --version
/usr/bin/twirlix-designer list >/dev/null
echo "check-deb-install: ${ours[*]} installed together beside qtbase5-dev, and ran"
