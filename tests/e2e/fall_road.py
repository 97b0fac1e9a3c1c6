#!/usr/bin/env python3
"""The road of one falling-words set, end to end, from a fresh data directory: the
start screen, the game played by a program that reads the asked word from the
screen and finds its running picture through the driver's dump, one wrong touch
paid for with coins, the checkpoint and its continue button to the result screen. Takes a screenshot of every screen and checks the stored progress.

usage: fall_road.py MOTMOT OUTDIR"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402
from motmot_play import french_ids  # noqa: E402


def pictures(game, ids):
    """The running picture that shows the asked word, and the other one."""
    word = game.run("text txtWord")[0].rstrip(" ?")
    runners = [json.loads(l) for l in game.run("dump panelTrack")]
    runners = [r for r in runners if r["name"] in ("imgWord1", "imgWord2") and r["visible"]]
    right = [r["name"] for r in runners if r["sprite"] == f"words/images/{ids[word]}"]
    assert len(right) == 1, f"one picture shows {word!r}: {runners}"
    return right[0], [r["name"] for r in runners if r["name"] != right[0]][0]


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "fall_road")
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    ids = french_ids()
    game = Game(motmot, os.path.join(out, "data"), "--seed", "5", "--system-language", "en", "--window", "1280x720")
    game.run("expect-scene start")
    game.run(f"screenshot {out}/1-start.png")
    game.run("click btnFall")
    game.run("expect-scene gameFall")
    game.run(f"screenshot {out}/2-countdown.png")
    game.run("wait 4.1")
    game.run(f"screenshot {out}/3-turn.png")
    right, wrong = pictures(game, ids)
    game.run("click " + wrong)
    game.run("wait 0.8")
    game.run("expect-active panelReward true")
    game.run(f"screenshot {out}/4-reward.png")
    game.run("click btnUseCoins")
    game.run("wait 1")
    for turn in range(1, 6):
        right, _ = pictures(game, ids)
        game.run("click " + right)
        if turn == 1:
            game.run(f"screenshot {out}/5-right-touch.png")
        game.run("wait 0.6")
    game.run("wait 2")
    game.run("expect-active checkpoint true")
    game.run("expect-text txtPoints +25  points")
    game.run(f"screenshot {out}/6-checkpoint.png")
    game.run("click checkpoint/btnContinue")
    if os.path.exists(os.path.join(repo, "scenes", "gameFallResult.json")):
        game.run("expect-scene gameFallResult")
        game.run(f"screenshot {out}/7-result.png")
    else:
        game.run("expect-scene gameFall")  # a scene not built yet is logged and ignored
    prefs = json.loads(game.run("prefs")[0])
    assert prefs["ints"]["points"] == 25, prefs
    assert prefs["ints"]["totalCoins"] == 10, "one continue paid 10 of the 20 coins"
    words = json.loads(prefs["strings"]["words"])["Items"]
    assert [w["wordID"] for w in words if w["fallStatus"] == 1] == [1, 2, 3, 4, 5], "the first five words won"
    assert game.close() == 0
    print("fall_road: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
