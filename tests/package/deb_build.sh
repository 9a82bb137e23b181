#!/bin/sh
# Builds the Debian package of the build folder into OUT_DIR.
#   deb_build.sh CPACK BUILD_DIR OUT_DIR
set -eu
cpack="$1"; build="$2"; out="$3"
rm -rf "$out"
mkdir -p "$out"
cd "$build"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"; exit 1
fi
ls "$out"/tavolind_*.deb
