#!/usr/bin/env python3
"""One picture scene, end to end, from a fresh data directory: the start menu's
entry to the picture scenes, the farm learnt object by object, its result, and
the farm played to its checkpoint by a program that reads the question through
the driver, finds the object's place in the object table and taps there (checked
against the target the dump shows). The detail card is opened on both learning
screens. Takes a screenshot of every screen and checks the stored progress.

usage: picture_scene_road.py MOTMOT OUTDIR"""
import csv
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402

SCENE = 1
CANVAS = (2560, 1440)


def farm_objects(repo):
    with open(os.path.join(repo, "core", "data", "picture-scenes.tsv"), encoding="utf-8") as f:
        return {row["en"]: row for row in csv.DictReader(f, delimiter="\t") if int(row["scene"]) == SCENE}


def find_object(game, objects):
    """Taps the object the question names, at its place in the picture."""
    name = game.run("text txtWord")[0].rstrip("?")
    row = objects[name]
    x, y = int(row["x"]), int(row["y"])
    target = json.loads(game.run("dump targetCorrect")[0])
    assert target["pos"] == [x, y], f"{name}: target at {target['pos']}, table says {[x, y]}"
    game.run(f"tap {CANVAS[0] / 2 + x} {CANVAS[1] / 2 - y}")
    game.run(f"expect-text txtWord {name}")


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "picture_scene_road")
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    objects = farm_objects(repo)
    game = Game(motmot, os.path.join(out, "data"), "--seed", "5", "--system-language", "de", "--window", "1280x720")
    game.run("expect-scene start")
    game.run("click btnOpenMenu")
    game.run("click btnMenuPictures")
    game.run("expect-scene startPremium")
    game.run(f"screenshot {out}/1-scenes.png")

    game.run("click groupScene1/btnLearn")
    game.run("expect-scene learnPremium")
    game.run("expect-text txtWord le cheval")
    game.run(f"screenshot {out}/2-learn.png")
    game.run("click btnTranslations")
    game.run("expect-text txtDetail le cheval")
    game.run("expect-text txtWordDe das Pferd")
    game.run(f"screenshot {out}/2-learn-card.png")
    game.run("back")
    game.run("expect-active detailCard false")
    game.run("expect-scene learnPremium")
    for i in range(len(objects)):
        game.run("click btnLearnt" if i % 4 else "click btnPostponed")
        if i == 7:
            game.run(f"screenshot {out}/3-learn-sun.png")
    game.run("expect-scene learnPremiumResult")
    game.run(f"screenshot {out}/4-learn-result.png")
    game.run("click wordRowPrefab2/btnTranslation")
    game.run("expect-text txtDetail la vache")
    game.run("expect-text txtStatBox 1 of 5")
    game.run("click detailCard/panelDetail/groupName/btnFavorite")
    game.run(f"screenshot {out}/4-learn-result-card.png")
    game.run("back")
    game.run("expect-scene learnPremiumResult")
    game.run("back")

    game.run("click groupScene1/btnPlay")
    game.run("expect-scene playPremium")
    game.run(f"screenshot {out}/5-play.png")
    for find in range(1, 6):
        find_object(game, objects)
        if find == 1:
            game.run(f"screenshot {out}/6-found.png")
        game.run("wait 1.6")
    game.run("wait 1.6")
    game.run("expect-active checkpoint/btnContinue true")
    game.run("expect-text txtPoints +10  points")
    game.run(f"screenshot {out}/7-checkpoint.png")

    prefs = json.loads(game.run("prefs")[0])
    assert prefs["ints"]["points"] == 10, prefs
    stored = json.loads(prefs["strings"]["premiumWords"])["Items"]
    assert sum(w["playStatus"] for w in stored) == 5, "five objects found"
    assert sum(w["learnStatus"] for w in stored) == len(objects) - 3, "three of the farm postponed"
    assert [w["favoriteStatus"] for w in stored if w["wordID"] == 100102] == [1], "the cow made a favourite on its card"
    assert game.close() == 0
    print("picture_scene_road: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
