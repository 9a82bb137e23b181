#!/usr/bin/env bash
# The README's newcomer sequence with an OParl instance, end to end against the demo server's OParl
# endpoint: body choice, sync, lists, search, calendar, export, a local note, and refused addresses.
#   oparl_newcomer.sh CLI DEMO_SERVER
set -uo pipefail
cli="$1"
server="$2"
work="$(mktemp -d)"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR"
portfile="$work/port"
"$server" --host 127.0.0.1 --port 0 --port-file "$portfile" >/dev/null 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [[ -s "$portfile" ]] && break; sleep 0.1; done
port="$(cat "$portfile")"
system="http://127.0.0.1:$port/oparl/v1/system"
failures=0
fail() { echo "FAIL: $*" >&2; cat "$work/err" >&2; failures=$((failures + 1)); }
run() { # RC COMMAND...: runs the CLI, output in $work/out and $work/err
  local rc="$1"; shift
  "$cli" --data-dir "$work/data" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got -eq $rc ]] || fail "exit $got instead of $rc: $*"
}
export TAVOLIND_PASSWORD="e2e-Kennwort-lang-2024"

run 0 init
# Two bodies and no --body: exit 1, both listed, nothing added.
run 1 instance add --name Rat --oparl "$system"
grep -q "mehrere Körperschaften" "$work/err" && grep -q "Musterstadt" "$work/err" && grep -q "Beispielheim" "$work/err" ||
  fail "body list"
[[ ! -s "$work/out" ]] || fail "output on stdout"
run 1 instance add --name Rat --oparl "$system" --body Nirgendwo
run 1 instance add --name Rat --oparl "http://ris.example.org/oparl/v1/system"
grep -q "Unverschlüsselte Verbindungen" "$work/err" || fail "plain http refused"
run 0 instance list
[[ $(wc -l <"$work/out") -eq 1 ]] || fail "a refused add left an instance"

run 0 instance add --name Rat --oparl "$system" --body Musterstadt
id="$(cat "$work/out")"
[[ "$id" == 2 ]] || fail "new instance id $id"
run 0 sync
grep -q "Sync 2 erfolgreich durchgeführt." "$work/err" || fail "sync summary"
grep -q "übersprungen" "$work/err" || fail "placeholder instance skipped"
run 0 list meetings
[[ $(grep -c "Sitzung" "$work/out") -ge 10 ]] || fail "meetings listed"
meeting="$(awk 'NR==2 {print $NF}' "$work/out")"
run 0 list agendaitems "$meeting" --json
python3 -c "import json; j=json.load(open('$work/out')); assert len(j) >= 3 and any(a['restricted'] for a in j)" ||
  fail "agenda items with a non-public one"
run 0 search Lageplan
grep -q "otAgendaItemDocument" "$work/out" || fail "search finds file texts"
run 0 calendar "$work/rat.ics"
[[ $(grep -c "BEGIN:VEVENT" "$work/rat.ics") -ge 10 ]] || fail "calendar events"
run 0 list committees
grep -q "Haupt- und Finanzausschuss" "$work/out" || fail "committees"
run 0 list parties
grep -q "Grüne Mitte" "$work/out" || fail "parliamentary groups"
# A meeting document decrypted, and a note that stays on this computer.
run 0 search Einladung
doc="$(awk -F'\t' '$1 == "otMeetingDocument" {print $2; exit}' "$work/out")"
[[ -n "$doc" ]] || fail "search finds an invitation"
run 0 export otMeetingDocument "$doc" "$work/doc.pdf"
head -c 5 "$work/doc.pdf" | grep -q "%PDF-" || fail "exported document is a PDF"
run 0 note set otMeeting "$meeting" "Fragen zum Haushalt" --name "Vorbereitung Fraktionssitzung"
run 0 list notes
grep -q "Vorbereitung" "$work/out" || fail "local note"
run 0 sync
grep -q "Änderungen seit" "$work/err" || fail "second run asks for changes only"

if [[ $failures -gt 0 ]]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all OParl newcomer checks passed"
