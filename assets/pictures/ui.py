"""Renders the interface pieces (ui/<name>.png) from the SVG drawings in ui/,
each at the size its SVG declares: the largest size a screen draws it at, in
pixels of the largest window (2560 x 1440, one pixel per canvas unit), so the
game never decodes more pixels than it shows; and a piece drawn whole also at half
that size (ui/<name>.half.png), which windows up to 1280 x 720 decode instead.

A piece drawn 9-sliced declares its corner size (data-slice="N" on <svg>): it is
drawn at its design size and cut to its two corners and two pixels of the middle
between them, the part a 9-slice stretches, since the middle is uniform."""
import glob
import os
import re

import svg

HERE = os.path.dirname(os.path.abspath(__file__))


def declared_size(path):
    with open(path, encoding="utf-8") as f:
        head = f.read(400)
    width = re.search(r'<svg[^>]*\bwidth="(\d+)"', head)
    height = re.search(r'<svg[^>]*\bheight="(\d+)"', head)
    if not (width and height):
        raise ValueError(f"{path}: the <svg> element must declare its width and height")
    return int(width.group(1)), int(height.group(1))


def declared_slice(path):
    with open(path, encoding="utf-8") as f:
        found = re.search(r'<svg[^>]*\bdata-slice="(\d+)"', f.read(400))
    return int(found.group(1)) if found else 0


def cut_to_corners(image, border):
    """The corners of a 9-slice piece with two pixels of the middle between them, each way."""
    def keep(length):
        return [(0, border + 1), (length - border - 1, length)] if length > 2 * border + 2 else [(0, length)]
    columns, rows = keep(image.width), keep(image.height)
    width = sum(b - a for a, b in columns)
    height = sum(b - a for a, b in rows)
    cut = image.crop((0, 0, width, height))
    y = 0
    for top, bottom in rows:
        x = 0
        for left, right in columns:
            cut.paste(image.crop((left, top, right, bottom)), (x, y))
            x += right - left
        y += bottom - top
    return cut


def ui_sources():
    return sorted(glob.glob(os.path.join(HERE, "ui", "*.svg")))


def build_ui_piece(path, out_dir):
    width, height = declared_size(path)
    name = os.path.splitext(os.path.basename(path))[0]
    image = svg.render_svg_file(path, width, height)
    border = declared_slice(path)
    if border:
        image = cut_to_corners(image, border)
    else:
        half = svg.render_svg_file(path, (width + 1) // 2, (height + 1) // 2)
        svg.save_png(half, os.path.join(out_dir, "ui", name + ".half.png"))
    svg.save_png(image, os.path.join(out_dir, "ui", name + ".png"))
    return name
