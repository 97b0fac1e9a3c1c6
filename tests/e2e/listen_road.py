#!/usr/bin/env python3
"""The road of one listening set, end to end, from a fresh data directory: the
start screen's listening row, the game played with the keyboard by a program that
learns the word only from what the listen button plays (never from the screen), a
wrong pick paid for with coins, the checkpoint, the listening result screen, the
game category list and back to the start screen. A second run switches
pronunciation off and takes the offer to switch it on. Takes a screenshot of
every screen and checks the stored progress: the listening status under its own
key, the word list with exactly its members.

usage: listen_road.py MOTMOT OUTDIR"""
import json
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402

WORD_MEMBERS = ["wordID", "wordNameEn", "wordNameFr", "wordNameDe", "wordNameTr", "wordNameRu", "wordNameIt",
                "wordNameSp", "wordNamePo", "wordNameJp", "wordNameCh", "wordNameHi", "wordNameAr", "wordType",
                "categoryID", "learnStatus", "favoriteStatus", "fallStatus", "quizStatus", "typeStatus",
                "extra1Status", "extra2Status"]


def heard_word(game):
    """The word id the listen button plays."""
    button = json.loads(game.run("dump txtPanel/btnListen")[0])
    (action,) = button["actions"]
    return int(re.fullmatch(r'GameListenManager\.PlayWord\("fr", (\d+)\)', action).group(1))


def cards(game):
    """Card number → word id of its picture."""
    shown = {}
    for line in game.run("dump groupCards"):
        card = json.loads(line)
        match = re.fullmatch(r"imgWord(\d)", card["name"])
        if match and card["visible"]:
            shown[int(match.group(1))] = int(card["sprite"].rsplit("/", 1)[1])
    return shown


def card_of(game, word):
    return next(card for card, shown in cards(game).items() if shown == word)


def play_set(game, out):
    game.run("click btnListen")
    game.run("expect-scene gameListen")
    game.run("expect-text txtWord What do you hear?")
    game.run(f"screenshot {out}/2-listen.png")
    for turn in range(1, 6):
        word = heard_word(game)
        if turn == 1:
            wrong = next(card for card, shown in cards(game).items() if shown != word)
            game.run(f"key {wrong}")
            game.run(f"screenshot {out}/3-wrong-pick.png")
            game.run("wait 2")
            game.run("expect-active panelReward true")
            game.run(f"screenshot {out}/4-reward.png")
            game.run("click btnUseCoins")
            game.run("expect-text txtWord What do you hear?")
            assert heard_word(game) == word, "the same turn is played again"
        game.run("key l")
        game.run(f"key {card_of(game, word)}")
        if turn == 2:
            game.run(f"screenshot {out}/5-right-pick.png")
        game.run("wait 2")
    game.run("wait 2")
    game.run("expect-active checkpoint true")
    game.run("expect-text txtPoints +35  points")
    game.run(f"screenshot {out}/6-checkpoint.png")


def check_store(game):
    prefs = json.loads(game.run("prefs")[0])
    assert prefs["strings"]["listenWords"] == "[1,2,3,4,5]", prefs["strings"].get("listenWords")
    assert prefs["ints"]["points"] == 35 and prefs["ints"]["totalCoins"] == 10, prefs["ints"]
    words = json.loads(prefs["strings"]["words"])["Items"]
    for word in words:
        assert list(word) == WORD_MEMBERS, f"word {word['wordID']} has members {list(word)}"
    assert not any(w[s] for w in words for s in ("learnStatus", "fallStatus", "quizStatus", "typeStatus")), \
        "the listening set sets no status of the word list"
    missions = json.loads(prefs["strings"]["missions"])["Items"]
    assert [m["currentValue"] for m in missions if m["missionID"] in (2, 4, 8, 13)] == [35, 35, 35, 35], missions
    assert next(m for m in missions if m["missionID"] == 10)["currentValue"] == 0, "the picture quiz's mission"


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "listen_road")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    game = Game(motmot, os.path.join(out, "data"), "--seed", "5", "--system-language", "en", "--window", "1280x720")
    game.run("expect-scene start")
    game.run("expect-text txtListenWordsCount 0 / 100")
    game.run(f"screenshot {out}/1-start.png")
    play_set(game, out)
    game.run("click checkpoint/btnContinue")
    game.run("expect-scene gameListenResult")
    game.run("expect-text appTitle Listening Quiz - Animals")
    game.run("expect-text txtPoints +35  points")
    game.run(f"screenshot {out}/7-result.png")
    game.run("back")
    game.run("expect-scene gameCategory")
    game.run("expect-text appTitle Play - Listening Quiz")
    game.run("expect-text prefabPanelGame1/txtGameWordsCount 5 / 100")
    game.run(f"screenshot {out}/8-category.png")
    game.run("back")
    game.run("expect-scene start")
    game.run("expect-text txtListenWordsCount 5 / 100")
    game.run("expect-text txtListenCheckpoint Next checkpoint : 10")
    game.run("expect-text txtPoints 35 pts")
    game.run(f"screenshot {out}/9-start-after.png")
    check_store(game)
    assert game.close() == 0

    game = Game(motmot, os.path.join(out, "data-sound-off"), "--seed", "5", "--system-language", "en",
                "--window", "1280x720")
    game.run("click btnOpenMenu")
    game.run("click btnMenuSettings")
    game.run("expect-scene settings")
    game.run("click btnWordSoundOn")
    game.run("back")
    game.run("expect-scene start")
    game.run("click btnListen")
    game.run("expect-scene gameListen")
    game.run("expect-active panelSoundOff true")
    game.run("expect-active groupCard1 false")
    game.run(f"screenshot {out}/10-sound-off.png")
    game.run("click btnSoundOn")
    game.run("expect-active panelSoundOff false")
    game.run("expect-text txtWord What do you hear?")
    game.run(f"screenshot {out}/11-sound-on.png")
    prefs = json.loads(game.run("prefs")[0])
    assert prefs["ints"]["wordSoundStatus"] == 1, prefs["ints"]
    assert game.close() == 0
    print("listen_road: 2 passed, 0 failed")


if __name__ == "__main__":
    main()
