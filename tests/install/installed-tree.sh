#!/usr/bin/env bash
# cmake --install of the build into a staging root, at the prefix /usr/local: every file where the
# editors look for everyone's, and nothing else; then the installed program, with the build folder
# out of its reach, finds its own bundle and installs the editors' files for one user from its
# installed copies, and melt lists the installed mixer.
#   installed-tree.sh BUILD PRIVATE   (PRIVATE: the program's own folder below the prefix, lib/glintweave)
set -euo pipefail
build=$(cd "${1:?usage: installed-tree.sh BUILD PRIVATE}" && pwd)
private=${2:?usage: installed-tree.sh BUILD PRIVATE}
stage=$(mktemp -d "${TMPDIR:-/tmp}/glintstage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
stage=$(cd "$stage" && pwd -P)
root=$stage/root
fail() { echo "FAILED: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr/local >"$stage/install.log" 2>&1 ||
  { cat "$stage/install.log" >&2; fail "cmake --install"; }

bundle=usr/local/$private/Glintweave.bundle
expected=(
  usr/local/bin/glintweave
  "usr/local/$private/libglintplatform.so"
  "$bundle/Contents/Info.json"
  "$bundle/Contents/Linux/Glintweave.so"
  "$bundle/Contents/Resources/Glintweave.rsrc"
  "$bundle/Contents/Resources/about.json"
  "$bundle/Contents/Resources/manual.pdf"
  "$bundle/Contents/Resources/quellisand.json"
  usr/local/lib/frei0r-1/glintweave.so
  usr/local/share/kdenlive/transitions/glintweave.xml
  usr/local/share/kdenlive/transitions/glintweave_automatic.xml
  "usr/local/share/kdenlive/lumas/HD/Glintweave 1920x1080.pgm"
  "usr/local/share/kdenlive/lumas/HD/Glintweave 3840x2160.pgm"
  "usr/local/share/kdenlive/lumas/HD/Glintweave 1280x720.pgm"
  "usr/local/share/kdenlive/lumas/HD/Glintweave 1080x1920.pgm"
  "usr/local/share/kdenlive/lumas/HD/Glintweave 1080x1080.pgm"
  "usr/local/share/kdenlive/lumas/PAL/Glintweave 720x576.pgm"
  "usr/local/share/kdenlive/lumas/NTSC/Glintweave 720x480.pgm"
  usr/local/share/doc/glintweave/changelog.gz
  usr/local/share/doc/glintweave/copyright
  usr/local/share/doc/glintweave/manual.pdf
  usr/local/share/man/man1/glintweave.1.gz
  # Debian's OBS Studio loads modules from /usr only.
  usr/lib/x86_64-linux-gnu/obs-plugins/glintweave.so
  usr/share/obs/obs-plugins/glintweave/glintweave.effect
  usr/share/obs/obs-plugins/glintweave/locale/en-US.ini
)
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . ! -type d -printf '%P\n' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
# Only the program is executable; every folder is open to all.
[ "$(cd "$root" && find . -type f -perm /111 -printf '%P\n')" = usr/local/bin/glintweave ] ||
  fail "executable files: $(cd "$root" && find . -type f -perm /111 -printf '%P ')"
[ -z "$(find "$root" -type d ! -perm 755)" ] || fail "folders not 755: $(find "$root" -type d ! -perm 755)"
! grep -rlF "$build" "$root" || fail "installed files name the build folder"

# The program's runs: in a home of the test's own, the build folder hidden under an empty one.
mkdir "$stage/home"
program=$root/usr/local/bin/glintweave
run() {
  env -u GLINTWEAVE_BUNDLE -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u DESTDIR HOME="$stage/home" \
    unshare --map-root-user --mount sh -c 'mount -t tmpfs none "$0" && [ -z "$(ls -A "$0")" ] && exec "$@"' \
    "$build" "$@"
}
run true || fail "cannot hide the build folder in a mount namespace (unshare)"

run "$program" info >"$stage/info.txt" 2>&1 || { cat "$stage/info.txt" >&2; fail "glintweave info"; }
grep -qxF "Plug-in bundle $root/$bundle (org.glintweave.dissolve)" "$stage/info.txt" ||
  { cat "$stage/info.txt" >&2; fail "info did not load the installed bundle"; }

run "$program" install --user >"$stage/user.txt" 2>&1 || { cat "$stage/user.txt" >&2; fail "glintweave install --user"; }
home=$stage/home
same() { cmp -s "$1" "$2" || fail "$1 is not $2"; }
same "$home/.frei0r-1/lib/glintweave.so" "$root/usr/local/lib/frei0r-1/glintweave.so"
same "$home/.local/share/kdenlive/transitions/glintweave.xml" "$root/usr/local/share/kdenlive/transitions/glintweave.xml"
same "$home/.config/obs-studio/plugins/glintweave/bin/64bit/glintweave.so" \
  "$root/usr/lib/x86_64-linux-gnu/obs-plugins/glintweave.so"
same "$home/.config/obs-studio/plugins/glintweave/data/glintweave.effect" \
  "$root/usr/share/obs/obs-plugins/glintweave/glintweave.effect"
# The maps the install drew are the ones 'install' draws.
for map in "$root"/usr/local/share/kdenlive/lumas/*/*.pgm; do
  same "$home/.local/share/kdenlive/lumas/${map#"$root"/usr/local/share/kdenlive/lumas/}" "$map"
done

# The installed files are the package's or the administrator's, never install --system's.
if run "$program" install --system >"$stage/system.txt" 2>&1; then fail "install --system ran from an install"; fi
[ "$(wc -l <"$stage/system.txt")" -eq 1 ] || { cat "$stage/system.txt" >&2; fail "install --system said more than a line"; }

if command -v melt >/dev/null; then
  FREI0R_PATH=$root/usr/local/lib/frei0r-1 melt -query transitions 2>/dev/null | grep -qw 'frei0r\.glintweave' ||
    fail "melt does not list frei0r.glintweave from the installed mixer"
fi
echo "installed tree: ${#expected[@]} files in place; the installed program runs from them"
