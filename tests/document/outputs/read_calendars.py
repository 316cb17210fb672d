#!/usr/bin/env python3
"""Reads every .ics file of a folder with python3-icalendar and prints what it found as JSON,
so the C++ test compares the program's calendars with what a real parser reads in them."""
import datetime
import json
import pathlib
import sys

from icalendar import Calendar


def moment(value):
    return value.isoformat()


def main(folder):
    found = {}
    for path in sorted(pathlib.Path(folder).glob("*.ics")):
        calendar = Calendar.from_ical(path.read_bytes())
        errors = [str(e) for c in calendar.walk() for e in getattr(c, "errors", [])]
        events = []
        for event in calendar.walk("VEVENT"):
            start = event.decoded("DTSTART")
            events.append({
                "uid": str(event["UID"]),
                "summary": str(event["SUMMARY"]),
                "start": moment(start),
                "end": moment(event.decoded("DTEND")),
                "allDay": not isinstance(start, datetime.datetime),
                "stamp": moment(event.decoded("DTSTAMP")),
            })
        found[path.name] = {
            "name": str(calendar.get("X-WR-CALNAME", "")),
            "version": str(calendar.get("VERSION", "")),
            "errors": errors,
            "events": events,
        }
    json.dump(found, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
