#!/usr/bin/env python3
"""Free coins by push message, end to end through the real inbox: `motmot push` says
the message was not delivered while the installation is not subscribed; once the
start screen sees no coins left it subscribes, and a pushed grant reaches the
running game, which stores the coins and shows them.

usage: push_freecoins.py MOTMOT OUTDIR"""
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402


def push(motmot, data_dir, *pairs):
    return subprocess.run([motmot, "push", "--data-dir", data_dir, "--topic", "freecoins", *pairs],
                          capture_output=True, text=True)


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "push_freecoins")
    shutil.rmtree(out, ignore_errors=True)
    data = os.path.join(out, "data")
    game = Game(motmot, data)
    game.run("expect-text txtCoinsCount 20\\ngame coins")
    refused = push(motmot, data, "freecoins=50")
    assert refused.returncode == 1 and "not subscribed" in refused.stdout + refused.stderr, refused
    game.run("pref-int totalCoins 0")
    game.run("click btnLearn")
    game.run("back")
    game.run("expect-text txtCoinsCount 0\\ngame coins")
    delivered = push(motmot, data, "freecoins=50")
    assert delivered.returncode == 0, delivered
    deadline = time.monotonic() + 10
    while json.loads(game.run("prefs")[0])["ints"].get("totalCoins") != 50:
        assert time.monotonic() < deadline, "the pushed grant never arrived"
        time.sleep(0.1)
        game.run("frames 2")
    game.run("frames 2")
    game.run("expect-scene start")
    game.run("expect-text txtCoinsCount 50\\ngame coins")
    assert game.close() == 0
    print("push_freecoins: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
