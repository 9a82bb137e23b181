#!/usr/bin/env bash
# The bash completion of tavolind-cli and the manual page know every command of the program's own help, and
# the completion offers what each position takes (commands, sub-commands, options, list names, object
# types, instance IDs from "instance list"), without ever asking for a password.
#   completion_check.sh CLI COMPLETION_FILE MANPAGE
set -uo pipefail
cli="$1"; completion="$2"; manpage="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
sorted() { tr ' ' '\n' | grep -v '^$' | sort | tr '\n' ' '; }

# The command words: of --help (two-blank indented lines of the command list), of the completion, of the
# manual page's COMMANDS section.
help_words="$("$cli" --help | sed -n '/^Commands/,/^$/s/^  \([a-z][a-z]*\).*/\1/p' | sort -u | tr '\n' ' ')"
completion_words="$(sed -n 's/^ *local commands="\(.*\)"/\1/p' "$completion" | sorted)"
man_words="$(sed -n '/^\.SH COMMANDS/,/^\.SH /{/^\.TP/{n;s/^\.B \([a-z][a-z]*\).*/\1/p}}' "$manpage" | sort -u | tr '\n' ' ')"
[[ -n $help_words ]] || fail "no commands in --help"
[[ $completion_words == "$help_words" ]] || fail "completion commands '$completion_words' != help '$help_words'"
[[ $man_words == "$help_words" ]] || fail "manual page commands '$man_words' != help '$help_words'"

# shellcheck source=/dev/null
source "$completion"
# complete LINE: the candidates for the last word of LINE as typed after "tavolind-cli " (a trailing blank
# starts a new word), sorted and blank-separated.
complete_line() {
  local words=()
  read -r -a words <<<"$1"
  [[ $1 == *" " || -z $1 ]] && words+=("")
  COMP_WORDS=("$cli" "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tavolind_cli </dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sorted
}
expect_completion() { # LINE EXPECTED
  local got
  got="$(complete_line "$1")"
  [[ $got == "$(sorted <<<"$2")" ]] || fail "'$1': got '$got', expected '$2'"
}

types="otAgendaItem otAgendaItemDocument otMeeting otMeetingDocument otUserDocument otWebDocument"
expect_completion "in"                                   "index init instance"
expect_completion "--"                                   "--data-dir --help --instance --password-stdin --version"
expect_completion "list "                                "agendaitems committees functions meetings notes parties
                                                          persons unread userdocuments userfolders webdocuments webfolders"
expect_completion "export "                              "$types"
expect_completion "export otA"                           "otAgendaItem otAgendaItemDocument"
expect_completion "instance "                            "add delete list set"
expect_completion "instance add --"                      "--body --help --name --oparl --url --user"
expect_completion "instance add --name X --u"            "--url --user"
expect_completion "instance set 1 --sync-enabled "       "0 1"
expect_completion "userdoc add f.pdf --link "            "$types"
expect_completion "userdoc add f.pdf --link otMeeting 5 --" "--folder --help --link"
expect_completion "password "                            "change"
expect_completion "note "                                "delete set"
expect_completion "note set "                            "$types"
expect_completion "--data-dir x sync --"                 "--help --instance --verbose"
expect_completion "help "                                "$help_words"
expect_completion "search Haushalt --"                   "--and --help --json"

# Instance IDs come from "instance list" of the data folder named on the line; without TAVOLIND_PASSWORD
# nothing is asked and nothing offered.
export TAVOLIND_PASSWORD="Vervollstaendigung-2026"
"$cli" --data-dir "$work/data" init >/dev/null 2>&1 && "$cli" --data-dir "$work/data" status >/dev/null 2>&1 ||
  fail "set-up of a data folder"
for line in "--data-dir $work/data instance delete " "--data-dir $work/data sync --instance " \
            "--data-dir $work/data --instance " "--data-dir $work/data instance set "; do
  expect_completion "$line" "1"
done
unset TAVOLIND_PASSWORD
got="$(timeout 10 bash -c "source '$completion'; COMP_WORDS=('$cli' --data-dir '$work/data' instance delete ''); COMP_CWORD=5; _tavolind_cli; echo \"\${COMPREPLY[*]}\"")"
[[ -z $got ]] || fail "instance IDs without TAVOLIND_PASSWORD: '$got'"

((failures == 0)) || exit 1
echo "completion ok: $help_words"
