#!/usr/bin/python3
"""Writes the AppStream metadata from its template, with one <release> for each
entry of the Debian changelog (version, date and the entry's points), so that
the releases are written once, in the changelog.

Usage: /usr/bin/python3 packaging/make_metainfo.py TEMPLATE CHANGELOG OUT
"""
import email.utils
import re
import sys
from xml.sax.saxutils import escape

ENTRY = re.compile(r"^motmot \((?P<version>[^)]+)\) ")
TRAILER = re.compile(r"^ -- .+?  (?P<date>.+)$")


def releases(changelog):
    """(version, ISO date, [points]) of each entry, newest first."""
    found, version, points = [], None, []
    for line in open(changelog, encoding="utf-8"):
        line = line.rstrip("\n")
        if m := ENTRY.match(line):
            version, points = m.group("version"), []
        elif line.startswith("  * "):
            points.append(line[4:])
        elif line.startswith("    ") and points:
            points[-1] += " " + line.strip()
        elif (m := TRAILER.match(line)) and version:
            date = email.utils.parsedate_to_datetime(m.group("date")).date().isoformat()
            found.append((version, date, points))
            version = None
    if not found:
        sys.exit(f"make_metainfo.py: {changelog} has no entry of the form 'motmot (X.Y.Z) ...' with its ' -- ' line")
    return found


def release_xml(version, date, points):
    items = "".join(f"          <li>{escape(p)}</li>\n" for p in points)
    return (f'    <release version="{escape(version)}" date="{date}">\n'
            "      <description>\n        <ul>\n" + items + "        </ul>\n      </description>\n"
            "    </release>")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    template, changelog, out = sys.argv[1:]
    text = open(template, encoding="utf-8").read()
    if "@MOTMOT_RELEASES@" not in text:
        sys.exit(f"make_metainfo.py: {template} has no @MOTMOT_RELEASES@ to fill in")
    text = text.replace("@MOTMOT_RELEASES@", "\n".join(release_xml(*r) for r in releases(changelog)))
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
