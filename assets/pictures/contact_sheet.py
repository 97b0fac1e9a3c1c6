"""Contact sheet of the 100 word pictures: a grid with each picture's id and
English name, for checking the set by eye.

Usage: contact_sheet.py RESOURCE_ROOT SHEET.png
"""
import csv
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.join(HERE, "..", "..", "core", "data", "catalogue.tsv")
WORD_TABLE = os.path.join(HERE, "words.tsv")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
COLUMNS = 10
CELL = 200
LABEL = 30
CHECKER = 16


def english_names():
    """{id: English name}, from the word catalogue when it is there."""
    table = CATALOGUE if os.path.exists(CATALOGUE) else WORD_TABLE
    column = "en" if table == CATALOGUE else "english"
    with open(table, newline="", encoding="utf-8") as f:
        return {int(row["id"]): row[column] for row in csv.DictReader(f, delimiter="\t")}


def checkerboard(size):
    """Light checks behind each picture so that transparency and white parts both show."""
    board = Image.new("RGBA", (size, size), (236, 236, 236, 255))
    draw = ImageDraw.Draw(board)
    for y in range(0, size, CHECKER):
        for x in range((y // CHECKER) % 2 * CHECKER, size, 2 * CHECKER):
            draw.rectangle((x, y, x + CHECKER - 1, y + CHECKER - 1), fill=(210, 214, 222, 255))
    return board


def cell(picture_path, caption, font):
    tile = Image.new("RGBA", (CELL, CELL + LABEL), (255, 255, 255, 255))
    board = checkerboard(CELL)
    if os.path.exists(picture_path):
        board.alpha_composite(Image.open(picture_path).convert("RGBA").resize((CELL, CELL), Image.LANCZOS))
    else:
        ImageDraw.Draw(board).text((CELL // 2, CELL // 2), "missing", fill="red", font=font, anchor="mm")
    tile.paste(board, (0, 0))
    ImageDraw.Draw(tile).text((CELL // 2, CELL + LABEL // 2), caption, fill="black", font=font, anchor="mm")
    return tile


def contact_sheet(resource_root, names):
    font = ImageFont.truetype(FONT, 16)
    ids = sorted(names)
    rows = (len(ids) + COLUMNS - 1) // COLUMNS
    sheet = Image.new("RGBA", (COLUMNS * (CELL + 4), rows * (CELL + LABEL + 4)), (120, 120, 120, 255))
    for index, word_id in enumerate(ids):
        path = os.path.join(resource_root, "words", "images", f"{word_id}.png")
        x, y = index % COLUMNS * (CELL + 4), index // COLUMNS * (CELL + LABEL + 4)
        sheet.paste(cell(path, f"{word_id} {names[word_id]}", font), (x + 2, y + 2))
    return sheet


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: contact_sheet.py RESOURCE_ROOT SHEET.png")
    sheet = contact_sheet(argv[1], english_names())
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    sheet.convert("RGB").save(argv[2], format="PNG")


if __name__ == "__main__":
    main(sys.argv)
