#!/usr/bin/env bash
# Lists what a twirlix .deb holds (dpkg -c) and needs (Depends), and fails unless the files are
# where Debian puts them: programs in /usr/bin with their man pages, the libraries, packages,
# CMake and pkg-config files under /usr/lib/<multiarch>, the public headers (and no others)
# under /usr/include/twirlix; nothing outside /usr. The dependencies must be Debian package
# names of the libraries the programs load.
set -euo pipefail
deb=$1
arch=$(dpkg-deb -f "$deb" Architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
listing=$(dpkg -c "$deb" | awk '{print $NF}')
depends=$(dpkg-deb -f "$deb" Depends)

echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version) $arch"
echo "Depends: $depends"
echo "$listing" | grep -v '/$'

failures=0
fail() {
  echo "check-deb: $*" >&2
  failures=$((failures + 1))
}

lib=./usr/lib/$multiarch
for file in ./usr/bin/twirlix ./usr/bin/designer \
  ./usr/share/man/man1/twirlix.1.gz ./usr/share/man/man1/designer.1.gz \
  "$lib"/libtwirlix.a "$lib"/libtwirlix_effect.a "$lib"/libtwirlix_host.a \
  "$lib"/libtwirlix_platform.a \
  "$lib"/twirlix/PacTwirlixD7.so "$lib"/twirlix/PacTwirlixD6.so "$lib"/twirlix/PacTwirlixD5.so \
  "$lib"/cmake/Twirlix/TwirlixConfig.cmake "$lib"/cmake/Twirlix/TwirlixConfigVersion.cmake \
  "$lib"/cmake/Twirlix/TwirlixTargets.cmake "$lib"/pkgconfig/twirlix.pc \
  ./usr/include/twirlix/component/TTwirlix.h ./usr/include/twirlix/host/objects/TForm.h \
  ./usr/include/twirlix/platform/display.h ./usr/include/twirlix/effect/frame_event.h; do
  grep -qxF "$file" <<<"$listing" || fail "missing $file"
done
while read -r file; do
  case $file in
    ./usr/bin/* | ./usr/share/man/man1/* | "$lib"/* | ./usr/include/twirlix/* | ./usr/share/doc/*) ;;
    ./ | ./usr/ | ./usr/bin/ | ./usr/lib/ | ./usr/include/ | ./usr/share/ | ./usr/share/man/) ;;
    *) fail "$file is not where Debian puts such a file" ;;
  esac
done <<<"$listing"
# Internal headers stay out: the stored-pair files, the composition kernels, tests and tools.
if grep -E '^\./usr/include/twirlix/(effect/(store|compose)|tests|tools|bench|fuzz|package)/' \
  <<<"$listing"; then
  fail "internal headers are installed"
fi
[ "$arch" = amd64 ] || [ "$(dpkg --print-architecture)" != amd64 ] || fail "architecture $arch"
for package in libpng16-16 libgif7 libwebp; do
  grep -q "\\b$package" <<<"$depends" || fail "Depends names no $package"
done

if [ "$failures" -gt 0 ]; then
  echo "check-deb: $failures fault(s) in $deb" >&2
  exit 1
fi
echo "check-deb: $(grep -vc '/$' <<<"$listing") files where Debian puts them"
