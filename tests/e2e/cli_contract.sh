#!/usr/bin/env bash
# The tavolind-cli contract end to end against the demo server on a fresh data folder:
# exit codes 0/1/2, nothing on stdout on errors, JSON with column names and UTC dates.
#   cli_contract.sh CLI DEMO_SERVER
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
data="$work/data"
failures=0

# expect RC OUT_MUST_BE_EMPTY(yes|no) -- command...
expect() {
  local rc="$1" empty="$2"; shift 3
  local out
  out="$("$@" 2>"$work/err")"
  local got=$?
  if [[ $got -ne $rc ]]; then
    echo "FAIL: expected exit $rc, got $got: $*" >&2; cat "$work/err" >&2; failures=$((failures + 1))
  elif [[ $empty == yes && -n "$out" ]]; then
    echo "FAIL: output on stdout: $*" >&2; failures=$((failures + 1))
  fi
  printf '%s' "$out" >"$work/out"
}
json_check() { # python expression over the parsed output in variable j
  if ! python3 -c "import json,sys; j=json.load(open('$work/out')); sys.exit(0 if ($1) else 1)"; then
    echo "FAIL: json check: $1" >&2; cat "$work/out" >&2; failures=$((failures + 1))
  fi
}

check() { # DESCRIPTION COMMAND...: a plain check that counts as a failure when the command fails
  local what="$1"; shift
  if ! "$@"; then echo "FAIL: $what" >&2; failures=$((failures + 1)); fi
}
# The system's Python with Debian's python3-icalendar (a pyenv Python first in PATH may lack it).
py=/usr/bin/python3; [[ -x $py ]] || py=python3

export TAVOLIND_PASSWORD="e2e-Kennwort-lang-2024"
expect 2 yes -- "$cli" --data-dir "$data" frobnicate
expect 2 yes -- "$cli" --data-dir "$data" list --bogus
expect 1 yes -- "$cli" --data-dir "$data" status            # not set up yet

# Weak app passwords are refused with the strength message and create nothing.
for weak in aaaa demo 12345678; do
  TAVOLIND_PASSWORD="$weak" expect 1 yes -- "$cli" --data-dir "$data" init
  check "weak '$weak': message" grep -q "^E: Passwort-Stärke: Zu schwach." "$work/err"
  check "weak '$weak': no meta database" test ! -e "$data/data/meta.s3db"
done
expect 0 yes -- "$cli" --data-dir "$data" init
expect 1 yes -- "$cli" --data-dir "$data" init              # already set up
TAVOLIND_PASSWORD=falsch expect 1 yes -- "$cli" --data-dir "$data" status
grep -q "Fehler beim Anmelden" "$work/err" || { echo "FAIL: login message" >&2; failures=$((failures + 1)); }
echo "$TAVOLIND_PASSWORD" | TAVOLIND_PASSWORD= expect 0 no -- "$cli" --data-dir "$data" --password-stdin status

# The first instance is a placeholder without address: sync skips it with a warning naming it, and with
# nothing left to synchronise fails with a hint; it cannot be deleted as the last one.
expect 1 yes -- "$cli" --data-dir "$data" sync
check "placeholder skipped" grep -q "^W: Instanz 1 (Mandantenbezeichnung) ist nicht eingerichtet" "$work/err"
check "nothing to synchronise" grep -q "^E: Es gibt keine Instanz, die synchronisiert werden kann" "$work/err"
expect 1 yes -- "$cli" --data-dir "$data" sync --instance 1
expect 1 yes -- "$cli" --data-dir "$data" instance delete 1

# The first run exactly as a newcomer types it: no --instance anywhere.
TAVOLIND_SERVER_PASSWORD=demo expect 0 no -- "$cli" --data-dir "$data" instance add --name Demo \
  --url "http://127.0.0.1:$port" --user demo
id="$(cat "$work/out")"
expect 0 no -- "$cli" --data-dir "$data" instance list --json
json_check "len(j)==2 and all('rispassword' not in o and 'risusername' not in o for o in j) and j[1]['risurl'].endswith(':$port')"
expect 0 no -- "$cli" --data-dir "$data" sync
check "placeholder skipped, no failure" grep -q "^W: Instanz 1 (Mandantenbezeichnung) ist nicht eingerichtet" "$work/err"
check "run succeeded" grep -q "^I: Sync $id erfolgreich durchgeführt." "$work/err"
check "no per-object progress by default" bash -c "! grep -q '% von\|\[[0-9]*/[0-9]*\]' '$work/err'"
check "no errors" bash -c "! grep -q '^E:' '$work/err'"
expect 0 no -- "$cli" --data-dir "$data" list meetings --json
json_check "len(j)>0 and all(o['meetingdate'].endswith('.000Z') for o in j) and 'committeeid' in j[0]"
meetings="$(python3 -c "import json; print(len(json.load(open('$work/out'))))")"
meeting="$(python3 -c "import json; print(json.load(open('$work/out'))[0]['id'])")"
expect 0 no -- "$cli" --data-dir "$data" list meetings
check "meeting table: header and one line per meeting" \
  test "$(head -1 "$work/out" | tr -s ' ')" = "Datum Zeit Gremium Sitzung Status ID" -a "$(grep -c '' "$work/out")" -eq $((meetings + 1))
check "meeting table: German dates" bash -c "tail -n +2 '$work/out' | grep -qE '^[0-3][0-9]\.[01][0-9]\.20[0-9]{2}  '"
expect 0 no -- "$cli" --data-dir "$data" list agendaitems "$meeting" --json
json_check "all(o['meetingid']=='$meeting' for o in j)"
expect 0 no -- "$cli" --data-dir "$data" search Haushalt --json
json_check "len(j)>0 and all('objecttype' in o for o in j)"
expect 0 no -- "$cli" --data-dir "$data" status --json
json_check "any(o['id']=='$id' and o['indexstate']==2 and o['accessdenied']==0 and o['active']==1 for o in j)"
# A personal document is found by a word that only the server's word list holds (from its content).
expect 0 no -- "$cli" --data-dir "$data" search Investitionen
check "personal document found by a server word" grep -q "^otUserDocument	.*	Notizen Haushaltsklausur$" "$work/out"

# The calendar of the meeting list's range, read by an independent parser.
expect 0 yes -- "$cli" --data-dir "$data" calendar "$work/sitzungen.ics"
check "calendar read back" "$py" - "$work/sitzungen.ics" "$meetings" "127.0.0.1:$port" <<'PY'
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
events = cal.walk('VEVENT')
uids = [str(e['UID']) for e in events]
ok = len(events) == int(sys.argv[2]) and len(set(uids)) == len(uids)
ok = ok and all(u.startswith('sitzung-') and u.endswith('@' + sys.argv[3]) for u in uids)
ok = ok and all(e.get('DTSTART') is not None and str(e.get('SUMMARY', '')) for e in events)
sys.exit(0 if ok else 1)
PY
expect 2 yes -- "$cli" --data-dir "$data" calendar --from 2026-12-31 --until 2026-01-01 "$work/x.ics"
expect 2 yes -- "$cli" --data-dir "$data" calendar --from 31.02.2026 "$work/x.ics"
expect 1 yes -- "$cli" --data-dir "$data" calendar "$work/fehlt/x.ics"
check "calendar: message" grep -q "^E: Die Kalenderdatei .* Der Ordner .* existiert nicht." "$work/err"
check "calendar: no file" test ! -e "$work/x.ics" -a ! -e "$work/fehlt"

# Two configured instances, one server down: the other is synchronised, exit 1, the failing one named.
TAVOLIND_SERVER_PASSWORD=demo expect 0 no -- "$cli" --data-dir "$data" instance add --name Ausfall \
  --url "http://127.0.0.1:1" --user demo
down="$(cat "$work/out")"
expect 1 yes -- "$cli" --data-dir "$data" sync
check "down: other run succeeded" grep -q "^I: Sync $id erfolgreich durchgeführt." "$work/err"
check "down: failing instance named" grep -q "^E: Synchronisierung der Instanz $down (Ausfall) ist fehlgeschlagen." "$work/err"
expect 0 yes -- "$cli" --data-dir "$data" instance delete "$down"

# A personal document in a virtual category is kept out of it; deleting the category is refused.
printf 'hallo' >"$work/doc.txt"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" userdoc add "$work/doc.txt"
doc="$(cat "$work/out")"
expect 0 yes -- "$cli" --data-dir "$data" --instance "$id" export otUserDocument "$doc" "$work/back.txt"
cmp -s "$work/doc.txt" "$work/back.txt" || { echo "FAIL: export differs" >&2; failures=$((failures + 1)); }
expect 2 yes -- "$cli" --data-dir "$data" --instance "$id" export otNoSuchType 1 "$work/x"
# A personal PDF whose word "Sitzungsgeld" stands only on its page 3: userdoc add leaves its text to the
# next index run, which reads it (progress and end on stderr); then search shows page and snippet.
"$py" - "$work/protokoll.pdf" <<'PY'
import sys, zlib
pages = [["Protokoll der Sitzung", "Tagesordnung"], ["Bericht der Verwaltung"],
         ["Das Sitzungsgeld der Mitglieder", "steigt ab Januar."]]
objs = ["<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (4 + 2 * i) for i in range(len(pages))), len(pages)),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
for i, lines in enumerate(pages):
    body = "BT /F1 12 Tf 14 TL 72 760 Td " + " ".join("(%s) Tj T*" % l for l in lines) + " ET"
    objs.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                "/Contents %d 0 R >>" % (5 + 2 * i))
    objs.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(body), body))
out, offsets = "%PDF-1.7\n", []
for n, o in enumerate(objs):
    offsets.append(len(out))
    out += "%d 0 obj\n%s\nendobj\n" % (n + 1, o)
xref = len(out)
out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1) + "".join("%010d 00000 n \n" % o for o in offsets)
out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "w", encoding="latin-1").write(out)
PY
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" userdoc add "$work/protokoll.pdf"
pdfdoc="$(cat "$work/out")"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" search Sitzungsgeld --json
json_check "not any(o['id']=='$pdfdoc' and o['objecttype']==10 for o in j)"
expect 0 yes -- "$cli" --data-dir "$data" --instance "$id" index
check "index: text job ran" grep -q "^I: Volltext $id beendet, Dokumente: [1-9]" "$work/err"
check "index: no warnings" bash -c "! grep -q '^[WE]:' '$work/err'"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" search Sitzungsgeld --json
json_check "any(o['id']=='$pdfdoc' and o['objecttype']==10 and o['page']==3 and '«Sitzungsgeld»' in o['snippet'] for o in j)"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" search sitzungsgeld
check "text output: snippet on a second line" "$py" - "$work/out" "$pdfdoc" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
at = [i for i, l in enumerate(lines) if l.startswith("otUserDocument\t%s\t" % sys.argv[2])]
ok = len(at) == 1 and lines[at[0] + 1] == "\tS. 3: Das \u00abSitzungsgeld\u00bb der Mitglieder steigt ab Januar."
if not ok:
    print(lines, file=sys.stderr)
sys.exit(0 if ok else 1)
PY
# The plain output names the same objects in the same order as --json: one line "type<TAB>id<TAB>name"
# each, and below it "<TAB>S. page: snippet" where --json has a snippet.
for text in sitzungsgeld Haushalt; do
  expect 0 no -- "$cli" --data-dir "$data" --instance "$id" search "$text" --json
  cp "$work/out" "$work/search.json"
  expect 0 no -- "$cli" --data-dir "$data" --instance "$id" search "$text"
  check "text output of '$text' matches --json" "$py" - "$work/search.json" "$work/out" <<'PY'
import json, sys
names = {3: "otMeeting", 4: "otAgendaItem", 5: "otWebDocument", 6: "otMeetingDocument",
         7: "otAgendaItemDocument", 9: "otNote", 10: "otUserDocument"}
lines = []
for o in json.load(open(sys.argv[1], encoding="utf-8")):
    lines.append("%s\t%s\t%s\n" % (names[o["objecttype"]], o["id"], o["name"]))
    if "snippet" in o:
        lines.append("\tS. %d: %s\n" % (o["page"], o["snippet"]))
text = open(sys.argv[2], encoding="utf-8", newline="").read()
ok = len(lines) > 0 and text == "".join(lines).rstrip("\n")  # the script's capture drops the last line break
if not ok:
    print(text, "".join(lines), file=sys.stderr)
sys.exit(0 if ok else 1)
PY
done
expect 0 yes -- "$cli" --data-dir "$data" --instance "$id" index
check "index again: nothing read twice" bash -c "! grep -q 'Volltext' '$work/err'"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" note set otMeeting "$meeting" "Meine Notiz"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" list notes --json
json_check "any(o['note']=='Meine Notiz' for o in j)"

# A run that fails inside a phase (broken meeting list) reports its error and exits 1; so does one that
# fails at the connection test (unsupported server version). Afterwards a clean run exits 0 again.
scenario() { curl -s -o /dev/null -d '' -X POST "http://127.0.0.1:$port/admin/scenario?$1"; }
for fault in "malformed-json%3Dmeetings" "version%3D10"; do
  scenario "add=$fault"
  expect 1 yes -- "$cli" --data-dir "$data" sync --instance "$id"
  grep -q "^E: Sync $id: Es sind Fehler aufgetreten!" "$work/err" || { echo "FAIL: no error line ($fault)" >&2; failures=$((failures + 1)); }
  scenario "remove=${fault%%%3D*}"
done
expect 0 no -- "$cli" --data-dir "$data" sync --instance "$id"

# A weak new password is refused and changes nothing; --allow-weak-password takes it with a warning.
TAVOLIND_NEW_PASSWORD=aaaa expect 1 yes -- "$cli" --data-dir "$data" password change
check "weak change: message" grep -q "^E: Passwort-Stärke: Zu schwach. Das Kennwort wurde NICHT geändert." "$work/err"
TAVOLIND_NEW_PASSWORD=aaaa expect 1 yes -- "$cli" --data-dir "$data" reset
expect 0 no -- "$cli" --data-dir "$data" list notes     # the old password still opens everything
TAVOLIND_NEW_PASSWORD=aaaa expect 0 yes -- "$cli" --data-dir "$data" password change --allow-weak-password
check "weak change allowed: warning" grep -q "^W: Passwort-Stärke: Zu schwach." "$work/err"
strong="$TAVOLIND_PASSWORD"
TAVOLIND_PASSWORD=aaaa TAVOLIND_NEW_PASSWORD="$strong" expect 0 yes -- "$cli" --data-dir "$data" password change

# Password change keeps the data; the old password stops working.
TAVOLIND_NEW_PASSWORD="e2e-Neues-Kennwort-2025" expect 0 yes -- "$cli" --data-dir "$data" password change
TAVOLIND_PASSWORD="e2e-Neues-Kennwort-2025" expect 0 no -- "$cli" --data-dir "$data" --instance "$id" list notes
expect 1 yes -- "$cli" --data-dir "$data" status
# Reset deletes everything.
TAVOLIND_NEW_PASSWORD="e2e-Drittes-Kennwort-26" expect 0 yes -- "$cli" --data-dir "$data" reset
TAVOLIND_PASSWORD="e2e-Drittes-Kennwort-26" expect 0 no -- "$cli" --data-dir "$data" instance list --json
json_check "len(j)==1 and j[0]['name']=='Mandantenbezeichnung'"

# A demo set-up with a weak password on purpose, and every progress line with --verbose.
demo="$work/demo"
TAVOLIND_PASSWORD=demo expect 0 yes -- "$cli" --data-dir "$demo" init --allow-weak-password
check "weak init allowed: warning" grep -q "^W: Passwort-Stärke: Zu schwach." "$work/err"
TAVOLIND_PASSWORD=demo TAVOLIND_SERVER_PASSWORD=demo expect 0 no -- "$cli" --data-dir "$demo" instance add \
  --name Demo --url "http://127.0.0.1:$port" --user demo
TAVOLIND_PASSWORD=demo expect 0 yes -- "$cli" --data-dir "$demo" sync --verbose
check "verbose: download progress lines" grep -q "^I: Sync .*% von [0-9]* KB$" "$work/err"

[[ $failures -eq 0 ]] && echo "cli contract ok"
exit $((failures > 0))
