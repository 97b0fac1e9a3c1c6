"""Builds the 100 word pictures (words/images/<id>.png) from the packaged
cartoon drawings and our own SVG drawings, all in one frame and padding, each
also at half size (<id>.half.png) for the screens that draw it that small."""
import csv
import io
import os

from PIL import Image

import cutout
import rcc
import svg

HERE = os.path.dirname(os.path.abspath(__file__))
GCOMPRIS_RCC = "usr/share/gcompris-qt/rcc/lang.rcc"
GCOMPRIS_PREFIX = "gcompris/src/activities/lang/resource/words_sample/"
PYSIOGAME_DIR = "usr/share/games/pysiogame/res/images/art4apps/animals"
DRAWN_RENDER_SIZE = cutout.SIZE    # our drawings are made on the final 512 canvas
# Packaged drawings with scenery painted behind the animal: the hue range (degrees)
# of that scenery, which is removed with the paper.
SCENERY_HUES = {"koala.jpg": (45, 100)}   # the green of the gum tree
# Packaged drawings given scenery of ours behind them, so that the animal cannot be
# taken for a look-alike: the leopard lying on a branch, apart from the cheetah and
# the jaguar. The drawing is scaled to the canvas and laid on the scenery there.
BACKDROPS = {"jaguar.jpg": "scenery/branch.svg"}


def read_word_table(path=os.path.join(HERE, "words.tsv")):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


class Sources:
    """Raw pictures by source name, read from the unpacked packages."""

    def __init__(self, unpacked, words):
        self.unpacked = unpacked
        wanted = [GCOMPRIS_PREFIX + w["item"] for w in words if w["source"] == "gcompris"]
        archive = rcc.ResourceFile(os.path.join(unpacked["gcompris"], GCOMPRIS_RCC))
        self.gcompris = archive.read_many(wanted)

    def load(self, word):
        source, item = word["source"], word["item"]
        if source == "gcompris":
            return Image.open(io.BytesIO(self.gcompris[GCOMPRIS_PREFIX + item])).convert("RGBA")
        if source == "pysiogame":
            drawing = Image.open(os.path.join(self.unpacked["pysiogame"], PYSIOGAME_DIR, item))
            if item in SCENERY_HUES:
                return cutout.remove_scenery(drawing, SCENERY_HUES[item])
            if item in BACKDROPS:
                return with_backdrop(cutout.remove_paper(drawing), BACKDROPS[item])
            return cutout.remove_paper(drawing)
        if source == "drawn":
            path = os.path.join(HERE, "drawn", item)
            return svg.render_svg_file(path, DRAWN_RENDER_SIZE, DRAWN_RENDER_SIZE)
        raise ValueError(f"word {word['id']}: unknown picture source {source!r}")


def with_backdrop(animal, scenery):
    """The animal scaled to the drawing canvas and laid over our scenery drawing."""
    canvas = svg.render_svg_file(os.path.join(HERE, scenery), DRAWN_RENDER_SIZE, DRAWN_RENDER_SIZE)
    scaled = animal.convert("RGBa").resize((DRAWN_RENDER_SIZE, DRAWN_RENDER_SIZE), Image.LANCZOS).convert("RGBA")
    canvas.alpha_composite(scaled)
    return canvas


def build_word_picture(sources, word, out_dir):
    picture = sources.load(word)
    picture = cutout.fit_to_frame(picture)
    folder = os.path.join(out_dir, "words", "images")
    svg.save_png(picture, os.path.join(folder, f"{word['id']}.png"))
    # Scaled with premultiplied alpha, so transparent pixels leave no dark fringe.
    half = picture.convert("RGBa").resize((picture.width // 2, picture.height // 2), Image.LANCZOS).convert("RGBA")
    svg.save_png(half, os.path.join(folder, f"{word['id']}.half.png"))
    return word["id"]
