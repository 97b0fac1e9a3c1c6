#!/usr/bin/env python3
"""Peak memory of the game walking every word, headless: the start screen drawn
once, then learn and its result screens over all 100 words (20 sets of 5), then
the picture quiz set after set until every word has been asked, each word's
screen drawn at 1280 x 720 as a window would show it. Prints the peak resident
memory (VmHWM) at the start screen and at the end, and their ratio (the goal:
at most 1.5).

usage: bench/memory_walk.py [MOTMOT]     (default: build-rel/app/motmot next to bench/)"""
import csv
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e", "lib"))
from motmot_driver import Game  # noqa: E402

WORDS, SET = 100, 5


def peak_mib(game):
    with open(f"/proc/{game.proc.pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise AssertionError("no VmHWM in /proc")


def french_ids():
    with open(os.path.join(REPO, "core", "data", "catalogue.tsv"), encoding="utf-8") as f:
        return {row["fr"]: int(row["id"]) for row in csv.DictReader(f, delimiter="\t")}


def right_card(game, ids):
    """The card showing the asked word and the word's id."""
    word = game.run("text txtWord")[0].rstrip(" ?")
    cards = [json.loads(line) for line in game.run("dump groupCards")]
    for card in cards:
        if card["name"].startswith("imgWord") and card["visible"] and card["sprite"] == f"words/images/{ids.get(word)}":
            return card["name"], ids[word]
    raise AssertionError(f"no card shows {word!r}")


def main():
    motmot = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build-rel", "app", "motmot")
    with tempfile.TemporaryDirectory() as scratch:
        shot = os.path.join(scratch, "frame.png")
        game = Game(motmot, os.path.join(scratch, "data"), "--seed", "5", "--system-language", "en",
                    "--window", "1280x720")
        game.run("expect-scene start")
        game.run(f"screenshot {shot}")
        start = peak_mib(game)

        game.run("click btnLearn")
        for learnt in range(WORDS):
            game.run("wait 1")
            game.run(f"screenshot {shot}")
            game.run("click btnNext")
            if learnt % SET == SET - 1:
                game.run("wait 1")
                game.run("expect-scene result")
                game.run(f"screenshot {shot}")
                game.run("click btnContinue" if learnt < WORDS - 1 else "back")
        game.run("wait 1")
        if game.run("scene")[0] != "start":
            game.run("back")
        after_learn = peak_mib(game)

        ids, asked = french_ids(), set()
        while len(asked) < WORDS:
            game.run("expect-scene start")
            game.run("click btnQuiz")
            for _ in range(SET):
                game.run(f"screenshot {shot}")
                card, word = right_card(game, ids)
                asked.add(word)
                game.run("click " + card)
                game.run("wait 2.5")
            game.run("wait 3")
            game.run("click checkpoint/btnContinue")
            game.run("expect-scene gameQuizResult")
            game.run(f"screenshot {shot}")
            for _ in range(3):  # the result screen, then the category list, lead back to start
                if game.run("scene")[0] == "start":
                    break
                game.run("back")
        end = peak_mib(game)
        assert game.close() == 0

    print(f"peak resident memory: start screen {start:.1f} MiB, after learn and results {after_learn:.1f} MiB, "
          f"after the quiz over all {WORDS} words {end:.1f} MiB")
    print(f"end / start screen = {end / start:.2f}   (goal <= 1.5)")


if __name__ == "__main__":
    main()
