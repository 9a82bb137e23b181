#!/usr/bin/env bash
# The package unpacked into a scratch root (dpkg -x) has every file where the installed programs and the
# desktop look for it; the unpacked command-line program finds its shipped files there; every file belongs to
# root and no folder is writable by others (so the desktop program sees a system-wide install, which the
# package manager updates); the dependencies came from dpkg-shlibdeps.
#   deb_layout_check.sh DEB_DIR VERSION
set -euo pipefail
deb="$(ls "$1"/tavolind_*.deb)"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg -x "$deb" "$root"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

shipped=usr/share/tavolind
for f in usr/bin/tavolind usr/bin/tavolind-cli \
         $shipped/Hilfe.pdf $shipped/SessionTimeout.pdf $shipped/FileNotFound.pdf $shipped/FileNotViewable.pdf \
         $shipped/DecryptError.pdf $shipped/Background.png $shipped/StartUp/Liesmich.txt \
         usr/share/applications/tavolind.desktop usr/share/icons/hicolor/scalable/apps/tavolind.svg \
         usr/share/metainfo/de.tavolind.Tavolind.metainfo.xml \
         usr/share/man/man1/tavolind.1.gz usr/share/man/man1/tavolind-cli.1.gz \
         usr/share/bash-completion/completions/tavolind-cli \
         usr/share/doc/tavolind/copyright usr/share/doc/tavolind/changelog.gz; do
  [[ -f $root/$f ]] || fail "missing in the package: $f"
done
# Nothing of the build tree's program-folder layout is left in bin/.
extra="$(ls "$root/usr/bin" | grep -vx 'tavolind\|tavolind-cli' || true)"
[[ -z $extra ]] || fail "unexpected files in usr/bin: $extra"

# The unpacked programs run from the scratch root: versions, and the shipped "StartUp" folder copied into
# the base folder at the first login, found through the installed layout.
[[ "$("$root/usr/bin/tavolind-cli" --version)" == "tavolind-cli $version" ]] || fail "tavolind-cli --version"
[[ "$("$root/usr/bin/tavolind" --version)" == "tavolind $version" ]] || fail "tavolind --version"
export XDG_RUNTIME_DIR="$work/run" TAVOLIND_PASSWORD="Paket-Kennwort-lang-2026"
mkdir -p "$XDG_RUNTIME_DIR"
"$root/usr/bin/tavolind-cli" --data-dir "$work/base" init >/dev/null 2>&1 || fail "init with the unpacked program"
"$root/usr/bin/tavolind-cli" --data-dir "$work/base" status >/dev/null 2>"$work/err" || { cat "$work/err"; fail "status"; }
cmp -s "$root/$shipped/StartUp/Liesmich.txt" "$work/base/Liesmich.txt" ||
  fail "the unpacked program did not copy its StartUp folder from $shipped"

# Owners and modes as dpkg installs them.
listing="$(dpkg-deb -c "$deb")"
wrong_owner="$(awk '$2 != "root/root"' <<<"$listing")"
[[ -z $wrong_owner ]] || fail "files not owned by root: $wrong_owner"
writable="$(awk '$1 ~ /^.....w|^........w/' <<<"$listing")"
[[ -z $writable ]] || fail "writable by group or others: $writable"
[[ "$(awk '$6 == "./usr/bin/" {print $1}' <<<"$listing")" == drwxr-xr-x ]] || fail "usr/bin is not 0755"

# Dependencies from dpkg-shlibdeps: the libraries the programs link, with versions.
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 libcurl4 libssl3; do
  grep -q "\b$lib (>= " <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "package version is not $version"

(( failures == 0 )) || exit 1
echo "package layout ok: $(wc -l <<<"$listing") entries"
