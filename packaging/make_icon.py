#!/usr/bin/python3
"""Draws the application icon from the game's logo: the logo's bird on a rounded
square tile, as one scalable SVG (the theme's hicolor/scalable icon); the build
renders the fixed sizes from it with rsvg-convert.

Usage: /usr/bin/python3 packaging/make_icon.py LOGO.svg ICON.svg
"""
import re
import sys
import xml.etree.ElementTree as ET

SVG = "http://www.w3.org/2000/svg"

# The tile: a warm round-cornered square with a soft edge, under the bird.
TILE = """  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#fff6d8"/>
      <stop offset="1" stop-color="#ffcf5c"/>
    </linearGradient>
  </defs>
  <rect x="16" y="16" width="480" height="480" rx="96" fill="url(#tile)" stroke="#e0a63a" stroke-width="8"/>
"""


def logo_body(path):
    """The logo's drawing: everything inside its <svg> element, as written."""
    text = open(path, encoding="utf-8").read()
    ET.fromstring(text)  # fails here, with the place, when the logo is not well-formed
    match = re.search(r"<svg\b[^>]*>(.*)</svg>", text, re.S)
    if not match or 'viewBox="0 0 512 512"' not in text:
        sys.exit(f"make_icon.py: {path} is not a 512 x 512 SVG drawing")
    return match.group(1)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    body = logo_body(sys.argv[1])
    icon = (f'<svg xmlns="{SVG}" width="512" height="512" viewBox="0 0 512 512">\n'
            "  <title>Motmot</title>\n" + TILE +
            # The bird fills the tile's height with a margin, centred.
            '  <g transform="translate(20 5) scale(0.9)">' + body + "  </g>\n</svg>\n")
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(icon)


if __name__ == "__main__":
    main()
