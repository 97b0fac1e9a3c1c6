"""Renders the interface pieces (ui/<name>.png) from the SVG drawings in ui/,
each at the size its SVG declares."""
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


def ui_sources():
    return sorted(glob.glob(os.path.join(HERE, "ui", "*.svg")))


def build_ui_piece(path, out_dir):
    width, height = declared_size(path)
    name = os.path.splitext(os.path.basename(path))[0]
    svg.save_png(svg.render_svg_file(path, width, height), os.path.join(out_dir, "ui", name + ".png"))
    return name
