#!/usr/bin/env python3
"""A long run of random taps, clicks on random visible buttons, back keys and
waits over every screen, from a fresh
data directory, with the invariants of stored progress checked as it goes: the game
never stops or fails a command, stored lists always parse, points never go down,
missions stay within their targets and the active scene is always one of ours.

usage: random_taps.py MOTMOT OUTDIR"""
import json
import os
import random
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402

ACTIONS = 3000


def check_store(prefs, last_points, scenes):
    ints, strings = prefs["ints"], prefs["strings"]
    points = ints.get("points", 0)
    assert points >= last_points, f"points went down: {last_points} -> {points}"
    for key in ("words", "missions", "premiumWords", "categories"):
        if strings.get(key):
            items = json.loads(strings[key])["Items"]
            assert isinstance(items, list), key
    for mission in json.loads(strings["missions"])["Items"] if strings.get("missions") else []:
        if mission["isCompleted"]:
            assert mission["currentValue"] == mission["targetValue"], mission
        else:
            assert mission["currentValue"] < mission["targetValue"], mission
    return points


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "random_taps")
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    scenes = {name[:-5] for name in os.listdir(os.path.join(repo, "scenes")) if name.endswith(".json")}
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    rng = random.Random(20261222)
    data = os.path.join(out, "data")
    game = Game(motmot, data, "--seed", "11")
    points = 0
    visited = set()
    scene = "start"
    quits = 0
    for i in range(ACTIONS):
        roll = rng.random()
        try:
            if roll < 0.45:
                game.run(f"tap {rng.randrange(2560)} {rng.randrange(1440)}")
            elif roll < 0.85:
                paths = [row["path"] for row in map(json.loads, game.run("dump"))
                         if row["interactable"] and row["visible"]]
                # A click names one object: two flying copies of a letter share a path.
                buttons = [path for path in paths if paths.count(path) == 1]
                if buttons:
                    game.run("click " + rng.choice(buttons))
            elif roll < 0.93:
                game.run("back")
            else:
                game.run(f"wait {rng.choice([0.5, 1, 2, 3])}")
        except AssertionError:
            # Leaving from the quit dialog ends the game cleanly; play on in a new one.
            assert scene == "quit" and game.proc.wait() == 0, f"the game ended on {scene!r}"
            quits += 1
            game = Game(motmot, data, "--seed", str(11 + quits))
        scene = game.run("scene")[0]
        assert scene in scenes, f"unknown scene {scene!r}"
        visited.add(scene)
        if i % 25 == 0:
            points = check_store(json.loads(game.run("prefs")[0]), points, scenes)
    points = check_store(json.loads(game.run("prefs")[0]), points, scenes)
    assert game.close() == 0
    assert {"start", "learn", "gameQuiz"} <= visited, f"the run never reached some screens: {sorted(visited)}"
    print(f"random_taps: visited {sorted(visited)}, {points} points")
    print("random_taps: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
