#!/usr/bin/env python3
"""Reads an iCalendar file with the icalendar module (an independent parser) and compares it with the
expected events: count, UIDs, start and end instants, texts, last change; checks the line format of
RFC 5545 (CR LF, at most 75 octets per line) and that none of the absent texts occurs anywhere.
    check_calendar.py FILE.ics EXPECTED.json      exit 0 when everything matches, else 1 with a report"""
import datetime
import json
import sys

import icalendar

failures = []


def fail(text):
    failures.append(text)


def instant(value):
    """The expected form of a DTSTART/DTEND value: an ISO UTC instant "...Z" or "date:YYYY-MM-DD"."""
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            return "floating:" + value.isoformat()
        return value.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    return "date:" + value.isoformat()


def main(ics_path, expected_path):
    raw = open(ics_path, "rb").read()
    expected = json.load(open(expected_path, encoding="utf-8"))

    # Line format: every physical line ends with CR LF and has at most 75 octets.
    if not raw.endswith(b"\r\n"):
        fail("file does not end with CR LF")
    for number, line in enumerate(raw.split(b"\r\n")[:-1], 1):
        if len(line) > 75:
            fail("line %d has %d octets" % (number, len(line)))
        if b"\n" in line or b"\r" in line:
            fail("line %d holds a bare line break" % number)
        line.decode("utf-8")  # a split multi-octet sequence would not decode

    calendar = icalendar.Calendar.from_ical(raw)
    if str(calendar.get("VERSION")) != "2.0" or not calendar.get("PRODID"):
        fail("VERSION or PRODID missing")
    events = {str(e.get("UID")): e for e in calendar.walk("VEVENT")}
    if len(calendar.walk("VEVENT")) != len(expected["events"]):
        fail("%d events, expected %d" % (len(calendar.walk("VEVENT")), len(expected["events"])))
    want = {e["uid"]: e for e in expected["events"]}
    if set(events) != set(want):
        fail("UIDs differ: got %s, expected %s" % (sorted(events), sorted(want)))

    for uid, w in want.items():
        e = events.get(uid)
        if e is None:
            continue
        if not e.get("DTSTAMP"):
            fail("%s: no DTSTAMP" % uid)
        got_start = instant(e.decoded("DTSTART"))
        if got_start != w["start"]:
            fail("%s: DTSTART %s, expected %s" % (uid, got_start, w["start"]))
        got_end = instant(e.decoded("DTEND")) if e.get("DTEND") is not None else ""
        if got_end != w["end"]:
            fail("%s: DTEND %s, expected %s" % (uid, got_end, w["end"]))
        if str(e.get("SUMMARY", "")) != w["summary"]:
            fail("%s: SUMMARY %r, expected %r" % (uid, str(e.get("SUMMARY", ""))[:80], w["summary"][:80]))
        # A line break is one "\n" in the file, whatever the source had.
        location = w["location"].replace("\r\n", "\n")
        if str(e.get("LOCATION", "")) != location:
            fail("%s: LOCATION %r, expected %r" % (uid, str(e.get("LOCATION", "")), location))
        description = str(e.get("DESCRIPTION", ""))
        if description.split("\n") != (w["description_lines"] or [""]):
            fail("%s: DESCRIPTION %r, expected lines %r" % (uid, description, w["description_lines"]))
        modified = e.decoded("LAST-MODIFIED").astimezone(datetime.timezone.utc)
        if modified.strftime("%Y-%m-%dT%H:%M:%SZ") != w["last_modified"]:
            fail("%s: LAST-MODIFIED %s, expected %s" % (uid, modified, w["last_modified"]))

    unfolded = raw.replace(b"\r\n ", b"").decode("utf-8")
    # TEXT values: every ',' and ';' escaped, no backslash other than an escape (lenient readers accept
    # these mistakes, so the parser alone would not notice them).
    for content in unfolded.split("\r\n"):
        name, _, value = content.partition(":")
        if name.split(";")[0] not in ("SUMMARY", "LOCATION", "DESCRIPTION", "UID", "X-WR-CALNAME"):
            continue
        i = 0
        while i < len(value):
            if value[i] == "\\":
                if i + 1 >= len(value) or value[i + 1] not in "\\;,nN":
                    fail("%s: bad escape at %d" % (name, i))
                i += 2
                continue
            if value[i] in ",;":
                fail("%s: unescaped %r at %d" % (name, value[i], i))
            i += 1
    for text in expected["absent"]:
        if text in unfolded:
            fail("text that must not be exported occurs: %r" % text)

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
