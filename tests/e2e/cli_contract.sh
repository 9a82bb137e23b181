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

export TAVOLIND_PASSWORD="e2e-Kennwort-lang-2024"
expect 2 yes -- "$cli" --data-dir "$data" frobnicate
expect 2 yes -- "$cli" --data-dir "$data" list --bogus
expect 1 yes -- "$cli" --data-dir "$data" status            # not set up yet
expect 0 yes -- "$cli" --data-dir "$data" init
expect 1 yes -- "$cli" --data-dir "$data" init              # already set up
TAVOLIND_PASSWORD=falsch expect 1 yes -- "$cli" --data-dir "$data" status
grep -q "Fehler beim Anmelden" "$work/err" || { echo "FAIL: login message" >&2; failures=$((failures + 1)); }
echo "$TAVOLIND_PASSWORD" | TAVOLIND_PASSWORD= expect 0 no -- "$cli" --data-dir "$data" --password-stdin status

# The first instance has no credentials: a sync warns and fails; it cannot be deleted as the last one.
expect 1 yes -- "$cli" --data-dir "$data" sync
grep -q "^W: RIS-URL, Benutzername oder Passwort sind leer" "$work/err" || { echo "FAIL: warning" >&2; failures=$((failures + 1)); }
expect 1 yes -- "$cli" --data-dir "$data" instance delete 1

TAVOLIND_SERVER_PASSWORD=demo expect 0 no -- "$cli" --data-dir "$data" instance add --name Demo \
  --url "http://127.0.0.1:$port" --user demo
id="$(cat "$work/out")"
expect 0 no -- "$cli" --data-dir "$data" instance list --json
json_check "len(j)==2 and all('rispassword' not in o and 'risusername' not in o for o in j) and j[1]['risurl'].endswith(':$port')"
expect 0 no -- "$cli" --data-dir "$data" sync --instance "$id"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" list meetings --json
json_check "len(j)>0 and all(o['meetingdate'].endswith('.000Z') for o in j) and 'committeeid' in j[0]"
meeting="$(python3 -c "import json; print(json.load(open('$work/out'))[0]['id'])")"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" list agendaitems "$meeting" --json
json_check "all(o['meetingid']=='$meeting' for o in j)"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" search Haushalt --json
json_check "len(j)>0 and all('objecttype' in o for o in j)"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" status --json
json_check "any(o['id']=='$id' and o['indexstate']==2 and o['accessdenied']==0 for o in j)"

# A personal document in a virtual category is kept out of it; deleting the category is refused.
printf 'hallo' >"$work/doc.txt"
expect 0 no -- "$cli" --data-dir "$data" --instance "$id" userdoc add "$work/doc.txt"
doc="$(cat "$work/out")"
expect 0 yes -- "$cli" --data-dir "$data" --instance "$id" export otUserDocument "$doc" "$work/back.txt"
cmp -s "$work/doc.txt" "$work/back.txt" || { echo "FAIL: export differs" >&2; failures=$((failures + 1)); }
expect 2 yes -- "$cli" --data-dir "$data" --instance "$id" export otNoSuchType 1 "$work/x"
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

# Password change keeps the data; the old password stops working.
TAVOLIND_NEW_PASSWORD="e2e-Neues-Kennwort-2025" expect 0 yes -- "$cli" --data-dir "$data" password change
TAVOLIND_PASSWORD="e2e-Neues-Kennwort-2025" expect 0 no -- "$cli" --data-dir "$data" --instance "$id" list notes
expect 1 yes -- "$cli" --data-dir "$data" status
# Reset deletes everything.
TAVOLIND_NEW_PASSWORD="e2e-Drittes-Kennwort-26" expect 0 yes -- "$cli" --data-dir "$data" reset
TAVOLIND_PASSWORD="e2e-Drittes-Kennwort-26" expect 0 no -- "$cli" --data-dir "$data" instance list --json
json_check "len(j)==1 and j[0]['name']=='Mandantenbezeichnung'"

[[ $failures -eq 0 ]] && echo "cli contract ok"
exit $((failures > 0))
