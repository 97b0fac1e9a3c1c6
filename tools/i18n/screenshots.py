#!/usr/bin/python3
"""Screenshots of every scene in each interface language, and one contact sheet per language.

  screenshots.py MOTMOT OUTDIR [CODE...]

MOTMOT is the game (build/app/motmot); CODE is a game language code (en, fr, de,
tr, ru, it, sp, po, jp, ch, hi, ar; all twelve when none is given). Each scene is
shown by a headless run of its own with the interface in that language: opened
directly, or through the start screen's buttons for the screens that need a
choice first. The shots go to OUTDIR/<code>/<scene>.png and the sheet, every shot
under its scene's name, to OUTDIR/<code>.png. A scene that cannot be shown is
named on standard error and left out of the sheet.
"""
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CODES = ["en", "fr", "de", "tr", "ru", "it", "sp", "po", "jp", "ch", "hi", "ar"]
WINDOW = (1280, 720)
TILE = (640, 360)
COLUMNS = 5
CAPTION = 34
LABEL_FONT = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
# Screens that need a choice first: the scene they start on and the driver commands that lead there
# (the picture scenes from the start screen, which reads them, not from their own list).
PATHS = {
    "learn": ("start", ["click btnLearn"]),
    "gameFall": ("start", ["click btnFall"]),
    "gameQuiz": ("start", ["click btnQuiz"]),
    "gameType": ("start", ["click btnType"]),
    "gameListen": ("start", ["click btnListen"]),
    "learnPremium": ("start", ["click btnOpenMenu", "wait 1", "click btnMenuPictures", "wait 1",
                               "click groupScene1/btnLearn"]),
    "playPremium": ("start", ["click btnOpenMenu", "wait 1", "click btnMenuPictures", "wait 1",
                              "click groupScene1/btnPlay"]),
    "start-menu": ("start", ["click btnOpenMenu"]),
}
LEFT_OUT = {"gallery", "boot", "review"}  # the engine's example, the cloud check, and review needs words due


def shots():
    """(name, first scene, commands) of every screen to show, in the scene folder's order."""
    names = sorted(f[:-5] for f in os.listdir(os.path.join(ROOT, "scenes")) if f.endswith(".json"))
    out = []
    for name in names + ["start-menu"]:
        if name in LEFT_OUT:
            continue
        first, commands = PATHS.get(name, (name, []))
        out.append((name, first, commands))
    return out


def run(motmot, data, scene, lines):
    script = "".join(line + "\n" for line in lines)
    return subprocess.run([motmot, "--headless", "--data-dir", data, "--scene", scene, "--seed", "1",
                           "--window", "%dx%d" % WINDOW, "--script", "-"],
                          input=script, text=True, capture_output=True, timeout=120)


def shoot_language(motmot, out, code):
    folder = os.path.join(out, code)
    data = os.path.join(folder, "data")
    os.makedirs(data, exist_ok=True)
    if code != "en":
        run(motmot, data, "start", ["pref-string interfaceLanguage " + code])
    taken = []
    for name, first, commands in shots():
        png = os.path.join(folder, name + ".png")
        expected = name.split("-")[0]
        done = run(motmot, data, first, commands + ["frames 40", "expect-scene " + expected, "screenshot " + png])
        if done.returncode != 0:
            print("%s %s: %s" % (code, name, (done.stdout + done.stderr).strip().splitlines()[-1:]), file=sys.stderr)
            continue
        taken.append((name, png))
    return taken


def contact_sheet(taken, file):
    rows = (len(taken) + COLUMNS - 1) // COLUMNS
    sheet = Image.new("RGB", (COLUMNS * TILE[0], rows * (TILE[1] + CAPTION)), "white")
    draw = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(LABEL_FONT, 24)
    for i, (name, png) in enumerate(taken):
        x, y = (i % COLUMNS) * TILE[0], (i // COLUMNS) * (TILE[1] + CAPTION)
        with Image.open(png) as shot:
            sheet.paste(shot.convert("RGB").resize(TILE, Image.LANCZOS), (x, y + CAPTION))
        draw.text((x + 8, y + 2), name, fill="black", font=font)
    sheet.save(file)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    motmot, out, codes = argv[1], argv[2], argv[3:] or CODES
    for code in codes:
        if code not in CODES:
            print("screenshots.py: %s is not one of %s" % (code, " ".join(CODES)), file=sys.stderr)
            return 2
    for code in codes:
        taken = shoot_language(motmot, out, code)
        contact_sheet(taken, os.path.join(out, code + ".png"))
        print("%s: %d scenes, %s" % (code, len(taken), os.path.join(out, code + ".png")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
