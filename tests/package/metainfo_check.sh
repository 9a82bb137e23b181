#!/bin/sh
# The software-centre entry validates strictly (no network: the screenshot address is a setting), and every
# screenshot it names is one the desktop program's tests save, kept in docs/screenshots/.
#   metainfo_check.sh APPSTREAMCLI METAINFO SOURCE_DIR
set -eu
appstreamcli="$1"; metainfo="$2"; src="$3"
"$appstreamcli" validate --strict --no-net "$metainfo"
shots="$(sed -n 's|.*<image[^>]*>.*/\([^/<]*\)\.png</image>.*|\1|p' "$metainfo")"
[ -n "$shots" ] || { echo "no screenshots named"; exit 1; }
for shot in $shots; do
  [ -s "$src/docs/screenshots/$shot.png" ] || { echo "missing docs/screenshots/$shot.png"; exit 1; }
  grep -q "SaveScreenshot(.*\"$shot\"" "$src"/tests/ui/*.cpp || { echo "no test saves the screenshot $shot"; exit 1; }
done
echo "software-centre entry ok: $shots" | tr '\n' ' '; echo
