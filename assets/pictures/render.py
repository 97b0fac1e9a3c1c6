"""Writes every generated picture into a resource root: word pictures, icons
and interface pieces.

Usage: render.py UNPACKED_SOURCES OUTDIR
UNPACKED_SOURCES holds gcompris/ and pysiogame/ as unpacked from their
packages.
"""
import os
import sys
from concurrent.futures import ThreadPoolExecutor

import icons
import ui
import words

JOBS = 4


def render_all(unpacked_root, out_dir):
    table = words.read_word_table()
    unpacked = {name: os.path.join(unpacked_root, name) for name in ("gcompris", "pysiogame")}
    sources = words.Sources(unpacked, table)
    with ThreadPoolExecutor(JOBS) as pool:
        tasks = [pool.submit(words.build_word_picture, sources, word, out_dir) for word in table]
        tasks += [pool.submit(ui.build_ui_piece, path, out_dir) for path in ui.ui_sources()]
        tasks += [pool.submit(build, out_dir) for build in
                  (icons.build_mission_badges, icons.build_category_icon, icons.build_app_tiles)]
        for task in tasks:
            task.result()


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: render.py UNPACKED_SOURCES OUTDIR")
    render_all(argv[1], argv[2])


if __name__ == "__main__":
    main(sys.argv)
