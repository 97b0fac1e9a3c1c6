#!/usr/bin/env python3
"""Keyboard play end to end, from a fresh data directory, with `key` commands only
(no click, no tap): the settings screen reached through the menu, the
accent-tolerant switch turned on (the focus staying on it) and the translation set
to Japanese; a learn set paged with the arrows, its cards and result showing the
Japanese name; a falling-words set won with up and down, its checkpoint continued
with Return and every word of its result reached with Tab; the missions list
scrolled with the arrows; "l'éléphant" spelt with plain e's; and every screen left
with Escape. The driver's focus command tells where the
focus ring is; takes a screenshot of every screen and checks the stored progress.

usage: key_walk.py MOTMOT OUTDIR"""
import csv
import json
import os
import shutil
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402


def catalogue(repo):
    with open(os.path.join(repo, "core", "data", "catalogue.tsv"), encoding="utf-8") as f:
        return {int(row["id"]): row for row in csv.DictReader(f, delimiter="\t")}


def plain(text):
    """The text with its accents taken off, as a keyboard without them types it."""
    return "".join(c for c in unicodedata.normalize("NFD", text) if not unicodedata.combining(c))


def focus(game, name, limit=40):
    """Tabs until the focus ring is on the button NAME (the end of its path)."""
    for _ in range(limit):
        game.run("key tab")
        path = game.run("focus")[0]
        if path == name or path.endswith("/" + name):
            return
    raise AssertionError(f"tab never reached {name}")


def press(game, name):
    focus(game, name)
    game.run("key return")


def word_of_picture(game, name):
    sprite = json.loads(game.run(f"dump {name}")[0])["sprite"]
    return int(sprite.rsplit("/", 1)[1])


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "key_walk")
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    words = catalogue(repo)
    # The next word to spell is l'éléphant: a first run stores the eight words
    # before it as spelt, and the game is started again on that store.
    fields = ["en", "fr", "de", "tr", "ru", "it", "sp", "po", "jp", "ch", "hi", "ar"]
    items = [dict({"wordID": i}, **{"wordName" + f.capitalize(): words[i][f] for f in fields},
                  wordType=1, categoryID=1, learnStatus=0, favoriteStatus=0, fallStatus=0, quizStatus=0,
                  typeStatus=1 if i < 9 else 0, extra1Status=0, extra2Status=0) for i in sorted(words)]
    text = json.dumps({"Items": items}, ensure_ascii=False, separators=(",", ":"))
    options = ("--seed", "11", "--system-language", "en", "--window", "1280x720")
    setup = Game(motmot, os.path.join(out, "data"), *options)
    setup.run("pref-string words " + text.replace("\\", "\\\\"))
    assert setup.close() == 0
    game = Game(motmot, os.path.join(out, "data"), *options)
    game.run("expect-scene start")

    # Settings, through the menu.
    press(game, "btnOpenMenu")
    press(game, "btnMenuSettings")
    game.run("expect-scene settings")
    press(game, "btnAccentOff")
    game.run("expect-active btnAccentOn true")
    assert game.run("focus")[0].endswith("btnAccentOn"), "the focus stays on the switch it changed"
    focus(game, "btnTranslationNext")
    for _ in range(9):  # English, Spanish, ... Polish, Japanese
        game.run("key return")
    game.run("expect-text txtTranslation 日本語")
    game.run(f"screenshot {out}/1-settings.png")
    game.run("key escape")
    game.run("expect-scene start")

    # A learn set, paged with the arrows.
    press(game, "btnLearn")
    game.run("expect-scene learn")
    game.run(f"expect-text txtTranslate {words[1]['jp']}")
    game.run(f"screenshot {out}/2-learn.png")
    for _ in range(5):
        game.run("key right")
    game.run("expect-scene result")
    game.run(f"screenshot {out}/3-result.png")
    game.run("key escape")
    game.run("expect-scene start")

    # A falling-words set: up for the upper picture, down for the lower.
    press(game, "btnFall")
    game.run("expect-scene gameFall")
    game.run("wait 4.1")
    for turn in range(5):
        asked = game.run("text txtWord")[0].removesuffix(" ?")
        upper = words[word_of_picture(game, "imgWord1")]["fr"].strip() == asked
        game.run("key " + ("up" if upper else "down"))
        if turn == 2:
            game.run(f"screenshot {out}/4-falling-words.png")
        game.run("wait 1.05")
    game.run("expect-active checkpoint true")
    game.run("wait 1.6")
    game.run("key return")  # the ring shows on the panel's main button, Continue
    assert game.run("focus")[0].endswith("btnContinue"), "the checkpoint focuses Continue"
    game.run("key return")
    game.run("expect-scene gameFallResult")
    rows = set()
    for _ in range(30):  # Tab reaches every word of the set, scrolling the list
        game.run("key tab")
        path = game.run("focus")[0]
        rows.update(r for r in range(1, 6) if f"wordRowPrefab{r}/" in path)
    assert rows == {1, 2, 3, 4, 5}, rows
    game.run("key escape")
    game.run("expect-scene gameCategory")
    game.run("key escape")
    game.run("expect-scene start")

    # The missions list, scrolled with the arrows.
    press(game, "btnMissions")
    game.run("expect-scene missions")
    focus(game, "panelScroll")
    for _ in range(30):
        game.run("key right")
    game.run(f"screenshot {out}/4b-missions-end.png")
    game.run("key escape")
    game.run("expect-scene start")

    # A spelling word typed without its accents.
    press(game, "btnType")
    game.run("expect-scene gameType")
    word_id = word_of_picture(game, "imgWord")
    name = words[word_id]["fr"].strip()
    assert name == "l'éléphant", name
    for letter in plain(name):
        game.run("key " + ("space" if letter == " " else letter))
        game.run("wait 0.35")
    game.run("wait 1.2")
    game.run("expect-active checkpoint true")
    game.run(f"expect-text txtWord \"{name}\"")
    game.run("wait 1.6")
    game.run(f"screenshot {out}/5-spelt.png")
    game.run("key escape")
    game.run("expect-scene start")
    game.run("key escape")
    game.run("expect-scene quit")
    game.run("key escape")
    game.run("expect-scene start")

    prefs = json.loads(game.run("prefs")[0])
    assert prefs["ints"]["accentTolerantStatus"] == 1, prefs["ints"]
    assert prefs["strings"]["translationLanguage"] == "jp", prefs["strings"]
    stored = {w["wordID"]: w for w in json.loads(prefs["strings"]["words"])["Items"]}
    assert [i for i in stored if stored[i]["learnStatus"] == 1] == [1, 2, 3, 4, 5]
    assert [i for i in stored if stored[i]["fallStatus"] == 1] == [1, 2, 3, 4, 5]
    assert stored[word_id]["typeStatus"] == 1
    assert prefs["ints"]["points"] == 35, prefs["ints"]
    assert game.close() == 0
    print("key_walk: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
