#!/usr/bin/env bash
# Glintweave's one entry point for a newcomer:
#   ./build.sh                  installs what building needs, builds the program, its bundle and the editors' files
#   ./build.sh demo             the same, then renders the demonstration
#   ./build.sh install [PREFIX] the same, then installs it all below PREFIX (default /usr/local), as root
#   ./build.sh deb              the same, then makes the Debian package ./glintweave_VERSION_ARCH.deb
#   ./build.sh test             installs what the tests need too, builds all targets and runs every test
set -euo pipefail
cd "$(dirname "$0")"
start=$(date +%s)
took() {
  local s=$(( $(date +%s) - start ))
  printf '%d min %02d s' $((s / 60)) $((s % 60))
}
# The program alone, with one line a step and the compiler's progress; $2 names the package lists.
build_program() {
  local lists=${2:-program}
  echo "[1/$1] packages: checking scripts/packages/program.txt$([ "$lists" = program ] || echo " and $lists.txt")"
  scripts/install-deps.sh "$lists"
  echo "[2/$1] building build/native (log: build/program.build.log) after $(took)"
  GLINT_PROGRESS=1 scripts/build-target.sh program >/dev/null
  echo "      built: build/native/glintweave after $(took)"
}
# The deepest existing folder of $1, where installing first writes.
existing() {
  local folder=$1
  while [ ! -e "$folder" ]; do folder=$(dirname "$folder"); done
  echo "$folder"
}
case "${1:-}" in
  "")
    build_program 2
    echo "done in $(took); try build/native/glintweave --help"
    ;;
  demo)
    build_program 3
    echo "[3/3] rendering the demonstration into glintweave-demo/"
    build/native/glintweave demo -o glintweave-demo
    echo "done in $(took); contact sheet: $(pwd)/glintweave-demo/contact-sheet.png"
    ;;
  install)
    prefix=${2:-/usr/local}
    case "$prefix" in /*) ;; *) echo "error: the prefix is a full path, not '$prefix'" >&2; exit 2 ;; esac
    # Debian's OBS Studio loads modules from /usr only: an install into /usr/local writes there too.
    for folder in "$prefix" $([ "$prefix" = /usr/local ] && echo /usr); do
      if [ ! -w "$(existing "$folder")" ]; then
        echo "error: no permission to write below $folder: run 'sudo ./build.sh install${2:+ $2}'" >&2
        exit 1
      fi
    done
    build_program 3
    echo "[3/3] installing below $prefix (log: build/install.log)"
    cmake --install build/native --prefix "$prefix" --strip >build/install.log 2>&1 ||
      { tail -n 20 build/install.log >&2; exit 1; }
    echo "done in $(took); $(grep -c "" build/native/install_manifest.txt) files, listed in build/native/install_manifest.txt"
    ;;
  deb)
    build_program 3 deb
    echo "[3/3] packaging (log: build/package.log)"
    rm -rf build/package
    (cd build/native && cpack -G DEB -B ../package) >build/package.log 2>&1 ||
      { tail -n 20 build/package.log >&2; exit 1; }
    deb=$(cd build/package && ls glintweave_*.deb)
    mv "build/package/$deb" . && rm -rf build/package
    echo "done in $(took); install it with: sudo apt install ./$deb"
    ;;
  test)
    scripts/install-deps.sh
    scripts/test-all.sh
    ;;
  *)
    echo "usage: ./build.sh [demo|install [PREFIX]|deb|test]" >&2
    exit 2
    ;;
esac
