#!/usr/bin/env python3
"""Backup and restore through the real program: export and import refuse while a
game runs with the data directory; then the import is killed (SIGKILL) at random
moments, at least a hundred times, and every time the store holds either the old
progress or the new one, whole, never a mix.

usage: import_kill.py MOTMOT OUTDIR"""
import concurrent.futures
import hashlib
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402

KILLS = 120
WORKERS = 4
ROWS = 12000
MODES = ["learn", "fall", "quiz", "type", "reviewPicture", "reviewWord", "reviewEar"]


def document(ints, strings, rows):
    """A progress document as the game writes it: the checksum covers the file's
    bytes with the checksum's own digits written as zeros."""
    progress = {"ints": ints, "strings": strings,
                "history": {"columns": ["wordID", "mode", "right", "tolerant", "time"], "rows": rows}}
    body = json.dumps(progress, separators=(",", ":"), ensure_ascii=False)
    unsealed = f'{{"format":"motmot-progress","version":1,"sha256":"{"0" * 64}","progress":{body}}}\n'
    return unsealed.replace("0" * 64, hashlib.sha256(unsealed.encode()).hexdigest(), 1)


def progress(seed, rows):
    rng = random.Random(seed)
    ints = {"points": rng.randrange(1000), "totalCoins": rng.randrange(100), "countPrizes": 4}
    strings = {"appVersion": "iap3", "appLanguage": "fr", "note": f"progress {seed}"}
    history = [[rng.randrange(1, 101), rng.choice(MODES), rng.random() < 0.7, False, 1_760_000_000 + i]
               for i in range(rows)]
    return ints, strings, history


def stored(data_dir):
    """What the store holds, in the shape of progress()."""
    db = sqlite3.connect(os.path.join(data_dir, "prefs.sqlite"))
    try:
        assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        ints = dict(db.execute("SELECT key, value FROM ints"))
        strings = dict(db.execute("SELECT key, value FROM strings"))
        rows = [[w, m, bool(c), bool(t), at] for w, m, c, t, at in
                db.execute("SELECT wordID, mode, correct, tolerant, time FROM answers ORDER BY id")]
        return ints, strings, rows
    finally:
        db.close()


def run(motmot, *args):
    return subprocess.run([motmot, *args], capture_output=True, text=True, timeout=120)


def check_refused_while_a_game_runs(motmot, out, new_file):
    data = os.path.join(out, "running")
    game = Game(motmot, data, "--system-language", "en")
    game.run("expect-scene start")
    for command, args in (("import", [new_file]), ("export", [os.path.join(out, "x.json")])):
        result = run(motmot, command, "--data-dir", data, *args)
        expected = f"motmot: cannot {command} now: a game is running with the data directory {data}; quit it first\n"
        assert result.returncode == 1 and result.stderr == expected, (command, result.returncode, result.stderr)
    assert game.close() == 0
    result = run(motmot, "import", "--data-dir", data, new_file)
    assert result.returncode == 0, result.stderr


def kill_once(motmot, template, work, new_file, delay):
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(template, work)
    proc = subprocess.Popen([motmot, "import", "--data-dir", work, new_file],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    return stored(work)


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "import_kill")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    old, new = progress(1, ROWS // 2), progress(2, ROWS)
    old_file, new_file = os.path.join(out, "old.json"), os.path.join(out, "new.json")
    for path, p in ((old_file, old), (new_file, new)):
        with open(path, "w", encoding="utf-8") as f:
            f.write(document(*p))

    check_refused_while_a_game_runs(motmot, out, new_file)

    template = os.path.join(out, "template")
    result = run(motmot, "import", "--data-dir", template, old_file)
    assert result.returncode == 0, result.stderr
    assert stored(template) == old

    # How long an import takes here with as many running at once as below, to
    # spread the kills over it.
    def timed_import(i):
        timing = os.path.join(out, f"timing{i}")
        shutil.copytree(template, timing)
        began = time.monotonic()
        result = run(motmot, "import", "--data-dir", timing, new_file)
        assert result.returncode == 0, result.stderr
        assert stored(timing) == new
        return time.monotonic() - began

    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        duration = max(pool.map(timed_import, range(WORKERS)))

    rng = random.Random(7)
    delays = [rng.uniform(0, duration * 1.2) for _ in range(KILLS)]
    outcomes = {"old": 0, "new": 0}
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        futures = [pool.submit(kill_once, motmot, template, os.path.join(out, f"kill{i % WORKERS}-{i}"), new_file, d)
                   for i, d in enumerate(delays)]
        for i, future in enumerate(futures):
            state = future.result()
            if state == old:
                outcomes["old"] += 1
            elif state == new:
                outcomes["new"] += 1
            else:
                raise AssertionError(f"kill {i} after {delays[i]:.3f} s left a mix of old and new progress")
            shutil.rmtree(os.path.join(out, f"kill{i % WORKERS}-{i}"), ignore_errors=True)
    print(f"{KILLS} kills over an import of {duration:.3f} s: old {outcomes['old']}, new {outcomes['new']}")
    assert outcomes["old"] > 0 and outcomes["new"] > 0, outcomes


if __name__ == "__main__":
    main()
