#!/usr/bin/env python3
"""The road of one spelling word, end to end, from a fresh data directory: the start
screen, the spelling game, whose word a program finds from the picture shown and
the catalogue, one wrong letter, then the whole name typed on the keyboard (the
driver's key command, the path of the window's text input), the checkpoint and its
continue button to the next word. Takes a screenshot of every screen and checks
the stored progress.

usage: type_road.py MOTMOT OUTDIR"""
import csv
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402


def french_names(repo):
    with open(os.path.join(repo, "core", "data", "catalogue.tsv"), encoding="utf-8") as f:
        return {int(row["id"]): row["fr"].strip() for row in csv.DictReader(f, delimiter="\t")}


def key_of(letter):
    return "space" if letter == " " else letter


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "type_road")
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    names = french_names(repo)
    game = Game(motmot, os.path.join(out, "data"), "--seed", "7", "--system-language", "en", "--window", "1280x720")
    game.run("expect-scene start")
    game.run(f"screenshot {out}/1-start.png")
    game.run("click btnType")
    game.run("expect-scene gameType")
    game.run(f"screenshot {out}/2-spelling.png")
    picture = next(json.loads(l) for l in game.run("dump imgWord"))["sprite"]
    word_id = int(picture.rsplit("/", 1)[1])
    name = names[word_id]
    letters = {json.loads(l)["text"] for l in game.run("dump panelContent") if json.loads(l)["name"] == "txtLetter"}
    wrong = sorted(letters - {name[0]})[0]
    game.run("key " + key_of(wrong))
    game.run(f"screenshot {out}/3-wrong-letter.png")
    game.run("wait 0.4")
    game.run("expect-active heart1 false")
    half = len(name) // 2
    for letter in name[:half]:
        game.run("key " + key_of(letter))
        game.run("wait 0.35")
    game.run(f"expect-text txtWord \"{name[:half]}\"")
    game.run(f"screenshot {out}/4-half-word.png")
    for letter in name[half:]:
        game.run("key " + key_of(letter))
        game.run("wait 0.35")
    game.run("wait 1.2")
    game.run("expect-active checkpoint true")
    game.run(f"expect-text txtWord \"{name}\"")
    game.run("expect-text txtPoints +10  points")
    game.run("wait 1.6")
    game.run(f"screenshot {out}/5-checkpoint.png")
    game.run("click checkpoint/btnContinue")
    game.run("expect-scene gameType")
    game.run("expect-text txtWord ?")
    game.run(f"screenshot {out}/6-next-word.png")
    prefs = json.loads(game.run("prefs")[0])
    assert prefs["ints"]["points"] == 10, prefs
    words = json.loads(prefs["strings"]["words"])["Items"]
    assert [w["wordID"] for w in words if w["typeStatus"] == 1] == [word_id], "the word spelt is stored"
    assert game.close() == 0
    print("type_road: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
