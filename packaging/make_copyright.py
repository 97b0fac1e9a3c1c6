#!/usr/bin/python3
"""Writes the package's copyright file (machine-readable, DEP-5) from its
template and CREDITS.md, whose text goes into the header's comment as it stands.

Usage: /usr/bin/python3 packaging/make_copyright.py TEMPLATE CREDITS.md OUT
"""
import sys


def as_comment(markdown):
    """Text as the continuation lines of a field: one space in front, "." for an empty line."""
    lines = [line.rstrip() for line in markdown.strip().split("\n")]
    return "\n".join(f" {line}" if line else " ." for line in lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    template, credits, out = sys.argv[1:]
    text = open(template, encoding="utf-8").read()
    if "@CREDITS@\n" not in text:
        sys.exit(f"make_copyright.py: {template} has no @CREDITS@ line to fill in")
    text = text.replace("@CREDITS@\n", as_comment(open(credits, encoding="utf-8").read()) + "\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
