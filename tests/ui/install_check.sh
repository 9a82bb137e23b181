#!/bin/sh
# Installs the build into a fresh prefix and checks that a desktop finds everything there.
#   install_check.sh CMAKE BUILD_DIR PREFIX
set -eu
cmake="$1"; build="$2"; prefix="$3"
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
s=share/tavolind
for f in bin/tavolind bin/tavolind-cli share/applications/tavolind.desktop \
         share/icons/hicolor/scalable/apps/tavolind.svg \
         $s/Hilfe.pdf $s/SessionTimeout.pdf $s/FileNotFound.pdf $s/FileNotViewable.pdf $s/DecryptError.pdf \
         $s/Background.png $s/StartUp; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/tavolind" ] || { echo "bin/tavolind is not executable"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/tavolind.desktop"
fi
# The entry starts the installed program by name and names the installed icon.
grep -qx 'Exec=tavolind' "$prefix/share/applications/tavolind.desktop"
grep -qx 'Icon=tavolind' "$prefix/share/applications/tavolind.desktop"
echo "install layout ok"
