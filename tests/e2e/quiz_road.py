#!/usr/bin/env python3
"""The road of one quiz set, end to end, from a fresh data directory: start screen,
the picture quiz played by a program that reads the screen through the driver
(the word shown, the pictures on the cards) and always picks the right card, the
checkpoint, the quiz result screen with a word's detail card, the next set and
back to the start screen. Takes a screenshot of every screen and checks the
stored progress.

usage: quiz_road.py MOTMOT OUTDIR"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402
import motmot_play  # noqa: E402


def right_card(game, ids):
    card = motmot_play.right_card(game, ids)
    assert card, f"no card shows {game.run('text txtWord')[0]!r}"
    return card


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "quiz_road")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    ids = motmot_play.french_ids()
    game = Game(motmot, os.path.join(out, "data"), "--seed", "3", "--system-language", "en", "--window", "1280x720")
    game.run("expect-scene start")
    game.run("expect-text txtPoints 0 pts")
    game.run(f"screenshot {out}/1-start.png")
    game.run("click btnQuiz")
    game.run("expect-scene gameQuiz")
    game.run(f"screenshot {out}/2-quiz.png")
    for turn in range(1, 6):
        game.run("click " + right_card(game, ids))
        if turn == 1:
            game.run(f"screenshot {out}/3-right-pick.png")
        game.run("wait 2.5")
    game.run("wait 3")
    game.run("expect-active checkpoint true")
    game.run(f"screenshot {out}/4-checkpoint.png")
    game.run("click checkpoint/btnContinue")
    game.run("expect-scene gameQuizResult")
    game.run("expect-text txtPoints +35  points")
    game.run(f"screenshot {out}/5-quiz-result.png")
    game.run("click wordRowPrefab1/panelRow/btnTranslation")
    game.run("expect-active detailCard true")
    game.run(f"screenshot {out}/6-detail-card.png")
    game.run("back")
    game.run("expect-active detailCard false")
    game.run("click btnContinue")
    game.run("expect-scene gameQuiz")
    game.run("back")
    game.run("expect-scene start")
    game.run("expect-text txtPoints 35 pts")
    game.run(f"screenshot {out}/7-start-after.png")
    prefs = json.loads(game.run("prefs")[0])
    assert prefs["ints"]["points"] == 35, prefs
    words = json.loads(prefs["strings"]["words"])["Items"]
    assert sum(w["quizStatus"] for w in words) == 5, "five words answered right"
    assert game.close() == 0
    print("quiz_road: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
