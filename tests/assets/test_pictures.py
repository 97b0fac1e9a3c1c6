"""Checks the generated pictures in a resource root: word pictures, mission,
category and sibling-app icons and the interface pieces.

Usage: /usr/bin/python3 tests/assets/test_pictures.py RESOURCE_ROOT
"""
import csv
import hashlib
import itertools
import os
import sys

import numpy as np
from PIL import Image

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PICTURES = os.path.join(REPO, "assets", "pictures")
WORD_SOURCES = {"gcompris", "pysiogame", "drawn"}
WORD_IDS = range(1, 101)
WORD_SIZE = 512
FILL = 0.88
HASH_SIDE = 16
NEAR_DUPLICATE_BITS = 40         # perceptual hashes closer than this many bits (of 256) are the same picture
LOOK_ALIKE_BITS = 72             # pictures this close in shape...
LOOK_ALIKE_COLOUR = 0.30         # ...and closer than this in colours (0 same, 1 disjoint) look alike
SAME_COLOURS = 0.03              # colour distance below which two pictures are one drawing moved, turned or mirrored
COLOUR_LEVELS = 4                # histogram levels per channel

MISSION_ICONS = [
    "1_student", "5_hot_starter", "2_word_builder", "6_passionate_gamer", "13_contributor", "3_word_master",
    "4_word_wizard", "7_superstar_gamer", "10_spelling_champion", "11_quiz_champion", "12_champion_speed",
    "8_master_gamer", "9_legendary_gamer",
]
# Each piece at the largest size a screen draws it at (pixels of a 2560 x 1440
# window); 9-sliced pieces cut to their corners and two pixels of middle.
UI_SIZES = {
    "panel": (130, 130), "panel-outline": (130, 130), "button": (194, 194), "pill": (130, 128),
    "circle": (520, 520), "ring": (320, 320), "bar-bg": (66, 64), "bar-fill": (66, 64), "shadow": (162, 162),
    "logo": (420, 420), "check": (170, 170), "cross": (170, 170), "coin": (100, 100), "star": (180, 180),
    "icon-back": (84, 84), "icon-forward": (84, 84), "icon-close": (130, 130), "icon-fall": (96, 96), "icon-home": (84, 84),
    "icon-learn": (96, 96), "icon-missions": (96, 96), "icon-more": (96, 96), "icon-mywords": (32, 32),
    "icon-next": (96, 96), "icon-play": (130, 130), "icon-play-left": (130, 130), "icon-prev": (96, 96), "icon-prizes": (96, 96),
    "icon-quiz": (96, 96), "icon-rate": (56, 56), "icon-restart": (96, 96), "icon-settings": (96, 96),
    "icon-share": (56, 56), "icon-sound": (88, 88), "icon-type": (96, 96), "icon-vibrate": (72, 72),
    "heart": (150, 150), "heart-empty": (130, 130), "icon-download": (110, 110), "icon-heart-outline": (110, 110),
}
UI_PICTURES = ["heart", "heart-empty", "check", "cross", "coin", "star"]
UI_GLYPHS = [
    "icon-learn", "icon-quiz", "icon-fall", "icon-type", "icon-restart", "icon-share", "icon-rate",
    "icon-settings", "icon-missions", "icon-prizes", "icon-more", "icon-mywords", "icon-back", "icon-next",
    "icon-prev", "icon-sound", "icon-close", "icon-play", "icon-play-left", "icon-home", "icon-heart", "icon-heart-outline",
    "icon-lock", "icon-download", "icon-vibrate",
]


class Checks:
    def __init__(self, root):
        self.root = root
        self.passed = 0
        self.failed = 0

    def run(self, name, check):
        problems = check(self.root)
        if problems:
            self.failed += 1
            print(f"FAIL {name}")
            for problem in problems[:20]:
                print(f"    {problem}")
            if len(problems) > 20:
                print(f"    ... and {len(problems) - 20} more")
        else:
            self.passed += 1
            print(f"ok   {name}")


def load(root, relative):
    path = os.path.join(root, relative + ".png")
    if not os.path.isfile(path):
        return None
    return Image.open(path)


def alpha_of(image):
    return np.asarray(image.convert("RGBA").getchannel("A"))


def word_pictures(root):
    return {i: load(root, f"words/images/{i}") for i in WORD_IDS}


def check_word_pictures_exist(root):
    return [f"word {i}: no picture" for i, image in word_pictures(root).items() if image is None]


def check_word_picture_frames(root):
    """Square, one size, transparent around a visible subject fitted and centred alike."""
    problems = []
    for i, image in word_pictures(root).items():
        if image is None:
            continue
        if image.size != (WORD_SIZE, WORD_SIZE):
            problems.append(f"word {i}: size {image.size}, expected {WORD_SIZE}x{WORD_SIZE}")
            continue
        if image.mode != "RGBA":
            problems.append(f"word {i}: mode {image.mode}, expected RGBA")
            continue
        alpha = alpha_of(image)
        ys, xs = np.nonzero(alpha >= 24)
        if len(xs) == 0:
            problems.append(f"word {i}: fully transparent")
            continue
        if alpha[0, 0] or alpha[0, -1] or alpha[-1, 0] or alpha[-1, -1]:
            problems.append(f"word {i}: corners are not transparent")
        longest = max(xs.max() - xs.min() + 1, ys.max() - ys.min() + 1) / WORD_SIZE
        if abs(longest - FILL) > 0.02:
            problems.append(f"word {i}: subject spans {longest:.2f} of the frame, expected {FILL}")
        centre = ((xs.min() + xs.max() + 1) / 2, (ys.min() + ys.max() + 1) / 2)
        if max(abs(c - WORD_SIZE / 2) for c in centre) > 4:
            problems.append(f"word {i}: subject centred at {centre}")
    return problems


def perceptual_hash(image):
    """Difference hash (HASH_SIDE² bits) of the picture laid on white."""
    flat = Image.new("RGBA", image.size, (255, 255, 255, 255))
    flat.alpha_composite(image.convert("RGBA"))
    grey = np.asarray(flat.convert("L").resize((HASH_SIDE + 1, HASH_SIDE), Image.LANCZOS), dtype=np.int16)
    bits = (grey[:, 1:] > grey[:, :-1]).flatten()
    return int("".join("1" if b else "0" for b in bits), 2)


def colour_histogram(image):
    """Share of the subject's pixels in each of COLOUR_LEVELS³ colour bins."""
    rgba = np.asarray(image.convert("RGBA"))
    levels = rgba[rgba[..., 3] >= 128][:, :3].astype(np.int64) * COLOUR_LEVELS // 256
    bins = (levels[:, 0] * COLOUR_LEVELS + levels[:, 1]) * COLOUR_LEVELS + levels[:, 2]
    counts = np.bincount(bins, minlength=COLOUR_LEVELS ** 3).astype(np.float64)
    return counts / max(counts.sum(), 1.0)


def colour_distance(a, b):
    """1 minus the overlap of two colour histograms."""
    return 1.0 - np.minimum(a, b).sum()


def check_word_pictures_distinct(root):
    """No two words share a picture, exactly or nearly (re-encoded, tinted or slightly
    shifted), and no two look alike in both shape and colours."""
    pictures = {i: image for i, image in word_pictures(root).items() if image is not None}
    problems = []
    by_pixels = {}
    for i, image in pictures.items():
        digest = hashlib.sha256(image.convert("RGBA").tobytes()).hexdigest()
        if digest in by_pixels:
            problems.append(f"words {by_pixels[digest]} and {i}: identical pictures")
        by_pixels.setdefault(digest, i)
    hashes = {i: perceptual_hash(image) for i, image in pictures.items()}
    colours = {i: colour_histogram(image) for i, image in pictures.items()}
    for a, b in itertools.combinations(sorted(hashes), 2):
        distance = bin(hashes[a] ^ hashes[b]).count("1")
        colour = colour_distance(colours[a], colours[b])
        if distance < NEAR_DUPLICATE_BITS:
            problems.append(f"words {a} and {b}: near-identical pictures (hash distance {distance})")
        elif colour < SAME_COLOURS:
            problems.append(f"words {a} and {b}: the same colours in the same shares (colour distance {colour:.3f})")
        elif distance < LOOK_ALIKE_BITS and colour < LOOK_ALIKE_COLOUR:
            problems.append(f"words {a} and {b}: pictures alike in shape and colour "
                            f"(hash distance {distance}, colour distance {colour:.2f})")
    return problems


def read_word_table():
    with open(os.path.join(PICTURES, "words.tsv"), newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def check_word_table_sources(root):
    """Every word comes from a source the build fetches, and our drawings and the table agree."""
    table = read_word_table()
    problems = [f"word {w['id']}: unknown source {w['source']!r}" for w in table if w["source"] not in WORD_SOURCES]
    drawn = {w["item"] for w in table if w["source"] == "drawn"}
    on_disk = set(os.listdir(os.path.join(PICTURES, "drawn")))
    problems += [f"drawing {name}: listed in words.tsv but missing" for name in sorted(drawn - on_disk)]
    problems += [f"drawing {name}: not used by any word" for name in sorted(on_disk - drawn)]
    problems += [f"word {w['id']}: drawing {w['item']} is not named after it" for w in table
                 if w["source"] == "drawn" and not w["item"].startswith(f"{w['id']}-")]
    return problems


def check_mission_icons(root):
    problems = []
    for icon in MISSION_ICONS:
        image = load(root, f"missions/{icon}")
        if image is None:
            problems.append(f"mission icon {icon}: missing")
        elif image.width != image.height or not alpha_of(image).any():
            problems.append(f"mission icon {icon}: not a square picture with visible content")
    return problems


def check_category_and_app_pictures(root):
    problems = []
    if load(root, "words/category/1") is None:
        problems.append("category 1: no icon")
    with open(os.path.join(REPO, "assets", "pictures", "more-apps.tsv"), newline="", encoding="utf-8") as f:
        app_ids = [row["id"] for row in csv.DictReader(f, delimiter="\t")]
    problems += [f"sibling app {i}: no picture" for i in app_ids if load(root, f"more/{i}") is None]
    return problems


def check_ui_pieces(root):
    problems = []
    for name in dict.fromkeys(list(UI_SIZES) + UI_PICTURES + UI_GLYPHS):
        image = load(root, f"ui/{name}")
        if image is None:
            problems.append(f"ui/{name}: missing")
            continue
        expected = UI_SIZES.get(name, (256, 256))
        if image.size != expected:
            problems.append(f"ui/{name}: size {image.size}, expected {expected}")
        if not alpha_of(image).any():
            problems.append(f"ui/{name}: fully transparent")
    return problems


def check_glyphs_are_white(root):
    """Glyph icons are tinted by the game, so they must be white on transparent."""
    problems = []
    for name in UI_GLYPHS:
        image = load(root, f"ui/{name}")
        if image is None:
            continue
        rgba = np.asarray(image.convert("RGBA"))
        visible = rgba[..., 3] > 128
        if visible.any() and rgba[visible][:, :3].min() < 240:
            problems.append(f"ui/{name}: has coloured or dark pixels")
        if rgba[0, 0, 3] or rgba[-1, -1, 3]:
            problems.append(f"ui/{name}: background is not transparent")
    return problems


def check_nine_slice_centres(root):
    """Pieces stretched by 9-slice must be uniform between their borders."""
    problems = []
    for name, border in (("panel", 64), ("button", 96), ("pill", 64), ("bar-bg", 32), ("bar-fill", 32),
                         ("shadow", 80), ("panel-outline", 64)):
        image = load(root, f"ui/{name}")
        if image is None:
            continue
        rgba = np.asarray(image.convert("RGBA"), dtype=np.int16)
        h, w = rgba.shape[:2]
        row_band = rgba[border:h - border, :, :] if h > 2 * border else rgba[h // 2:h // 2 + 1, :, :]
        column_band = rgba[:, border:w - border, :]
        if (np.abs(np.diff(column_band, axis=1)).max() > 2 or
                (row_band.shape[0] > 1 and np.abs(np.diff(row_band, axis=0)).max() > 2)):
            problems.append(f"ui/{name}: not uniform inside its {border} px border")
    return problems


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: test_pictures.py RESOURCE_ROOT")
    checks = Checks(argv[1])
    for name, check in [
        ("every word has a picture", check_word_pictures_exist),
        ("word pictures share one frame", check_word_picture_frames),
        ("word pictures are all different", check_word_pictures_distinct),
        ("word table sources and drawings agree", check_word_table_sources),
        ("mission icons", check_mission_icons),
        ("category and sibling-app pictures", check_category_and_app_pictures),
        ("interface pieces", check_ui_pieces),
        ("glyph icons are white", check_glyphs_are_white),
        ("9-slice pieces stretch cleanly", check_nine_slice_centres),
    ]:
        checks.run(name, check)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
