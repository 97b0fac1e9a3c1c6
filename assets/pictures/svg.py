"""Rendering of SVG drawings through rsvg-convert, and deterministic PNG output."""
import io
import os
import subprocess

from PIL import Image

RSVG = "rsvg-convert"


def render_svg(svg_bytes, width, height):
    """Renders SVG source to an RGBA image of the given size."""
    done = subprocess.run([RSVG, "--width", str(width), "--height", str(height), "--format", "png"],
                          input=svg_bytes, capture_output=True, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"rsvg-convert failed: {done.stderr.decode(errors='replace').strip()}")
    return Image.open(io.BytesIO(done.stdout)).convert("RGBA")


def render_svg_file(path, width, height):
    with open(path, "rb") as f:
        return render_svg(f.read(), width, height)


def save_png(image, path):
    """Writes a PNG with no time stamps or other varying metadata."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, format="PNG", optimize=False, compress_level=6)
