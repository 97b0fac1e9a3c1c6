"""Composes the picture-scene backgrounds: a drawn landscape with every object of
the scene painted into the rectangle the object table gives it, and the
composition data that records where each object ended up.

The object table (core/data/picture-scenes.tsv) places each object in the frame
the picture-scene screens use: the background is shown at 2560 x 1440 units,
centred on the screen, one unit per pixel of the picture. An object's x and y are
the anchored position of its centre (from the picture's centre, y up) and its
width and height are the size of its marker; the marker is a MARKER_SIZE square
scaled by (width, height) / MARKER_SIZE. The drawing is fitted into that
rectangle, so the marker falls on the object by construction.

Outputs, under RESOURCE_ROOT/wordsPremium:
  background/<n>.jpg          the background picture n (opaque, so JPEG: it
                              decodes in a third of the time a PNG takes)
  background/<n>.half.jpg     the same at half size, which windows up to
                              1280 x 720 decode instead, in a third of the time
  thumbnail/<n>.jpg           a small copy for the scene's card on the entry screen
  marker.png                  the marker drawn over an object (from marker.svg)
  composition/<n>.json        per object: position and scale in the screen's
                              frame, the marker's and the drawing's pixel boxes,
                              its number in the label map and how many pixels of
                              its own it drew
  composition/<n>-labels.png  8-bit map: which object's own pixels each pixel
                              shows (0 = landscape), after every overlap

Usage: compose.py OBJECT_TABLE RESOURCE_ROOT   (word pictures are read from
RESOURCE_ROOT/words/images, so the word pictures are built first)
"""
import csv
import json
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "pictures"))
import svg  # noqa: E402  (shared SVG rendering and repeatable PNG output)

WIDTH, HEIGHT = 2560, 1440
MARKER_SIZE = 100            # side of the unscaled marker, in units
ALPHA_SOLID = 24             # alpha from which a pixel belongs to a drawing's box
ALPHA_OWN = 128              # alpha from which a pixel counts as the object's own
SUPERSAMPLE = 2              # our drawings are rendered at this multiple, then reduced
SHADOW_ALPHA = 60
THUMBNAIL_SIZE = (640, 360)
MARKER_PIXELS = 256
JPEG_QUALITY = 92            # with full-resolution colour, so outlines keep their edges


def read_objects(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    for row in rows:
        for key in ("id", "scene", "background", "x", "y", "width", "height"):
            row[key] = int(row[key])
    return rows


def read_recipes():
    with open(os.path.join(HERE, "backgrounds.json"), encoding="utf-8") as f:
        return json.load(f)["backgrounds"]


def marker_box(obj):
    """The marker's rectangle in picture pixels: left, top, width, height."""
    left = WIDTH / 2 + obj["x"] - obj["width"] / 2
    top = HEIGHT / 2 - obj["y"] - obj["height"] / 2
    return [left, top, obj["width"], obj["height"]]


def load_drawing(obj, resource_root):
    kind, name = obj["picture"].split(":", 1)
    if kind == "word":
        return Image.open(os.path.join(resource_root, "words", "images", f"{name}.png")).convert("RGBA")
    if kind == "drawn":
        return svg.render_svg_file(os.path.join(HERE, "drawn", f"{name}.svg"),
                                   obj["width"] * SUPERSAMPLE, obj["height"] * SUPERSAMPLE)
    raise ValueError(f"object {obj['id']}: unknown picture {obj['picture']!r}")


def fitted(drawing, width, height):
    """The drawing cropped to its subject and scaled to fit width x height, keeping its aspect."""
    alpha = np.asarray(drawing.getchannel("A"))
    ys, xs = np.nonzero(alpha >= ALPHA_SOLID)
    if len(xs) == 0:
        raise ValueError("drawing has no visible subject")
    subject = drawing.crop((xs.min(), ys.min(), xs.max() + 1, ys.max() + 1)).convert("RGBa")
    scale = min(width / subject.width, height / subject.height)
    size = (max(1, round(subject.width * scale)), max(1, round(subject.height * scale)))
    return subject.resize(size, Image.LANCZOS).convert("RGBA")


def shadow_under(size, width):
    """A soft ground shadow, as wide as most of the drawing, to paste under its feet."""
    w, h = max(8, int(width * 0.8)), max(14, int(width * 0.09))
    pad = 12
    layer = Image.new("L", (w + 2 * pad, h + 2 * pad), 0)
    ImageDraw.Draw(layer).ellipse((pad, pad, pad + w, pad + h), fill=SHADOW_ALPHA)
    layer = layer.filter(ImageFilter.GaussianBlur(6))
    shadow = Image.new("RGBA", layer.size, (40, 30, 20, 0))
    shadow.putalpha(layer)
    return shadow


def compose(recipe, objects, resource_root):
    picture = svg.render_svg_file(os.path.join(HERE, recipe["landscape"]), WIDTH, HEIGHT)
    labels = np.zeros((HEIGHT, WIDTH), np.uint8)
    placed = []
    # Farther objects (higher up the picture) first, nearer ones over them.
    for obj in sorted(objects, key=lambda o: (-(o["y"] - o["height"] / 2), o["id"])):
        left, top, width, height = marker_box(obj)
        drawing = fitted(load_drawing(obj, resource_root), width, height)
        x = round(left + (width - drawing.width) / 2)
        y = round(top + (height - drawing.height) / 2)
        if obj["id"] not in recipe.get("withoutShadow", []):
            shadow = shadow_under(drawing.size, drawing.width)
            picture.alpha_composite(shadow, (x + (drawing.width - shadow.width) // 2,
                                             y + drawing.height - shadow.height // 2 - 4))
        picture.alpha_composite(drawing, (x, y))
        own = np.asarray(drawing.getchannel("A")) >= ALPHA_OWN
        label = len(placed) + 1
        region = labels[y:y + drawing.height, x:x + drawing.width]
        region[own[:region.shape[0], :region.shape[1]]] = label
        placed.append({
            "id": obj["id"], "label": label,
            "position": [obj["x"], obj["y"]],
            "scale": [obj["width"] / MARKER_SIZE, obj["height"] / MARKER_SIZE, 1],
            "markerBox": [left, top, width, height],
            "drawingBox": [x, y, drawing.width, drawing.height],
            "ownPixels": int(own.sum()),
        })
    return picture.convert("RGB"), labels, placed


def save_jpeg(image, path):
    """Writes a JPEG with no varying metadata, so an unchanged picture gives the same bytes."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, format="JPEG", quality=JPEG_QUALITY, subsampling=0, optimize=True)


def write(recipe, picture, labels, placed, resource_root):
    number = recipe["background"]
    root = os.path.join(resource_root, "wordsPremium")
    save_jpeg(picture, os.path.join(root, "background", f"{number}.jpg"))
    half = (WIDTH // 2, HEIGHT // 2)
    save_jpeg(picture.resize(half, Image.LANCZOS), os.path.join(root, "background", f"{number}.half.jpg"))
    save_jpeg(picture.resize(THUMBNAIL_SIZE, Image.LANCZOS), os.path.join(root, "thumbnail", f"{number}.jpg"))
    svg.save_png(Image.fromarray(labels, "L"), os.path.join(root, "composition", f"{number}-labels.png"))
    data = {"background": number, "name": recipe["name"], "size": [WIDTH, HEIGHT],
            "markerSize": MARKER_SIZE, "objects": placed}
    with open(os.path.join(root, "composition", f"{number}.json"), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    objects = read_objects(argv[1])
    recipes = read_recipes()
    known = {r["background"] for r in recipes}
    stray = sorted({o["background"] for o in objects} - known)
    if stray:
        sys.exit(f"compose.py: objects on background(s) {stray} that backgrounds.json does not describe")
    for recipe in recipes:
        mine = [o for o in objects if o["background"] == recipe["background"]]
        picture, labels, placed = compose(recipe, mine, argv[2])
        write(recipe, picture, labels, placed, argv[2])
    svg.save_png(svg.render_svg_file(os.path.join(HERE, "marker.svg"), MARKER_PIXELS, MARKER_PIXELS),
                 os.path.join(argv[2], "wordsPremium", "marker.png"))
    print(f"picture scenes: {len(recipes)} backgrounds, {len(objects)} objects")


if __name__ == "__main__":
    main(sys.argv)
