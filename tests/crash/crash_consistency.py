#!/usr/bin/env python3
"""Kills tavolind-cli with SIGKILL at points spread over its work and checks what survives.

  crash_consistency.py CLI DEMO_SERVER [--report FILE] [--only sync|local]

1. `sync` against the demo server (answers delayed, so the run lasts), killed at 25 points: by elapsed
   time and by the progress lines seen (lists, downloads, word index, user-data upload, final commit).
   After each kill the next command logs in, `sync` completes, and the data folder equals that of an
   uninterrupted run: every server record (decrypted), every stored file (decrypted), the word index's
   answers; no ".part", temporary or unreferenced file is left; the note, the personal document and the
   PDF version made before the run are on the server and in the folder exactly once.
2. `note set`, `userdoc add` of a large file, `password change` and the login that strengthens an older
   encryption header, each killed at 10 points: afterwards the old or the new state is there, whole.
Each folder is read by an independent reader of the stored formats (tavolind_store.py). The kill points
and what they hit are printed (and written to --report).
"""
import hashlib
import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tavolind_store  # noqa: E402

CLI, SERVER = sys.argv[1], sys.argv[2]
REPORT = sys.argv[sys.argv.index("--report") + 1] if "--report" in sys.argv else None
# --only sync|local runs one half (when looking into a fault).
ONLY = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv else None
PASSWORD = "Absturz-Kennwort-lang-2024"
NEW_PASSWORD = "Neues-Kennwort-nach-Absturz-77"
NOTE_OBJECT = None  # a meeting of the server, found at the start
SEARCHES = ["HAUSHALT", "SITZUNG", "RAT", "PLAN", "NOTIZ", "ER"]
# Stored times of the run itself (when it synchronised), not data: they differ between any two runs.
VOLATILE_COLUMNS = {"lastsync"}

work = tempfile.mkdtemp(prefix="tavolind-crash-")
failures = []
report = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what, file=sys.stderr, flush=True)


def note(line):
    report.append(line)
    print(line, flush=True)


def environment(password=PASSWORD, **extra):
    env = dict(os.environ, TAVOLIND_PASSWORD=password, XDG_RUNTIME_DIR=os.path.join(work, "run"))
    env.update(extra)
    return env


def cli(base, *args, password=PASSWORD, check=True, **extra):
    """Runs one command to its end; (exit code, stdout, stderr)."""
    p = subprocess.run([CLI, "--data-dir", base, *args], capture_output=True, text=True,
                       env=environment(password, **extra), timeout=300)
    if check and p.returncode != 0:
        raise RuntimeError("tavolind-cli %s: exit %d\n%s" % (" ".join(args), p.returncode, p.stderr))
    return p.returncode, p.stdout, p.stderr


def run_killed(base, args, at_seconds=None, at_line=None, nth=1, delay=0.0, **extra):
    """Starts a command and kills it with SIGKILL after AT_SECONDS, or DELAY seconds after the NTH stderr line
    matching AT_LINE. Returns (killed, seconds until the kill or the end, the stderr lines seen with the
    seconds at which each came)."""
    p = subprocess.Popen([CLI, "--data-dir", base, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, env=environment(**extra))
    start = time.monotonic()
    lines = []
    fired = threading.Event()

    def kill_later(seconds):
        if not fired.wait(seconds):
            p.send_signal(signal.SIGKILL)

    timer = None
    if at_seconds is not None:
        timer = threading.Thread(target=kill_later, args=(at_seconds,))
        timer.start()
    seen = 0
    for line in p.stderr:
        lines.append((time.monotonic() - start, line.rstrip("\n")))
        if at_line is not None and re.search(at_line, line):
            seen += 1
            if seen == nth:
                if delay:
                    time.sleep(delay)
                p.send_signal(signal.SIGKILL)
    p.wait()
    fired.set()
    if timer:
        timer.join()
    return p.returncode == -signal.SIGKILL, time.monotonic() - start, lines


def admin(port, path, post=False):
    request = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), data=b"" if post else None)
    with urllib.request.urlopen(request) as answer:
        return json.loads(answer.read() or b"null")


def data_dir(base):
    return os.path.join(base, "data")


def instance_of(base):
    return json.loads(cli(base, "instance", "list", "--json")[1])[-1]["id"]


def snapshot(base, instance):
    """The server data of a folder as an uninterrupted run must leave them: every record decrypted (user
    data apart), every stored file's content, the word index's answers, the files present."""
    store = tavolind_store.Store(data_dir(base), PASSWORD)
    folder = os.path.join(data_dir(base), instance)
    con = store.instance_db(instance)
    tables = [r[0] for r in con.execute("select name from sqlite_master where type = 'table' "
                                        "and name not like 'sqlite%'")]
    records, files = {}, {}
    for table in tables:
        # The word index is compared by its answers; its posting blocks (numbered as the runs went) by
        # their agreement with the mapping table.
        if table in ("meta", "wordobjectmapping", "wordpostingblock", "wordpostingobject"):
            continue
        cursor = con.execute("select * from %s" % table)
        columns = [c[0].lower() for c in cursor.description]
        rows = []
        for row in cursor:
            values = dict(zip(columns, (store.text(v) for v in row)))
            name = values.get("internalfilename")
            if name:
                path = os.path.join(folder, *name.split("\\"))
                opened = store.file(path, name) if os.path.exists(path) else None
                files[name] = (hashlib.sha256(opened[0]).hexdigest(), opened[1]) if opened else "missing"
            rows.append(tuple(sorted((k, v) for k, v in values.items() if k not in VOLATILE_COLUMNS)))
        records[table] = sorted(rows, key=repr)
    con.close()
    present = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)
    searches = {term: sorted(store.search(instance, term)) for term in SEARCHES}
    searches["posting block faults"] = store.posting_block_faults(instance)[:3]
    return {"records": records, "files": files, "present": present, "searches": searches}


def user_data(base, instance):
    """The texts of the local notes and the content digests of the personal documents and PDF versions."""
    store = tavolind_store.Store(data_dir(base), PASSWORD)
    con = store.instance_db(instance)
    try:
        notes = [store.text(r[0]) for r in con.execute("select note from note where isdeleted = 0")]
        def contents(table):
            digests = []
            for (name,) in con.execute("select internalfilename from %s where isdeleted = 0" % table):
                path = os.path.join(data_dir(base), instance, *name.split("\\"))
                opened = store.file(path, name) if os.path.exists(path) else None
                digests.append(hashlib.sha256(opened[0]).hexdigest() if opened and opened[1] else "unreadable")
            return digests
        return notes, contents("userdocument"), contents("pdfversion")
    finally:
        con.close()


def compare(what, got, want):
    for key in ("records", "files", "present", "searches"):
        if got[key] == want[key]:
            continue
        if key == "records":
            for table in sorted(set(got[key]) | set(want[key])):
                if got[key].get(table) != want[key].get(table):
                    g, w = got[key].get(table, []), want[key].get(table, [])
                    fail("%s: table %s differs (%d rows, expected %d; first difference %s)"
                         % (what, table, len(g), len(w),
                            next((r for r in g if r not in w), next((r for r in w if r not in g), None))))
        elif key in ("files", "searches"):
            diff = {k: (got[key].get(k), want[key].get(k)) for k in set(got[key]) | set(want[key])
                    if got[key].get(k) != want[key].get(k)}
            fail("%s: %s differ: %s" % (what, key, dict(list(diff.items())[:3])))
        else:
            extra = sorted(set(got[key]) - set(want[key]))
            missing = sorted(set(want[key]) - set(got[key]))
            fail("%s: files left over %s, missing %s" % (what, extra[:5], missing[:5]))


def leftovers(base):
    """'.part' files anywhere in the folder and files in the private temporary folder."""
    parts = [os.path.join(d, f) for d, _, fs in os.walk(base) for f in fs if f.endswith(".part")]
    temp = os.path.join(work, "run", "Tavolind")
    temps = os.listdir(temp) if os.path.isdir(temp) else []
    return parts, temps


def server_user_data(port, note_text, doc_digest, version_digest):
    """How often the server holds the note's text, the document's content and the PDF version's content."""
    state = admin(port, "/admin/state")
    return (list(state["notetexts"].values()).count(note_text),
            [d["sha256"] for d in state["userdocumentdata"].values()].count(doc_digest),
            [d["sha256"] for d in state["pdfversiondata"].values()].count(version_digest))


VERSION_ID = "C0FFEE35-0000-4000-8000-000000000035"


def add_pdf_version(base, instance, object_id, content):
    """A PDF version made before the run (the command line cannot annotate): its encrypted file and record,
    written as the program writes them, for the synchronisation to upload."""
    store = tavolind_store.Store(data_dir(base), PASSWORD)
    name = "versions\\%s\\%s\\%s\\ver%s" % (VERSION_ID[0], VERSION_ID[1], VERSION_ID[2], VERSION_ID)
    path = os.path.join(data_dir(base), instance, *name.split("\\"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(tavolind_store.encrypt_file(store.kek, content, name))
    now = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())
    con = store.instance_db(instance)
    con.execute("insert into pdfversion(id, objectid, objecttype, internalfilename, creationdatetime, "
                "lastchangedatetime, isdeleted) values (?, ?, 4, ?, ?, ?, 0)", (VERSION_ID, object_id, name, now, now))
    con.commit()
    con.close()


def main():
    portfile = os.path.join(work, "port")
    os.makedirs(os.path.join(work, "run"), mode=0o700)
    # Answers delayed by 5 ms, eight meetings with small documents: a run of a few seconds.
    server = subprocess.Popen([SERVER, "--host", "127.0.0.1", "--port", "0", "--port-file", portfile,
                               "--latency", "5", "--scale", "8,3,2,20000"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if os.path.exists(portfile) and open(portfile).read().strip():
                break
            time.sleep(0.1)
        port = int(open(portfile).read())
        run(port)
    finally:
        server.kill()
        server.wait()
    if REPORT:
        with open(REPORT, "w") as f:
            f.write("\n".join(report) + "\n")
    shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


def fresh_copy(template, name):
    base = os.path.join(work, name)
    shutil.rmtree(base, ignore_errors=True)
    shutil.copytree(template, base, symlinks=True)
    return base


def run(port):
    global NOTE_OBJECT
    state = admin(port, "/admin/state")
    NOTE_OBJECT = str(state["lists"]["meetings"][0]["id"])

    # The folder every run starts from: set up, the demo instance, a note and a personal document made
    # before the first synchronisation (so the run uploads them).
    template = os.path.join(work, "template")
    cli(template, "init")
    instance = cli(template, "instance", "add", "--name", "Demo", "--url", "http://127.0.0.1:%d" % port,
                   "--user", "demo", TAVOLIND_SERVER_PASSWORD="demo")[1].strip()
    note_text = "Notiz vor dem Lauf 4711"
    cli(template, "note", "set", "otMeeting", NOTE_OBJECT, note_text)
    doc_path = os.path.join(work, "brief.txt")
    with open(doc_path, "wb") as f:
        f.write(b"Brief an den Rat, Version 1\n" * 1000)
    doc_digest = hashlib.sha256(open(doc_path, "rb").read()).hexdigest()
    cli(template, "userdoc", "add", doc_path)
    version = b"%PDF-1.4 kommentierte Fassung, vor dem Lauf\n" * 100
    version_digest = hashlib.sha256(version).hexdigest()
    add_pdf_version(template, instance, str(state["lists"]["agendaitems"][0]["id"]), version)

    # The uninterrupted run.
    admin(port, "/admin/reset", post=True)
    reference_base = fresh_copy(template, "reference")
    _, duration, lines = run_killed(reference_base, ["sync", "--verbose"])
    login = next(t for t, line in lines if line.startswith("I: Angemeldet"))
    # The word index's share of the run: its kill points lie at fractions of it, so they are reached however
    # fast the machine indexes.
    index_start = next(t for t, line in lines if re.match(r"^I: Index \d+ gestartet", line))
    index_span = max(0.0, duration - index_start)
    reference = snapshot(reference_base, instance)
    note("uninterrupted sync: %.1f s (login %.1f s), %d stored files" % (duration, login, len(reference["files"])))

    if ONLY != "local":
        check_sync(port, template, instance, reference, duration, login, index_span, note_text, doc_digest,
                   version_digest)
    if ONLY != "sync":
        check_local_writes(template, instance, reference_base, doc_path)


# By time: one point in the login, nine spread over the run after it; by the progress lines seen.
SYNC_POINTS = [("time: login, 40 % of it", dict(login_fraction=0.4))] + [
    ("time: %.0f %% of the run" % (100 * f), dict(fraction=f)) for f in (0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.8, 0.95)] + [
    ("lists: clients", dict(at_line=r"^I: Sync \d+ Mandanten")),
    ("lists: persons", dict(at_line=r"^I: Sync \d+ Person$")),
    ("lists: meetings", dict(at_line=r"^I: Sync \d+ Sitzungen$")),
    ("downloads: first meeting", dict(at_line=r"Sitzung \[1/")),
    ("downloads: 3rd meeting", dict(at_line=r"Sitzung \[3/")),
    ("downloads: 3rd meeting + 30 ms", dict(at_line=r"Sitzung \[3/", delay=0.03)),
    ("downloads: web documents", dict(at_line=r"^I: Sync \d+ Web-?[Dd]okumente")),
    ("user data: notes", dict(at_line=r"^I: Sync \d+ Notizen")),
    ("user data: personal documents", dict(at_line=r"^I: Sync \d+ Benutzer-?[Dd]okumente$")),
    ("user data: categories and documents", dict(at_line=r"^I: Sync \d+ Kategorien-")),
    ("final commit: summary", dict(at_line=r"^I: Sync \d+ Dauer")),
    ("final commit: success", dict(at_line=r"erfolgreich durchgeführt")),
    ("word index: start", dict(at_line=r"^I: Index \d+ gestartet")),
    ("word index: a third in", dict(at_line=r"^I: Index \d+ gestartet", index_fraction=1 / 3)),
    ("word index: two thirds in", dict(at_line=r"^I: Index \d+ gestartet", index_fraction=2 / 3)),
]


def check_sync(port, template, instance, reference, duration, login, index_span, note_text, doc_digest,
               version_digest):
    for name, point in SYNC_POINTS:
        admin(port, "/admin/reset", post=True)
        base = fresh_copy(template, "sync")
        if "login_fraction" in point:
            killed, when, lines = run_killed(base, ["sync", "--verbose"], at_seconds=login * point["login_fraction"])
        elif "fraction" in point:
            killed, when, lines = run_killed(base, ["sync", "--verbose"], at_line=r"^I: Angemeldet",
                                             delay=(duration - login) * point["fraction"])
        else:
            delay = index_span * point["index_fraction"] if "index_fraction" in point else point.get("delay", 0.0)
            # A point inside the word index is a time after its start taken from the uninterrupted run; on a
            # busy machine a later run may index faster than that one did. Aim earlier, on a fresh copy.
            for attempt in range(4 if "index_fraction" in point else 1):
                if attempt:
                    delay /= 2
                    admin(port, "/admin/reset", post=True)
                    base = fresh_copy(template, "sync")
                killed, when, lines = run_killed(base, ["sync", "--verbose"], at_line=point["at_line"], delay=delay)
                if killed:
                    break
            if not killed:
                fail("sync, %s: the point was never reached" % name)
        last = next((l for _, l in reversed(lines) if l.strip()), "(in the login)")
        what = "sync killed at %s" % name
        # The next command (it logs in first) completes the synchronisation.
        rc, _, err = cli(base, "sync", check=False)
        if rc != 0 or "\nE:" in "\n" + err:
            fail("%s: the completing sync failed (exit %d): %s" % (what, rc, err.strip()[-600:]))
            continue
        compare(what, snapshot(base, instance), reference)
        parts, temps = leftovers(base)
        if parts or temps:
            fail("%s: left over: %s %s" % (what, parts[:3], temps[:3]))
        notes, docs, versions = user_data(base, instance)
        local = (notes.count(note_text), docs.count(doc_digest), versions.count(version_digest))
        if local != (1, 1, 1):
            fail("%s: here the note is there %d times, the document %d times, the PDF version %d times"
                 % (what, *local))
        on_server = server_user_data(port, note_text, doc_digest, version_digest)
        if on_server != (1, 1, 1):
            fail("%s: on the server the note is there %d times, the document %d times, the PDF version %d times"
                 % (what, *on_server))
        note("sync kill %-36s %s after %.2f s; last line: %s" % (name, "killed" if killed else "ran to its end",
                                                                   when, last[:90]))


def timed_points(base_factory, args, count, check, label, in_login=2, **extra):
    """Runs ARGS once uninterrupted to measure it, then kills it at COUNT points: IN_LOGIN of them spread over
    the login (up to "I: Angemeldet"), the others over the rest of the run."""
    _, duration, lines = run_killed(base_factory(), args, **extra)
    login = next((t for t, line in lines if line.startswith("I: Angemeldet")), duration)
    points = [dict(at_seconds=login * (i + 0.5) / in_login) for i in range(in_login)]
    after = count - in_login
    points += [dict(at_line=r"^I: Angemeldet", delay=(duration - login) * (i + 0.5) / after) for i in range(after)]
    for point in points:
        base = base_factory()
        killed, when, _ = run_killed(base, args, **point, **extra)
        result = check(base)
        note("%s kill at %.2f s (login %.2f s, whole run %.2f s): %s; %s"
             % (label, when, login, duration, "killed" if killed else "ran to its end", result))


def check_local_writes(template, instance, reference_base, doc_path):
    synced = fresh_copy(reference_base, "synced")

    # note set: the note has the old text or the new one.
    def note_state(base):
        rc, out, err = cli(base, "list", "notes", "--json", check=False)
        if rc != 0:
            fail("note set: the next command failed: " + err.strip())
            return "login failed"
        texts = [n["note"] for n in json.loads(out) if n.get("objectid") == NOTE_OBJECT]
        if texts not in (["Notiz vor dem Lauf 4711"], ["Neuer Text"]):
            fail("note set: the note is %r" % texts)
        return "note %r" % texts

    timed_points(lambda: fresh_copy(synced, "note"), ["note", "set", "otMeeting", NOTE_OBJECT, "Neuer Text"], 10,
                 note_state, "note set")

    # userdoc add of a large file: no document, or one whose content is the file's.
    large = os.path.join(work, "gross.pdf")
    with open(large, "wb") as f:
        block = hashlib.sha256(b"x").digest() * 32768  # 1 MiB
        for i in range(96):
            f.write(block[i:] + block[:i])
    large_digest = hashlib.sha256(open(large, "rb").read()).hexdigest()
    before = len(json.loads(cli(synced, "list", "userdocuments", "--json")[1]))

    def doc_state(base):
        rc, out, err = cli(base, "list", "userdocuments", "--json", check=False)
        if rc != 0:
            fail("userdoc add: the next command failed: " + err.strip())
            return "login failed"
        docs = json.loads(out)
        added = [d for d in docs if d.get("name", "").startswith("gross")]
        if len(docs) - before not in (0, 1) or len(added) != len(docs) - before:
            fail("userdoc add: %d documents afterwards (%d before)" % (len(docs), before))
            return "%d documents" % len(docs)
        if added:
            out_file = os.path.join(work, "export.pdf")
            rc, _, err = cli(base, "export", "otUserDocument", added[0]["id"], out_file, check=False)
            if rc != 0 or hashlib.sha256(open(out_file, "rb").read()).hexdigest() != large_digest:
                fail("userdoc add: the added document does not export whole: " + err.strip())
            os.remove(out_file)
            return "document added whole"
        return "no document added"

    timed_points(lambda: fresh_copy(synced, "userdoc"), ["userdoc", "add", large], 10, doc_state, "userdoc add")
    os.remove(large)

    # password change: the folder opens with exactly one of the two passwords, and its data with it.
    def password_state(base):
        # One header, so at most one of the two opens it; the data must be readable with that one.
        for password, which in ((PASSWORD, "old"), (NEW_PASSWORD, "new")):
            rc, out, _ = cli(base, "list", "notes", "--json", password=password, check=False)
            if rc == 0:
                if "Notiz vor dem Lauf 4711" not in out:
                    fail("password change: the notes cannot be read with the %s password" % which)
                return "opens with the %s password" % which
        fail("password change: the folder opens with neither password")
        return "opens with neither password"

    timed_points(lambda: fresh_copy(synced, "password"), ["password", "change"], 10, password_state,
                 "password change", TAVOLIND_NEW_PASSWORD=NEW_PASSWORD)

    # The first login after an update strengthens a header of 2^15 iterations: killed anywhere, the folder
    # still opens, and a completed login leaves 2^20.
    meta = os.path.join(data_dir(synced), "meta.s3db")
    kek = tavolind_store.open_header(bytes.fromhex(tavolind_store.meta_value(meta, "GLOBALHEADER")), PASSWORD)
    older = fresh_copy(synced, "older")
    con = sqlite3.connect(os.path.join(data_dir(older), "meta.s3db"))
    con.execute("update meta set value = ? where tag = 'GLOBALHEADER'",
                (tavolind_store.make_header(kek, PASSWORD, 15).hex().upper(),))
    con.commit()
    con.close()

    def exponent(base):
        return bytes.fromhex(tavolind_store.meta_value(os.path.join(data_dir(base), "meta.s3db"), "GLOBALHEADER"))[4]

    def upgrade_state(base):
        was = exponent(base)
        rc, _, err = cli(base, "status", check=False)
        if rc != 0:
            fail("header upgrade: the folder does not open: " + err.strip())
        if exponent(base) != 20:
            fail("header upgrade: exponent %d after a complete login" % exponent(base))
        return "exponent %d after the kill, %d after the next login" % (was, exponent(base))

    # The rewrite happens inside the login: every point lies there.
    timed_points(lambda: fresh_copy(older, "upgrade"), ["status"], 10, upgrade_state, "header upgrade", in_login=10)


if __name__ == "__main__":
    sys.exit(main())
