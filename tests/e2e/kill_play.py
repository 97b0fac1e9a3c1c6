#!/usr/bin/env python3
"""Real play through the driver (quiz sets won by reading the screen, flash cards
learnt, random buttons) killed with SIGKILL at random moments, at least 200 times
in all across parallel players. After every kill the store passes SQLite's
integrity check and no progress that a finished frame had shown is lost.

usage: kill_play.py MOTMOT OUTDIR"""
import json
import os
import random
import shutil
import signal
import sqlite3
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402
from motmot_play import french_ids, right_card, visible_buttons  # noqa: E402

PLAYERS = 4
KILLS_EACH = 52


def progress(ints, strings):
    """What only grows in play: points, and the learnt, quiz-won and completed counts."""
    words = json.loads(strings["words"])["Items"] if strings.get("words") else []
    missions = json.loads(strings["missions"])["Items"] if strings.get("missions") else []
    return (ints.get("points", 0), sum(w.get("learnStatus", 0) for w in words),
            sum(w.get("quizStatus", 0) for w in words), sum(1 for m in missions if m.get("isCompleted")))


def stored_progress(data):
    path = os.path.join(data, "prefs.sqlite")
    if not os.path.exists(path):
        return (0, 0, 0, 0)
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        check = db.execute("PRAGMA integrity_check").fetchall()
        assert check == [("ok",)], check
        tables = {name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        if not {"ints", "strings"} <= tables:
            # Killed while the first start was making the file: nothing was stored yet
            # (a loss of earlier progress is caught by the caller's comparison).
            return (0, 0, 0, 0)
        ints = dict(db.execute("SELECT key, value FROM ints"))
        strings = dict(db.execute("SELECT key, value FROM strings"))
    finally:
        db.close()
    return progress(ints, strings)


def play(game, rng, ids, seen):
    """Plays until the game is killed; `seen` holds the progress last shown."""
    while True:
        scene = game.run("scene")[0]
        if scene == "start":
            game.run("click " + rng.choice(["btnQuiz", "btnQuiz", "btnLearn"]))
        elif scene == "gameQuiz":
            if json.loads(game.run("dump checkpoint")[0])["visible"]:
                game.run("wait 3")
                game.run("click checkpoint/btnContinue")
            else:
                card = right_card(game, ids)
                game.run("click " + card if card and rng.random() < 0.9 else "back")
                game.run("wait 2.5")
        elif scene == "learn" and rng.random() < 0.8:
            game.run("click btnNext")
        else:
            # Not the flash cards' back button: paging back un-learns a word, and a kill
            # between that click and the next look at the progress would read as a loss.
            buttons = [b for b in visible_buttons(game) if not b.endswith("btnPrev")]
            game.run("click " + rng.choice(buttons) if buttons and rng.random() < 0.5 else "back")
        prefs = json.loads(game.run("prefs")[0])
        seen[0] = progress(prefs["ints"], prefs["strings"])


def player(motmot, out, index, results):
    rng = random.Random(7000 + index)
    ids = french_ids()
    data = os.path.join(out, f"player{index}")
    last = (0, 0, 0, 0)
    kills = 0
    try:
        for kill in range(KILLS_EACH):
            game = Game(motmot, data, "--seed", str(rng.randrange(1 << 30)), "--system-language", "en")
            timer = threading.Timer(rng.uniform(0.05, 4.0), lambda p=game.proc: p.send_signal(signal.SIGKILL))
            timer.start()
            seen = [last]
            try:
                play(game, rng, ids, seen)
            except (AssertionError, OSError, ValueError, IndexError):
                pass
            timer.join()
            status = game.proc.wait(timeout=60)
            if status != -signal.SIGKILL:
                raise AssertionError(f"kill {kill}: the game ended by itself with status {status}")
            kills += 1
            now = stored_progress(data)
            for name, before, after in zip(("points", "learnt", "quiz won", "missions"), seen[0], now):
                assert after >= before, f"kill {kill}: {name} went back from {before} to {after}"
            last = now
        results[index] = (kills, last, None)
    except Exception as error:  # noqa: BLE001 - reported with the player's number
        results[index] = (kills, last, error)


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "kill_play")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    results = [None] * PLAYERS
    threads = [threading.Thread(target=player, args=(motmot, out, i, results)) for i in range(PLAYERS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    kills = sum(r[0] for r in results)
    errors = [f"player {i}: {r[2]}" for i, r in enumerate(results) if r[2]]
    for error in errors:
        print("kill_play: FAILED:", error)
    print(f"kill_play: {kills} kills, progress per player (points, learnt, quiz won, missions): "
          f"{[r[1] for r in results]}")
    assert not errors and kills >= 200
    print("kill_play: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
