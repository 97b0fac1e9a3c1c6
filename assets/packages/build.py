"""Builds the downloadable categories into a package folder: one archive per
category (manifest.json, icon.png, images/<wordID>.png, sounds<code>/<wordID>.ogg),
each category's icon apart (icons/<id>.png) and index.json listing them with
their names, icon, byte size, SHA-256 and address.

The words and names are the tables beside this file (categories.tsv,
category<id>.tsv, pronunciation.tsv); pictures come from the packaged pysiogame
drawings (some recoloured, RECOLOURS) and from our own drawings in drawn/,
recordings from the word-recording build. Archives are written
repeatably (sorted entries, no times or owners), so an unchanged input gives the
same bytes and the same SHA-256.

Usage: build.py UNPACKED_SOURCES PACKAGE_DIR WORK_DIR"""
import csv
import gzip
import hashlib
import io
import json
import os
import sys
import tarfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pictures"))
sys.path.insert(0, os.path.join(HERE, "..", "audio"))

import cutout  # noqa: E402
import svg  # noqa: E402
import word_recordings  # noqa: E402
from PIL import Image  # noqa: E402

LANGUAGES = word_recordings.LANGUAGES
NAME_FIELDS = {code: "wordName" + code[0].upper() + code[1:] for code in LANGUAGES}
PICTURES = "usr/share/games/pysiogame/res/images/art4apps"
MANIFEST_FORMAT = 1
INDEX_FORMAT = 1
ICON_SIZE = 256
JOBS = 4
DRAWN = "drawn:"
# Drawings whose colours would mislead a learner, and the true colours given to a
# hue range (degrees) of theirs: the blackberry drawn bright blue, a peach as
# orange as the apricot, a yellow turnip beside the radish, a jacket as green as
# the shirt.
RECOLOURS = {
    "fruit_n_veg/blackberries.jpg": [dict(hues=(190, 265), hue=285, saturation=0.75, value=0.42)],
    "fruit_n_veg/peach.jpg": [dict(hues=(8, 48), hue=352, saturation=0.55)],
    "fruit_n_veg/turnip.jpg": [dict(hues=(38, 75), hue=292, saturation=0.6, value=0.8, part=(0, 0.42)),
                               dict(hues=(38, 75), saturation=0.06)],
    "clothes_n_accessories/jacket.jpg": [dict(hues=(100, 190), hue=215, saturation=1.2, value=0.9)],
}


def read_table(path):
    with open(path, encoding="utf-8", newline="") as source:
        return list(csv.DictReader(source, delimiter="\t", quoting=csv.QUOTE_NONE))


def check_words(category_id, words):
    """Ids in the category's own range (id * 1000 + n), every name present."""
    seen = set()
    for word in words:
        word_id = int(word["id"])
        if not category_id * 1000 < word_id < (category_id + 1) * 1000 or word_id in seen:
            raise ValueError(f"category {category_id}: word id {word_id} outside its range or repeated")
        seen.add(word_id)
        missing = [code for code in LANGUAGES if not word[code].strip()]
        if missing:
            raise ValueError(f"word {word_id}: no name in {', '.join(missing)}")
        if word["fr_gender"] not in ("m", "f"):
            raise ValueError(f"word {word_id}: fr_gender is neither m nor f")


def load_picture(unpacked, picture):
    """A packaged drawing lifted off its paper and recoloured where its recipe says,
    or one of our own drawings (drawn:<name>, drawn/<name>.svg)."""
    if picture.startswith(DRAWN):
        return svg.render_svg_file(os.path.join(HERE, "drawn", picture[len(DRAWN):] + ".svg"), cutout.SIZE, cutout.SIZE)
    image = cutout.remove_paper(Image.open(os.path.join(unpacked, "pysiogame", PICTURES, picture)))
    for recipe in RECOLOURS.get(picture, []):
        image = cutout.recolour(image, **recipe)
    return image


def build_picture(unpacked, word, folder):
    picture = cutout.fit_to_frame(load_picture(unpacked, word["picture"]))
    svg.save_png(picture, os.path.join(folder, "images", f"{word['id']}.png"))


def build_recordings(category_id, table_path, pronunciations, folder):
    """Runs the word-recording build on this category's words into folder/words/."""
    ids = {row["id"] for row in read_table(table_path)}
    own = os.path.join(folder, "pronunciation.tsv")
    with open(own, "w", encoding="utf-8", newline="\n") as out:
        out.write("id\tlang\ttext\n")
        for row in pronunciations:
            if row["id"] in ids:
                out.write(f"{row['id']}\t{row['lang']}\t{row['text']}\n")
    word_recordings.build(table_path, own, folder)


def manifest_of(category, words):
    return {
        "format": MANIFEST_FORMAT,
        "categoryID": int(category["id"]),
        "names": {code: category[code] for code in LANGUAGES},
        "words": [dict({"wordID": int(word["id"])}, **{NAME_FIELDS[c]: word[c] for c in LANGUAGES},
                       frGender=word["fr_gender"])
                  for word in words],
    }


def icon_bytes(folder, category):
    picture = Image.open(os.path.join(folder, "images", f"{category['icon']}.png"))
    out = io.BytesIO()
    picture.resize((ICON_SIZE, ICON_SIZE), Image.LANCZOS).save(out, format="PNG", optimize=False, compress_level=6)
    return out.getvalue()


def archive_entries(folder, manifest, icon):
    """(name, bytes) of every entry, sorted by name."""
    entries = {"manifest.json": json.dumps(manifest, ensure_ascii=False, indent=1).encode("utf-8"),
               "icon.png": icon}
    for word in manifest["words"]:
        word_id = word["wordID"]
        with open(os.path.join(folder, "images", f"{word_id}.png"), "rb") as f:
            entries[f"images/{word_id}.png"] = f.read()
        for code in LANGUAGES:
            with open(os.path.join(folder, "words", f"sounds{code}", f"{word_id}.ogg"), "rb") as f:
                entries[f"sounds{code}/{word_id}.ogg"] = f.read()
    return sorted(entries.items())


def write_archive(path, entries):
    """A gzip-compressed tar with fixed times, owners and modes; written beside and renamed."""
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        folders = sorted({name.rsplit("/", 1)[0] for name, _ in entries if "/" in name})
        for name in folders:
            info = tarfile.TarInfo(name)
            info.type, info.mode, info.mtime = tarfile.DIRTYPE, 0o755, 0
            tar.addfile(info)
        for name, data in entries:
            info = tarfile.TarInfo(name)
            info.size, info.mode, info.mtime = len(data), 0o644, 0
            tar.addfile(info, io.BytesIO(data))
    packed = io.BytesIO()
    with gzip.GzipFile(fileobj=packed, mode="wb", mtime=0, filename="") as gz:
        gz.write(raw.getvalue())
    write_file(path, packed.getvalue())
    return packed.getvalue()


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    partial = path + ".part"
    with open(partial, "wb") as out:
        out.write(data)
    os.replace(partial, path)


def build_category(unpacked, package_dir, work_dir, category, pronunciations):
    category_id = int(category["id"])
    table_path = os.path.join(HERE, f"category{category_id}.tsv")
    words = read_table(table_path)
    check_words(category_id, words)
    folder = os.path.join(work_dir, f"category{category_id}")
    with ThreadPoolExecutor(JOBS) as pool:
        for task in [pool.submit(build_picture, unpacked, word, folder) for word in words]:
            task.result()
    build_recordings(category_id, table_path, pronunciations, folder)
    manifest = manifest_of(category, words)
    icon = icon_bytes(folder, category)
    write_file(os.path.join(package_dir, "icons", f"{category_id}.png"), icon)
    archive = write_archive(os.path.join(package_dir, f"category{category_id}.tar.gz"),
                            archive_entries(folder, manifest, icon))
    return {
        "id": category_id,
        "names": {code: category[code] for code in LANGUAGES},
        "icon": f"icons/{category_id}.png",
        "size": len(archive),
        "sha256": hashlib.sha256(archive).hexdigest(),
        "address": f"category{category_id}.tar.gz",
    }


def build(unpacked, package_dir, work_dir):
    categories = read_table(os.path.join(HERE, "categories.tsv"))
    pronunciations = read_table(os.path.join(HERE, "pronunciation.tsv"))
    entries = [build_category(unpacked, package_dir, work_dir, category, pronunciations)
               for category in categories]
    index = {"format": INDEX_FORMAT, "categories": entries}
    write_file(os.path.join(package_dir, "index.json"),
               (json.dumps(index, ensure_ascii=False, indent=1) + "\n").encode("utf-8"))
    print(f"packages: {len(entries)} categories written to {package_dir}")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    build(*sys.argv[1:])
