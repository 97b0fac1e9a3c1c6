#!/usr/bin/env python3
"""Peak memory of the game walking every game, headless, each screen drawn at
1280 x 720 as a window would show it: the start screen drawn once; the learn walk
(learn and its result screens over all 100 words, 20 sets of 5); then every game:
the picture quiz set after set until every word has been asked, sets of falling
words, of the listening quiz and words of spelling, each picture scene learnt
and played to its checkpoint, and the statistics, review, my-words, missions,
prizes and settings screens. Prints the peak resident memory (VmHWM) at the start
screen, after the learn walk and at the end, and each walk's ratio to the start
screen (the goal: at most 1.5 for both).

usage: bench/memory_walk.py [MOTMOT]     (default: build-rel/app/motmot next to bench/)"""
import csv
import json
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e", "lib"))
from motmot_driver import Game  # noqa: E402

WORDS, SET = 100, 5
GAME_SETS = 4  # sets of falling words and of the listening quiz, words of spelling
CANVAS = (2560, 1440)


def peak_mib(game):
    with open(f"/proc/{game.proc.pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise AssertionError("no VmHWM in /proc")


def catalogue():
    with open(os.path.join(REPO, "core", "data", "catalogue.tsv"), encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def picture_objects():
    with open(os.path.join(REPO, "core", "data", "picture-scenes.tsv"), encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def shot(game, scratch):
    game.run(f"screenshot {os.path.join(scratch, 'frame.png')}")


def back_to_start(game):
    for _ in range(4):
        if game.run("scene")[0] == "start":
            return
        game.run("back")
    game.run("expect-scene start")


def card_showing(game, group, ids, names=r"imgWord\d"):
    """The visible picture of `group` that shows the asked word."""
    word = game.run("text txtWord")[0].rstrip(" ?")
    for card in map(json.loads, game.run(f"dump {group}")):
        if re.fullmatch(names, card["name"]) and card["visible"] and card["sprite"] == f"words/images/{ids.get(word)}":
            return card["name"], ids[word]
    raise AssertionError(f"no picture of {group} shows {word!r}")


def learn_walk(game, scratch):
    game.run("click btnLearn")
    for learnt in range(WORDS):
        game.run("wait 1")
        shot(game, scratch)
        game.run("click btnNext")
        if learnt % SET == SET - 1:
            game.run("wait 1")
            game.run("expect-scene result")
            shot(game, scratch)
            game.run("click btnContinue" if learnt < WORDS - 1 else "back")
    game.run("wait 1")
    back_to_start(game)


def quiz_walk(game, scratch, ids):
    asked = set()
    while len(asked) < WORDS:
        game.run("expect-scene start")
        game.run("click btnQuiz")
        for _ in range(SET):
            shot(game, scratch)
            card, word = card_showing(game, "groupCards", ids)
            asked.add(word)
            game.run("click " + card)
            game.run("wait 2.5")
        game.run("wait 3")
        game.run("click checkpoint/btnContinue")
        game.run("expect-scene gameQuizResult")
        shot(game, scratch)
        back_to_start(game)


def fall_sets(game, scratch, ids):
    for _ in range(GAME_SETS):
        game.run("click btnFall")
        game.run("wait 4.1")
        for _ in range(SET):
            shot(game, scratch)
            card, _ = card_showing(game, "panelTrack", ids, r"imgWord[12]")
            game.run("click " + card)
            game.run("wait 0.6")
        game.run("wait 2")
        game.run("click checkpoint/btnContinue")
        game.run("expect-scene gameFallResult")
        shot(game, scratch)
        back_to_start(game)


def heard_word(game):
    (action,) = json.loads(game.run("dump txtPanel/btnListen")[0])["actions"]
    return re.fullmatch(r'GameListenManager\.PlayWord\("fr", (\d+)\)', action).group(1)


def listen_sets(game, scratch):
    for _ in range(GAME_SETS):
        game.run("click btnListen")
        for _ in range(SET):
            word = heard_word(game)
            game.run("key l")
            shot(game, scratch)
            for card in map(json.loads, game.run("dump groupCards")):
                match = re.fullmatch(r"imgWord(\d)", card["name"])
                if match and card["visible"] and card["sprite"].endswith("/" + word):
                    game.run("key " + match.group(1))
                    break
            game.run("wait 2")
        game.run("wait 2")
        game.run("click checkpoint/btnContinue")
        game.run("expect-scene gameListenResult")
        shot(game, scratch)
        back_to_start(game)


def spell_words(game, scratch, names):
    game.run("click btnType")
    for _ in range(GAME_SETS):
        sprite = next(map(json.loads, game.run("dump imgWord")))["sprite"]
        for letter in names[int(sprite.rsplit("/", 1)[1])]:
            game.run("key " + ("space" if letter == " " else letter))
            game.run("wait 0.35")
        game.run("wait 2.8")
        shot(game, scratch)
        game.run("click checkpoint/btnContinue")
        game.run("expect-scene gameType")
    back_to_start(game)


def picture_scenes(game, scratch, objects):
    scenes = sorted({int(row["scene"]) for row in objects})
    for scene in scenes:
        rows = {row["en"]: row for row in objects if int(row["scene"]) == scene}
        game.run("click btnOpenMenu")
        game.run("click btnMenuPictures")
        game.run("expect-scene startPremium")
        game.run(f"click groupScene{scene}/btnLearn")
        for _ in rows:
            shot(game, scratch)
            game.run("click btnLearnt")
        game.run("expect-scene learnPremiumResult")
        shot(game, scratch)
        game.run("back")
        game.run(f"click groupScene{scene}/btnPlay")
        game.run("expect-scene playPremium")
        for _ in range(SET):
            row = rows[game.run("text txtWord")[0].rstrip("?")]
            game.run(f"tap {CANVAS[0] / 2 + int(row['x'])} {CANVAS[1] / 2 - int(row['y'])}")
            shot(game, scratch)
            game.run("wait 1.6")
        game.run("wait 1.6")
        shot(game, scratch)
        back_to_start(game)


def other_screens(game, scratch):
    for button in ("btnMenuStatistics", "btnMenuMissions", "btnMenuSettings"):
        game.run("click btnOpenMenu")
        game.run("click " + button)
        game.run("wait 1")
        shot(game, scratch)
        back_to_start(game)
    for button in ("btnReview", "btnMyWords", "btnPrizes"):
        if not json.loads(game.run("dump " + button)[0])["visible"]:
            continue  # the review shows only while words are due
        game.run("click " + button)
        game.run("wait 1")
        shot(game, scratch)
        back_to_start(game)


def main():
    motmot = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build-rel", "app", "motmot")
    words = catalogue()
    ids = {row["fr"]: int(row["id"]) for row in words}
    names = {int(row["id"]): row["fr"].strip() for row in words}
    with tempfile.TemporaryDirectory() as scratch:
        game = Game(motmot, os.path.join(scratch, "data"), "--seed", "5", "--system-language", "en",
                    "--window", "1280x720")
        game.run("expect-scene start")
        shot(game, scratch)
        start = peak_mib(game)
        learn_walk(game, scratch)
        after_learn = peak_mib(game)
        peaks = []
        for name, walk in (("quiz", lambda: quiz_walk(game, scratch, ids)),
                           ("falling words", lambda: fall_sets(game, scratch, ids)),
                           ("listening", lambda: listen_sets(game, scratch)),
                           ("spelling", lambda: spell_words(game, scratch, names)),
                           ("picture scenes", lambda: picture_scenes(game, scratch, picture_objects())),
                           ("other screens", lambda: other_screens(game, scratch))):
            walk()
            peaks.append(f"{name} {peak_mib(game):.1f}")
        end = peak_mib(game)
        assert game.close() == 0

    print(f"peak resident memory: start screen {start:.1f} MiB, after the learn walk over all {WORDS} words "
          f"{after_learn:.1f} MiB, after every game {end:.1f} MiB")
    print("peak after each game (MiB): " + ", ".join(peaks))
    print(f"learn walk / start screen = {after_learn / start:.2f}   every game / start screen = {end / start:.2f}"
          "   (goal <= 1.5 for both)")


if __name__ == "__main__":
    main()
