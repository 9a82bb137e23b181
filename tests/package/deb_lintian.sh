#!/bin/sh
# lintian on the package: no error and no warning. No warning is accepted; the information tags it shows
# with --info (the shipped PDFs and "Liesmich.txt" counted as documentation outside /usr/share/doc, which
# the program itself opens; no bind-now and fortify hardening, which the build does not ask for; library
# strings taken for spelling errors) do not fail.
#   deb_lintian.sh LINTIAN DEB_DIR
set -eu
lintian="$1"
deb="$(ls "$2"/tavolind_*.deb)"
"$lintian" --fail-on error,warning --tag-display-limit 0 "$deb"
echo "lintian ok"
