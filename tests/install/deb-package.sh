#!/usr/bin/env bash
# The Debian package of the build, made as './build.sh deb' makes it: its files below /usr, its
# dependencies found by dpkg-shlibdeps, and no error from lintian. Skipped (77) without lintian.
#   deb-package.sh BUILD
set -euo pipefail
build=$(cd "${1:?usage: deb-package.sh BUILD}" && pwd)
command -v lintian >/dev/null || { echo "lintian is not installed (scripts/packages/tests.txt)"; exit 77; }
stage=$(mktemp -d "${TMPDIR:-/tmp}/glintdeb.XXXXXX")
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$stage") >"$stage/cpack.log" 2>&1 || { cat "$stage/cpack.log" >&2; fail "cpack"; }
debs=("$stage"/glintweave_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no glintweave_*.deb"
deb=${debs[0]}

dpkg-deb --field "$deb" Package Section Maintainer Depends >"$stage/fields.txt"
grep -qx 'Package: glintweave' "$stage/fields.txt" || fail "package name"
grep -qx 'Section: video' "$stage/fields.txt" || fail "section"
grep -qx 'Maintainer: Glintweave developers <.*>' "$stage/fields.txt" || fail "maintainer"
# dpkg-shlibdeps found what the program and the modules link: FFmpeg, SDL2, libobs.
for library in libavformat libavcodec libsdl2 libobs; do
  grep -q "^Depends:.*$library" "$stage/fields.txt" || { cat "$stage/fields.txt" >&2; fail "Depends lacks $library"; }
done
dpkg-deb --contents "$deb" | awk '{print $6}' >"$stage/contents.txt"
for file in ./usr/bin/glintweave ./usr/lib/frei0r-1/glintweave.so ./usr/lib/x86_64-linux-gnu/obs-plugins/glintweave.so \
  ./usr/share/kdenlive/transitions/glintweave.xml ./usr/share/doc/glintweave/copyright; do
  grep -qxF "$file" "$stage/contents.txt" || fail "the package lacks $file"
done
grep -v '^\./usr/' "$stage/contents.txt" | grep -vx '\./' && fail "files outside /usr"

# lintian leaves a folder of its ELF cache in the temporary folder: give it the stage.
TMPDIR="$stage" lintian --fail-on error --tag-display-limit 0 "$deb" >"$stage/lintian.txt" 2>&1 && status=0 || status=$?
cat "$stage/lintian.txt"
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "package: $(basename "$deb"), lintian: $(grep -c '^E:' "$stage/lintian.txt" || true) errors, $(grep -c '^W:' "$stage/lintian.txt" || true) warnings"
