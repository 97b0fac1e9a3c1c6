"""Builds the generated icons: mission badges (missions/<icon>.png), the Animals
category icon (words/category/1.png) and the sibling-app tiles (more/<id>.png)."""
import csv
import math
import os
import re

import svg

HERE = os.path.dirname(os.path.abspath(__file__))
BADGE_SIZE = 512
TILE_SIZE = 512
OUTLINE = "#1f2a33"

# Badge colours: (disc, disc shade) by what the mission counts; rims by reward tier.
THEMES = {
    "learn": ("#3d8bfd", "#2a66c4"),
    "points": ("#ff8a3d", "#d9652a"),
    "games": ("#8e5cf7", "#6a3fd0"),
    "share": ("#23b58a", "#178a67"),
}
TIERS = {
    "bronze": ("#d98c4a", "#a8612a"),
    "silver": ("#c9d3de", "#8e9aa8"),
    "gold": ("#ffcc33", "#c9900c"),
    "legend": ("#ff5a6e", "#b82e44"),
}
MISSIONS = [
    ("1_student", "learn", "bronze"),
    ("2_word_builder", "learn", "bronze"),
    ("3_word_master", "learn", "silver"),
    ("4_word_wizard", "learn", "gold"),
    ("5_hot_starter", "points", "bronze"),
    ("6_passionate_gamer", "points", "silver"),
    ("7_superstar_gamer", "points", "gold"),
    ("8_master_gamer", "games", "gold"),
    ("9_legendary_gamer", "points", "legend"),
    ("10_spelling_champion", "games", "gold"),
    ("11_quiz_champion", "games", "gold"),
    ("12_champion_speed", "games", "gold"),
    ("13_contributor", "share", "bronze"),
]


def svg_body(path):
    """The drawing inside an SVG file, without the outer <svg> element and comments."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    inner = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1)
    return re.sub(r"<!--.*?-->", "", inner, flags=re.S)


def _rosette_points(cx, cy, outer, inner, count, rotation=0.0):
    """Points of a star or rosette polygon with `count` tips, the first one up."""
    points = []
    for i in range(count * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi * i / count - math.pi / 2 + rotation
        points.append(f"{cx + radius * math.cos(angle):.2f},{cy + radius * math.sin(angle):.2f}")
    return " ".join(points)


def badge_svg(symbol, theme, tier):
    disc, disc_shade = THEMES[theme]
    rim, rim_shade = TIERS[tier]
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{BADGE_SIZE}" height="{BADGE_SIZE}" viewBox="0 0 512 512">
  <path d="M170 330 L120 490 L176 462 L206 506 L246 360 Z M342 330 L392 490 L336 462 L306 506 L266 360 Z"
        fill="{disc_shade}" stroke="{OUTLINE}" stroke-width="10" stroke-linejoin="round"/>
  <polygon points="{_rosette_points(256, 236, 226, 204, 24)}" fill="{rim}" stroke="{OUTLINE}" stroke-width="10" stroke-linejoin="round"/>
  <circle cx="256" cy="236" r="184" fill="{rim_shade}"/>
  <circle cx="256" cy="236" r="170" fill="{disc}" stroke="{OUTLINE}" stroke-width="8"/>
  <path d="M116 180 A150 150 0 0 1 300 92" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="16" stroke-linecap="round"/>
  <g transform="translate(256 236) scale(0.98) translate(-128 -128)">{symbol}</g>
</svg>
"""


def build_mission_badges(out_dir):
    for icon, theme, tier in MISSIONS:
        source = badge_svg(svg_body(os.path.join(HERE, "missions", icon + ".svg")), theme, tier)
        image = svg.render_svg(source.encode(), BADGE_SIZE, BADGE_SIZE)
        svg.save_png(image, os.path.join(out_dir, "missions", icon + ".png"))


def build_category_icon(out_dir):
    image = svg.render_svg_file(os.path.join(HERE, "category", "1.svg"), TILE_SIZE, TILE_SIZE)
    svg.save_png(image, os.path.join(out_dir, "words", "category", "1.png"))


FIELD_W, FIELD_H = 512, 384   # the flag's field; the language code sits on a band below it


def _stripes(spec):
    """Equal stripes, 'h:' from top to bottom or 'v:' from left to right."""
    direction, colours = spec.split(":")
    colours = colours.split(",")
    if direction == "h":
        size = FIELD_H / len(colours)
        return "".join(f'<rect x="0" y="{i * size:.2f}" width="{FIELD_W}" height="{size + 1:.2f}" fill="{c}"/>'
                       for i, c in enumerate(colours))
    size = FIELD_W / len(colours)
    return "".join(f'<rect x="{i * size:.2f}" y="0" width="{size + 1:.2f}" height="{FIELD_H}" fill="{c}"/>'
                   for i, c in enumerate(colours))


def _star(cx, cy, radius, rotation=0.0):
    return _rosette_points(cx, cy, radius, radius * 0.4, 5, rotation)


def _spokes(cx, cy, radius):
    return "".join(
        f'<line x1="{cx}" y1="{cy}" x2="{cx + radius * math.cos(math.pi * i / 12):.2f}" '
        f'y2="{cy + radius * math.sin(math.pi * i / 12):.2f}"/>' for i in range(24))


def _field(colour):
    return f'<rect width="{FIELD_W}" height="{FIELD_H}" fill="{colour}"/>'


FLAGS = {
    "union": lambda: (
        _field("#012169")
        + f'<path d="M0 0 L{FIELD_W} {FIELD_H} M{FIELD_W} 0 L0 {FIELD_H}" stroke="#ffffff" stroke-width="80"/>'
        + f'<path d="M0 0 L{FIELD_W} {FIELD_H} M{FIELD_W} 0 L0 {FIELD_H}" stroke="#c8102e" stroke-width="26"/>'
        + f'<path d="M256 0 V{FIELD_H} M0 192 H{FIELD_W}" stroke="#ffffff" stroke-width="128"/>'
        + f'<path d="M256 0 V{FIELD_H} M0 192 H{FIELD_W}" stroke="#c8102e" stroke-width="76"/>'),
    "turkey": lambda: (
        _field("#e30a17")
        + '<circle cx="210" cy="200" r="112" fill="#ffffff"/><circle cx="238" cy="200" r="90" fill="#e30a17"/>'
        + f'<polygon points="{_star(350, 200, 54, -math.pi / 2)}" fill="#ffffff"/>'),
    "japan": lambda: _field("#ffffff") + '<circle cx="256" cy="200" r="118" fill="#bc002d"/>',
    "china": lambda: (
        _field("#de2910")
        + f'<polygon points="{_star(150, 150, 76)}" fill="#ffde00"/>'
        + "".join(f'<polygon points="{_star(x, y, 24, r)}" fill="#ffde00"/>'
                  for x, y, r in ((270, 70, 0.5), (318, 124, 0.9), (318, 196, 0.1), (270, 250, 0.6)))),
    "india": lambda: (
        _stripes("h:#ff9933,#ffffff,#138808")
        + '<circle cx="256" cy="192" r="56" fill="none" stroke="#000080" stroke-width="10"/>'
        + f'<g stroke="#000080" stroke-width="5">{_spokes(256, 192, 52)}</g>'
        + '<circle cx="256" cy="192" r="12" fill="#000080"/>'),
    "arabic": lambda: (
        _field("#007a3d")
        + '<text x="256" y="270" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
          'font-size="260" fill="#ffffff">\u0639</text>'),
}


def flag_svg(flag):
    return _stripes(flag) if flag[:2] in ("h:", "v:") else FLAGS[flag]()


def tile_svg(code, flag):
    """A rounded tile: the language's flag above a dark band with its two-letter code."""
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{TILE_SIZE}" height="{TILE_SIZE}" viewBox="0 0 512 512">
  <defs><clipPath id="tile"><rect x="16" y="16" width="480" height="480" rx="96"/></clipPath></defs>
  <g clip-path="url(#tile)">{flag_svg(flag)}
    <rect x="0" y="{FIELD_H}" width="512" height="{512 - FIELD_H}" fill="{OUTLINE}"/>
  </g>
  <text x="256" y="474" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="100"
        fill="#ffffff">{code}</text>
  <rect x="16" y="16" width="480" height="480" rx="96" fill="none" stroke="{OUTLINE}" stroke-width="12"/>
</svg>
"""


def read_app_table(path=os.path.join(HERE, "more-apps.tsv")):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def build_app_tiles(out_dir):
    for app in read_app_table():
        image = svg.render_svg(tile_svg(app["code"], app["flag"]).encode(), TILE_SIZE, TILE_SIZE)
        svg.save_png(image, os.path.join(out_dir, "more", app["id"] + ".png"))
