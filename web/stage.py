#!/usr/bin/python3
"""Lays out the page's site folder, which any static web server can serve:

  index.html, favicon.svg, motmot.js, motmot.wasm   the page and the game
  resources/        the generated assets (links to the build's folders), with
                    fonts/ of its own: the Noto faces the game uses, the Japanese
                    and Chinese ones cut down to the characters the game can show
  packages/         the downloadable categories (a link to the build's folder)
  resources.json    every served resource file, and where each file of the first
                    screen lies in first.pack
  first.pack        the scenes and the first screen's files in one download
  *.gz              gzip copies of the larger text and code files, for servers
                    that send them as they are (nginx's gzip_static)

Every step leaves unchanged files alone, so a second run writes nothing.
Usage: stage.py --game DIR --resources DIR --packages DIR --scenes DIR --page DIR --out DIR
       [--text FILE...]   (files whose characters the cut-down fonts must hold)
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# The first screen's files, besides the scenes and the fonts: the interface's
# catalogues, its pieces, system sounds, category and mission icons. Everything
# else arrives when first shown.
FIRST_FOLDERS = ["po", "ui", "sounds", "words/category", "missions"]
PRECOMPRESSED = (".js", ".wasm", ".json", ".pack")


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def copy_if_changed(source, target):
    with open(source, "rb") as f:
        write_if_changed(target, f.read())


def link(target, link_path):
    if os.path.islink(link_path) and os.readlink(link_path) == target:
        return
    if os.path.lexists(link_path):
        if os.path.isdir(link_path) and not os.path.islink(link_path):
            shutil.rmtree(link_path)
        else:
            os.remove(link_path)
    os.symlink(target, link_path)


def characters_of(files):
    chars = set()
    for name in files:
        with open(name, encoding="utf-8", errors="replace") as f:
            chars.update(f.read())
    return "".join(sorted(c for c in chars if c.isprintable()))


def subset_font(source, index, text, target):
    """The face `index` of `source` with only the glyphs of `text` (and its shaping rules)."""
    stamp = target + ".stamp"
    key = hashlib.sha256((source + str(index) + text).encode()).hexdigest()
    if os.path.exists(target) and os.path.exists(stamp) and open(stamp).read() == key:
        return
    with open(target + ".chars", "w", encoding="utf-8") as f:
        f.write(text)
    subprocess.run([sys.executable, "-m", "fontTools.subset", source, f"--font-number={index}",
                    f"--text-file={target}.chars", "--layout-features=*", "--no-hinting",
                    f"--output-file={target}.tmp"], check=True)
    os.replace(target + ".tmp", target)
    os.remove(target + ".chars")
    with open(stamp, "w") as f:
        f.write(key)


def stage_fonts(resources, out_fonts, text):
    """fonts/ of the page: fonts.json naming files of the page's file system."""
    os.makedirs(out_fonts, exist_ok=True)
    with open(os.path.join(resources, "fonts", "fonts.json"), encoding="utf-8") as f:
        faces = json.load(f)
    page_faces = {}
    for face, weights in faces.items():
        page_faces[face] = {}
        for weight, entry in weights.items():
            source, index = entry["file"], entry.get("index", 0)
            if source.endswith((".ttc", ".otc")):
                name = f"{face}-{weight}.otf"
                subset_font(source, index, text, os.path.join(out_fonts, name))
                index = 0
            else:
                name = os.path.basename(source)
                copy_if_changed(source, os.path.join(out_fonts, name))
            page_faces[face][weight] = {"file": "/resources/fonts/" + name, "index": index}
    write_if_changed(os.path.join(out_fonts, "fonts.json"),
                     (json.dumps(page_faces, indent=1, ensure_ascii=False) + "\n").encode())


def files_under(folder):
    found = []
    for root, _, names in os.walk(folder, followlinks=True):
        for name in names:
            if name.endswith((".stamp", ".tmp", ".chars")):
                continue
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


def first_files(site, scenes):
    """(page file system path, file on disk) of the scenes and the first screen's files."""
    entries = [("/scenes/" + rel, os.path.join(scenes, rel)) for rel in files_under(scenes) if rel.endswith(".json")]
    resources = os.path.join(site, "resources")
    for folder in ["fonts"] + FIRST_FOLDERS:
        base = os.path.join(resources, folder)
        if os.path.isdir(base):
            entries += [(f"/resources/{folder}/{rel}", os.path.join(base, rel)) for rel in files_under(base)]
    return entries


def main():
    parser = argparse.ArgumentParser()
    for option in ("--game", "--resources", "--packages", "--scenes", "--page", "--out"):
        parser.add_argument(option, required=True)
    parser.add_argument("--text", nargs="*", default=[])
    a = parser.parse_args()
    site = a.out
    os.makedirs(os.path.join(site, "resources"), exist_ok=True)

    for name in ("index.html", "favicon.svg"):
        copy_if_changed(os.path.join(a.page, name), os.path.join(site, name))
    for name in ("motmot.js", "motmot.wasm"):
        copy_if_changed(os.path.join(a.game, name), os.path.join(site, name))

    for entry in sorted(os.listdir(a.resources)):
        if entry != "fonts":
            link(os.path.abspath(os.path.join(a.resources, entry)), os.path.join(site, "resources", entry))
    stage_fonts(a.resources, os.path.join(site, "resources", "fonts"), characters_of(a.text))
    link(os.path.abspath(a.packages), os.path.join(site, "packages"))

    pack, first, offset = bytearray(), [], 0
    for path, file in first_files(site, a.scenes):
        with open(file, "rb") as f:
            data = f.read()
        first.append({"path": path, "offset": offset, "size": len(data)})
        pack += data
        offset += len(data)
    write_if_changed(os.path.join(site, "first.pack"), bytes(pack))
    listing = {"files": files_under(os.path.join(site, "resources")), "first": first}
    write_if_changed(os.path.join(site, "resources.json"), json.dumps(listing, separators=(",", ":")).encode())

    for name in os.listdir(site):
        path = os.path.join(site, name)
        if name.endswith(PRECOMPRESSED) and os.path.isfile(path):
            with open(path, "rb") as f:
                write_if_changed(path + ".gz", gzip.compress(f.read(), compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
