"""Checks the picture-scene content: the object table (ids, scenes, names in the
twelve languages) and the composed backgrounds, where every object's marker
rectangle must hold the object's own drawn pixels and little of anything else.

Usage: /usr/bin/python3 tests/assets/test_picture_scenes.py RESOURCE_ROOT REPO_ROOT
"""
import csv
import json
import os
import sys

import numpy as np
from PIL import Image

LANGUAGES = ["en", "fr", "de", "tr", "ru", "it", "sp", "po", "jp", "ch", "hi", "ar"]
ARTICLES = {
    "fr": ("le ", "la ", "l'", "les "),
    "de": ("der ", "die ", "das "),
    "it": ("il ", "lo ", "la ", "l'", "i ", "gli ", "le "),
    "sp": ("el ", "la ", "los ", "las "),
}
WIDTH, HEIGHT = 2560, 1440
MARKER_SIZE = 100
FIRST_ID = 100001                 # below: catalogue words (1..100) and downloaded ones (category * 1000 + n)
MIN_OBJECTS_PER_SCENE = 8
MIN_OBJECTS = 30
INSIDE_SHARE = 0.90               # of an object's visible pixels, the least that must lie inside its marker
OWN_SHARE_OF_MARKER = 0.25        # of the marker's area, the least that must be the object's own pixels
OWN_SHARE_OF_OBJECTS = 0.80       # of the object pixels inside the marker, the least that must be its own
VISIBLE_SHARE = 0.85              # of an object's drawn pixels, the least that no later object may cover


def read_table(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


class Checks:
    def __init__(self):
        self.failed = 0

    def run(self, name, problems):
        if problems:
            self.failed += 1
            print(f"FAIL {name}")
            for problem in problems[:20]:
                print(f"    {problem}")
        else:
            print(f"ok   {name}")


def check_ids_and_scenes(objects, catalogue):
    problems = []
    ids = [int(o["id"]) for o in objects]
    if len(set(ids)) != len(ids):
        problems.append("repeated object ids")
    problems += [f"object {i}: id below {FIRST_ID}, where word ids live" for i in ids if i < FIRST_ID]
    problems += [f"object {i}: clashes with a catalogue word" for i in ids if str(i) in catalogue]
    scenes = {}
    for o in objects:
        scenes.setdefault(o["scene"], []).append(o)
    problems += [f"scene {s}: {len(rows)} objects, expected at least {MIN_OBJECTS_PER_SCENE}"
                 for s, rows in scenes.items() if len(rows) < MIN_OBJECTS_PER_SCENE]
    if len(scenes) < 3 or len(objects) < MIN_OBJECTS:
        problems.append(f"{len(scenes)} scenes and {len(objects)} objects, expected 3 and {MIN_OBJECTS}")
    return problems


def check_names(objects, catalogue):
    problems = []
    for o in objects:
        for language in LANGUAGES:
            name = o[language]
            if not name.strip() or name != name.strip():
                problems.append(f"object {o['id']}: {language} name {name!r} is empty or padded")
            elif language in ARTICLES and not name.startswith(ARTICLES[language]):
                problems.append(f"object {o['id']}: {language} name {name!r} has no article")
        kind, source = o["picture"].split(":", 1)
        if kind == "word":
            word = catalogue[source]
            problems += [f"object {o['id']}: {language} name {o[language]!r} differs from word {source}'s "
                         f"{word[language]!r}" for language in LANGUAGES
                         if word[language] and word[language] != o[language]]
    for language in ("en", "fr"):
        by_scene = {}
        for o in objects:
            by_scene.setdefault(o["scene"], []).append(o[language])
        problems += [f"scene {s}: two objects named alike in {language}" for s, names in by_scene.items()
                     if len(set(names)) != len(names)]
    return problems


def marker_box(obj):
    """The marker rectangle in picture pixels, from the object's place in the screen's frame."""
    (x, y), (sx, sy, _) = obj["position"], obj["scale"]
    width, height = MARKER_SIZE * sx, MARKER_SIZE * sy
    return (WIDTH / 2 + x - width / 2, HEIGHT / 2 - y - height / 2, width, height)


def load_composition(root, background):
    folder = os.path.join(root, "wordsPremium", "composition")
    with open(os.path.join(folder, f"{background}.json"), encoding="utf-8") as f:
        data = json.load(f)
    labels = np.asarray(Image.open(os.path.join(folder, f"{background}-labels.png")))
    return data, labels


def check_backgrounds(root, objects):
    problems = []
    for background in sorted({o["background"] for o in objects}):
        path = os.path.join(root, "wordsPremium", "background", f"{background}.jpg")
        if not os.path.isfile(path):
            problems.append(f"background {background}: no picture at {path}")
            continue
        with Image.open(path) as picture:
            if picture.size != (WIDTH, HEIGHT) or picture.mode != "RGB":
                problems.append(f"background {background}: {picture.size} {picture.mode}, "
                                f"expected ({WIDTH}, {HEIGHT}) RGB")
    return problems


def check_places_follow_the_table(root, objects):
    """The composition's positions and scales are the table's, in the screen's frame."""
    problems = []
    for background in sorted({o["background"] for o in objects}):
        data, _ = load_composition(root, background)
        placed = {p["id"]: p for p in data["objects"]}
        for o in (o for o in objects if o["background"] == background):
            p = placed.get(int(o["id"]))
            if p is None:
                problems.append(f"object {o['id']}: not in the composition of background {background}")
                continue
            want = ([int(o["x"]), int(o["y"])], [int(o["width"]) / MARKER_SIZE, int(o["height"]) / MARKER_SIZE, 1])
            if (p["position"], p["scale"]) != want:
                problems.append(f"object {o['id']}: placed at {p['position']} x {p['scale']}, table says {want}")
            left, top, width, height = marker_box(p)
            if left < 0 or top < 0 or left + width > WIDTH or top + height > HEIGHT:
                problems.append(f"object {o['id']}: marker {marker_box(p)} leaves the picture")
    return problems


def coverage(labels, obj, drawn_pixels):
    """(share of the object's visible pixels inside its marker, share of the marker that is
    the object, share of the object pixels inside the marker that are its own, share of its
    drawn pixels still visible)."""
    left, top, width, height = (round(v) for v in marker_box(obj))
    own = labels == obj["label"]
    visible = int(own.sum())
    window = labels[top:top + height, left:left + width]
    own_inside = int((window == obj["label"]).sum())
    objects_inside = int((window != 0).sum())
    return (own_inside / max(1, visible), own_inside / (width * height),
            own_inside / max(1, objects_inside), visible / max(1, drawn_pixels))


def check_markers_cover_their_objects(root, objects):
    problems = []
    for background in sorted({o["background"] for o in objects}):
        data, labels = load_composition(root, background)
        for p in data["objects"]:
            inside, of_marker, of_objects, visible = coverage(labels, p, p["ownPixels"])
            if inside < INSIDE_SHARE:
                problems.append(f"object {p['id']}: only {inside:.0%} of its pixels lie inside its marker")
            if of_marker < OWN_SHARE_OF_MARKER:
                problems.append(f"object {p['id']}: it fills only {of_marker:.0%} of its marker")
            if of_objects < OWN_SHARE_OF_OBJECTS:
                problems.append(f"object {p['id']}: other objects make up {1 - of_objects:.0%} of its marker")
            if visible < VISIBLE_SHARE:
                problems.append(f"object {p['id']}: {1 - visible:.0%} of it is hidden by nearer objects")
    return problems


def main(root, repo):
    objects = read_table(os.path.join(repo, "core", "data", "picture-scenes.tsv"))
    catalogue = {row["id"]: row for row in read_table(os.path.join(repo, "core", "data", "catalogue.tsv"))}
    checks = Checks()
    checks.run("object ids and scenes", check_ids_and_scenes(objects, catalogue))
    checks.run("object names in twelve languages", check_names(objects, catalogue))
    checks.run("background pictures", check_backgrounds(root, objects))
    checks.run("composition places follow the object table", check_places_follow_the_table(root, objects))
    checks.run("markers cover their objects", check_markers_cover_their_objects(root, objects))
    if checks.failed:
        sys.exit(f"{checks.failed} check(s) failed")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
