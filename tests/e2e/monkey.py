#!/usr/bin/env python3
"""A random monkey over every scene there is: parallel players press random
visible buttons (winning quiz turns often enough to earn points), taps, the back
key, waits and free-coins messages, 20,000 commands in all across seeds, on
the sanitizer build. Checked as they go: the coin balance equals its ledger
(20 at start + rewards of completed missions + prizes + accepted grants - 10 per
continue), points equal the sum of the checkpoint payments seen, every status is
in its range, and the store always opens and passes its integrity check.

usage: monkey.py MOTMOT OUTDIR"""
import json
import os
import random
import re
import shutil
import sqlite3
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402
from motmot_play import french_ids, right_card  # noqa: E402

PLAYERS = 4
COMMANDS_EACH = 5000
PRIZE_COINS = {"coinsYoutube": 20, "coinsInstagram": 10, "coinsFacebook": 10, "coinsTwitter": 10}


class Ledger:
    def __init__(self):
        self.grants = 0
        self.continues = 0
        self.points = 0

    def check(self, prefs):
        ints, strings = prefs["ints"], prefs["strings"]
        missions = json.loads(strings["missions"])["Items"] if strings.get("missions") else []
        rewards = sum(m["coins"] for m in missions if m["isCompleted"])
        prizes = sum(coins for key, coins in PRIZE_COINS.items() if ints.get(key, 0) == 1)
        expected = 20 + rewards + prizes + self.grants - 10 * self.continues
        assert ints.get("totalCoins") == expected, \
            f"coins {ints.get('totalCoins')} != ledger {expected} (rewards {rewards}, prizes {prizes}, " \
            f"grants {self.grants}, continues {self.continues})"
        assert ints.get("points", 0) == self.points, f"points {ints.get('points')} != paid {self.points}"
        for m in missions:
            assert 0 <= m["currentValue"] <= m["targetValue"], m
            assert m["isCompleted"] == (m["currentValue"] == m["targetValue"]) or m["missionID"] == 12, m
        words = json.loads(strings["words"])["Items"] if strings.get("words") else []
        for w in words:
            for status in ("learnStatus", "favoriteStatus", "fallStatus", "quizStatus", "typeStatus"):
                assert w[status] in (0, 1), (status, w)


def store_opens(data):
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite"))
    try:
        assert db.execute("PRAGMA integrity_check").fetchall() == [("ok",)]
    finally:
        db.close()


def note_checkpoint(game, ledger, state):
    """Adds a checkpoint's payment to the ledger the first time it is seen; returns
    the screen's rows, its scene and whether a checkpoint shows."""
    rows = [json.loads(line) for line in game.run("dump")]
    scene = game.run("scene")[0]
    by_name = {r["name"]: r for r in rows}
    # Every game pays its points with its checkpoint (a quiz, falling-words, spelling,
    # picture-scene or review set), shown in the frame that pays them.
    checkpoint = by_name.get("checkpoint", {}).get("visible")
    if checkpoint and not state.get("checkpoint"):
        ledger.points += int(re.match(r"\+(\d+)", by_name["txtPoints"]["text"]).group(1))
    state["checkpoint"] = checkpoint
    return rows, scene, checkpoint


def step(game, rng, ids, ledger, state):
    """One random command; returns the number of driver commands it sent."""
    rows, scene, checkpoint = note_checkpoint(game, ledger, state)
    buttons = [r["path"] for r in rows if r["interactable"] and r["visible"]]
    roll = rng.random()
    if scene == "gameQuiz" and not checkpoint and roll < 0.9:
        # Mostly play the turn as a player would: the right card, else wait for the next turn.
        card = right_card(game, ids)
        game.run("click " + card if card else "wait 0.5")
        return 4
    if roll < 0.75 and buttons:
        path = rng.choice(buttons)
        game.run("click " + path)
        if path.endswith("btnUseCoins"):
            ledger.continues += 1
    elif roll < 0.83:
        game.run("back")
    elif roll < 0.88 and not any(p.endswith("btnUseCoins") for p in buttons):
        # A tap can hit any button; with the paid continue on screen it would hide one from the ledger.
        game.run(f"tap {rng.randrange(2560)} {rng.randrange(1440)}")
    elif roll < 0.98:
        game.run(f"wait {rng.choice([0.5, 1, 2.5, 3])}")
    else:
        balance = json.loads(game.run("prefs")[0])["ints"].get("totalCoins", 0)
        coins = rng.choice(["50", "7", "0", "-5", "lots", "1000001"])
        game.run("push freecoins=" + coins)
        if balance <= 0 and coins.isdigit() and 0 < int(coins) <= 1000000:
            ledger.grants += int(coins)
    return 3


def player(motmot, out, index, results, scenes):
    rng = random.Random(4100 + index)
    ids = french_ids()
    data = os.path.join(out, f"player{index}")
    ledger, state, sent, visited = Ledger(), {}, 0, set()
    try:
        game = Game(motmot, data, "--seed", str(index + 1), "--system-language", "en")
        scene, quits = "start", 0
        while sent < COMMANDS_EACH:
            try:
                sent += step(game, rng, ids, ledger, state)
            except AssertionError as error:
                # Leaving from the quit dialog ends the game cleanly; the store must
                # open and the next game goes on from what it holds.
                if not str(error).startswith("the game ended") or scene != "quit" or game.proc.wait() != 0:
                    raise
                store_opens(data)
                quits += 1
                state = {}
                game = Game(motmot, data, "--seed", str(100 * (index + 1) + quits), "--system-language", "en")
            scene = game.run("scene")[0]
            visited.add(scene)
            if sent % 60 < 4:
                note_checkpoint(game, ledger, state)
                ledger.check(json.loads(game.run("prefs")[0]))
        note_checkpoint(game, ledger, state)
        ledger.check(json.loads(game.run("prefs")[0]))
        assert game.close() == 0
        store_opens(data)
        results[index] = (sent, visited, ledger.points, None)
    except Exception as error:  # noqa: BLE001 - reported with the player's number
        results[index] = (sent, visited, ledger.points, error)


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "monkey")
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    scenes = {name[:-5] for name in os.listdir(os.path.join(repo, "scenes")) if name.endswith(".json")}
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    results = [None] * PLAYERS
    threads = [threading.Thread(target=player, args=(motmot, out, i, results, scenes)) for i in range(PLAYERS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    sent = sum(r[0] for r in results)
    visited = set().union(*(r[1] for r in results))
    errors = [f"player {i}: {r[3]}" for i, r in enumerate(results) if r[3]]
    for error in errors:
        print("monkey: FAILED:", error)
    print(f"monkey: {sent} commands, scenes {sorted(visited)}, points {[r[2] for r in results]}")
    assert not errors and sent >= 20000, errors
    assert visited - scenes == set(), f"scenes that are not ours: {visited - scenes}"
    print("monkey: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
