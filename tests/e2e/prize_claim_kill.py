"""A prize claim survives a kill: the game is killed at a random moment just after
the touch of a network button, and the store then holds the claim key and its
coins together, or neither, never one without the other."""
import os
import random
import shutil
import signal
import sqlite3
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "lib"))
from motmot_driver import Game  # noqa: E402

KILLS = 24


def stored_ints(data_dir):
    db = sqlite3.connect(os.path.join(data_dir, "prefs.sqlite"))
    try:
        assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        return dict(db.execute("SELECT key, value FROM ints").fetchall())
    finally:
        db.close()


def opener_that_opens(root):
    """A folder holding an xdg-open that opens every page at once: a prize is paid
    only once its page was opened, and this machine may have no browser."""
    folder = os.path.join(root, "bin")
    os.makedirs(folder)
    opener = os.path.join(folder, "xdg-open")
    with open(opener, "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(opener, 0o755)
    return folder


def main(motmot, out_dir):
    rng = random.Random(11)
    root = os.path.join(out_dir, "prize_claim_kill")
    shutil.rmtree(root, ignore_errors=True)
    path = opener_that_opens(root) + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
    outcomes = set()
    for attempt in range(KILLS):
        data_dir = os.path.join(root, str(attempt))
        game = Game(motmot, data_dir, env={"PATH": path})
        game.run("pref-string rateRemind no")
        game.run("click btnPrizes")
        before = game.run("prefs")
        game.proc.stdin.write("click btnYoutube\n")
        game.proc.stdin.flush()
        time.sleep(rng.uniform(0, 0.05))
        game.proc.send_signal(signal.SIGKILL)
        game.proc.wait()
        ints = stored_ints(data_dir)
        claimed = ints.get("coinsYoutube", 0) == 1
        coins = ints.get("totalCoins")
        assert coins == (40 if claimed else 20), f"attempt {attempt}: claim {claimed} with {coins} coins ({before})"
        assert ints.get("countPrizes", 4) == (3 if claimed else 4), f"attempt {attempt}: {ints}"
        outcomes.add(claimed)
    print("outcomes seen:", sorted(outcomes))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
