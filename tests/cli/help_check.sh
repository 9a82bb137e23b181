#!/usr/bin/env bash
# --help, help COMMAND and --version of both programs: the answer on stdout, nothing on stderr, exit 0,
# no data touched; the version is the build's; a usage error still exits 2 with nothing on stdout.
#   help_check.sh TAVOLIND TAVOLIND_CLI VERSION
set -uo pipefail
desktop="$1"; cli="$2"; version="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/xdg"
mkdir -p "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # the desktop program answers without a display
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run RC PATTERN COMMAND...: exit code RC, stdout matching the extended regular expression PATTERN (empty
# pattern: stdout must be empty), stderr empty when RC is 0.
run() {
  local rc="$1" pattern="$2"; shift 2
  "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [[ $got == "$rc" ]] || fail "exit $got instead of $rc: $*"
  if [[ -z $pattern ]]; then
    [[ ! -s $work/out ]] || fail "output on stdout: $*"
  else
    grep -Eq -- "$pattern" "$work/out" || fail "stdout of '$*' lacks /$pattern/: $(head -3 "$work/out")"
  fi
  [[ $rc != 0 || ! -s $work/err ]] || fail "stderr of '$*': $(cat "$work/err")"
}

v="${version//./\\.}"
run 0 "^tavolind-cli $v\$" "$cli" --version
run 0 "^tavolind $v\$" "$desktop" --version
for form in --help -h help; do
  run 0 "^usage: tavolind-cli " "$cli" $form
  cmp -s "$work/out" <("$cli" --help) || fail "'$form' differs from --help"
done
run 0 "instance add --name N --url URL --user U" "$cli" --help
run 0 "TAVOLIND_SERVER_PASSWORD" "$cli" --help
run 0 "^  sync \[--instance ID\] \[--verbose\]" "$cli" help sync
run 0 "^  instance delete ID" "$cli" help instance
run 0 "^  calendar " "$cli" --data-dir "$work/d" calendar --help # --help after a command: that command's usage
run 0 "^  list meetings" "$cli" list --help
run 2 "" "$cli" help frobnicate
run 2 "" "$cli" help sync extra
run 2 "" "$cli" frobnicate
run 2 "" "$cli"
run 0 "localdata" "$desktop" --help
run 0 "/update" "$desktop" --help
run 0 "^usage: tavolind " "$desktop" -h
# Nothing was created: no base folder, no data folder.
[[ ! -e $XDG_DATA_HOME && ! -e $work/d ]] || fail "a data folder was created by --help"

((failures == 0)) || exit 1
echo "help and version ok"
