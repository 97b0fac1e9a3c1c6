"""Checks the downloadable categories the asset build writes into the package
folder: the index matches every archive (size, SHA-256, address, icon), every
archive holds a manifest whose words are those of the category's table, with a
name in all twelve languages, a picture of their own (shared with no other word
of any category, the built-in animals included) and a recording per language, and
nothing but plain files under safe paths.

Usage: /usr/bin/python3 tests/assets/test_packages.py PACKAGE_DIR REPO RESOURCE_ROOT
"""
import csv
import hashlib
import itertools
import io
import json
import os
import sys
import tarfile

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_pictures  # noqa: E402  (the word pictures' look-alike measures)

LANGUAGES = ["en", "fr", "de", "tr", "ru", "it", "sp", "po", "jp", "ch", "hi", "ar"]
FIELDS = {code: "wordName" + code[0].upper() + code[1:] for code in LANGUAGES}
ARTICLES = {
    "fr": ("le ", "la ", "l'", "les "),
    "de": ("der ", "die ", "das "),
    "it": ("il ", "lo ", "la ", "l'", "i ", "gli ", "le "),
    "sp": ("el ", "la ", "los ", "las "),
}
CATEGORIES = 10
# Words whose packaged drawing had colours that mislead a learner (a blue blackberry,
# a peach as orange as the apricot, a yellow turnip, a jacket as green as the shirt):
# the hue range (degrees) that may make up at most WRONG_HUE_SHARE of the subject.
WRONG_HUES = {2004: (190, 265), 2017: (15, 45), 3023: (40, 70), 5007: (100, 190)}
WRONG_HUE_SHARE = 0.10
HASH_SIDE = 16
NEAR_DUPLICATE_BITS = 40


def read_table(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def picture_hash(data):
    """Difference hash of the picture laid on white."""
    image = Image.open(io.BytesIO(data)).convert("RGBA")
    flat = Image.new("RGBA", image.size, (255, 255, 255, 255))
    flat.alpha_composite(image)
    grey = np.asarray(flat.convert("L").resize((HASH_SIDE + 1, HASH_SIDE), Image.LANCZOS), dtype=np.int16)
    return (grey[:, 1:] > grey[:, :-1]).flatten()


def hue_share(data, hues):
    """Share of the subject's clearly coloured pixels whose hue lies in `hues`."""
    image = Image.open(io.BytesIO(data)).convert("RGBA")
    hsv = np.asarray(image.convert("RGB").convert("HSV"), dtype=np.float64)
    hue, saturation, value = hsv[..., 0] * 360 / 255, hsv[..., 1] / 255, hsv[..., 2] / 255
    coloured = (np.asarray(image)[..., 3] >= 128) & (saturation >= 0.25) & (value >= 0.2)
    inside = coloured & (hue >= hues[0]) & (hue <= hues[1])
    return inside.sum() / max(coloured.sum(), 1)


def look_alikes(pictures):
    """Pairs of one category's pictures alike in both shape and colours, as the
    built-in animals may not be."""
    shapes = {i: test_pictures.perceptual_hash(image) for i, image in pictures.items()}
    colours = {i: test_pictures.colour_histogram(image) for i, image in pictures.items()}
    return [f"words {a} and {b}: pictures alike in shape and colour" for a, b in itertools.combinations(sorted(pictures), 2)
            if bin(shapes[a] ^ shapes[b]).count("1") < test_pictures.LOOK_ALIKE_BITS
            and test_pictures.colour_distance(colours[a], colours[b]) < test_pictures.LOOK_ALIKE_COLOUR]


def check_archive(package_dir, repo, entry, failures, hashes):
    category_id = entry["id"]
    path = os.path.join(package_dir, entry["address"])
    data = open(path, "rb").read()
    if len(data) != entry["size"] or hashlib.sha256(data).hexdigest() != entry["sha256"]:
        failures.append(f"category {category_id}: size or SHA-256 of {entry['address']} differs from the index")
    if not os.path.isfile(os.path.join(package_dir, entry["icon"])):
        failures.append(f"category {category_id}: icon {entry['icon']} missing")
    pictures = {}
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as tar:
        members = {m.name: m for m in tar.getmembers()}
        for name, member in members.items():
            if not (member.isfile() or member.isdir()) or name.startswith("/") or ".." in name.split("/"):
                failures.append(f"category {category_id}: unsafe entry {name}")
        manifest = json.loads(tar.extractfile("manifest.json").read())
        table = read_table(os.path.join(repo, "assets", "packages", f"category{category_id}.tsv"))
        if manifest["categoryID"] != category_id or [w["wordID"] for w in manifest["words"]] != [int(r["id"]) for r in table]:
            failures.append(f"category {category_id}: manifest words differ from the table")
        if len(table) < 20:
            failures.append(f"category {category_id}: only {len(table)} words")
        for word in manifest["words"]:
            word_id = word["wordID"]
            for code in LANGUAGES:
                name = word.get(FIELDS[code], "")
                if not name.strip():
                    failures.append(f"word {word_id}: no {code} name")
                elif code in ARTICLES and not name.startswith(ARTICLES[code]):
                    failures.append(f"word {word_id}: {code} name {name!r} has no definite article")
                recording = members.get(f"sounds{code}/{word_id}.ogg")
                if recording is None or recording.size < 1000:
                    failures.append(f"word {word_id}: no {code} recording")
            picture = members.get(f"images/{word_id}.png")
            if picture is None:
                failures.append(f"word {word_id}: no picture")
                continue
            data = tar.extractfile(picture).read()
            hashes.append((word_id, picture_hash(data)))
            pictures[word_id] = Image.open(io.BytesIO(data)).convert("RGBA")
            if word_id in WRONG_HUES and hue_share(data, WRONG_HUES[word_id]) > WRONG_HUE_SHARE:
                failures.append(f"word {word_id}: its picture is still mostly of hue {WRONG_HUES[word_id]}")
    failures += look_alikes(pictures)


def built_in_hashes(resource_root):
    """(id, hash) of the built-in word pictures."""
    folder = os.path.join(resource_root, "words", "images")
    names = sorted(n for n in os.listdir(folder) if n.endswith(".png") and not n.endswith(".half.png"))
    return [(int(n[:-4]), picture_hash(open(os.path.join(folder, n), "rb").read())) for n in names]


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    package_dir, repo, resource_root = argv[1:4]
    index = json.load(open(os.path.join(package_dir, "index.json"), encoding="utf-8"))
    failures, hashes = [], built_in_hashes(resource_root)
    if len(index["categories"]) < CATEGORIES:
        failures.append(f"only {len(index['categories'])} categories, expected {CATEGORIES}")
    for entry in index["categories"]:
        if set(entry["names"]) != set(LANGUAGES) or not all(v.strip() for v in entry["names"].values()):
            failures.append(f"category {entry['id']}: not named in all twelve languages")
        check_archive(package_dir, repo, entry, failures, hashes)
    for i, (first, a) in enumerate(hashes):
        for second, b in hashes[i + 1:]:
            if np.count_nonzero(a != b) < NEAR_DUPLICATE_BITS:
                failures.append(f"words {first} and {second} have the same picture")
    if failures:
        sys.exit("package check failed:\n  " + "\n  ".join(failures))
    print(f"packages: {len(index['categories'])} categories, {len(hashes)} pictures checked")


if __name__ == "__main__":
    main(sys.argv)
