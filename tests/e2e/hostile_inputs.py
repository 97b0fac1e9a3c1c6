#!/usr/bin/env python3
"""The game given hostile stored progress, scripts and command lines: each case
prepares a data folder, runs the game headless with a short script and checks its
exit status, what it printed and what is left in the data folder. Nothing may
abort, progress that exists is never lost, and a failure is one clear line.

usage: hostile_inputs.py MOTMOT OUTDIR"""
import glob
import json
import os
import resource
import shutil
import signal
import sqlite3
import stat
import subprocess
import sys

ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")


def run(motmot, data, script, *options, limit_file_bytes=None, timeout=60):
    def limits():
        if limit_file_bytes is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_bytes, limit_file_bytes))
    args = [motmot, "--headless", "--script", "-", "--data-dir", data, "--seed", "5", *options]
    proc = subprocess.run(args, input=script, capture_output=True, text=True, env=ENV, timeout=timeout,
                          preexec_fn=limits, errors="replace")
    return proc.returncode, proc.stdout, proc.stderr


def store(data):
    return sqlite3.connect(os.path.join(data, "prefs.sqlite"))


def put(data, table, key, value):
    with store(data) as db:
        db.execute(f"INSERT OR REPLACE INTO {table}(key, value) VALUES(?, ?)", (key, value))


def stored(data, table, key):
    with store(data) as db:
        row = db.execute(f"SELECT value FROM {table} WHERE key = ?", (key,)).fetchone()
    return row[0] if row else None


def prefs_line(out):
    lines = [l for l in out.splitlines() if l.startswith('{"ints"')]
    assert lines, out
    return json.loads(lines[-1])


def fresh_store(motmot, data):
    code, out, err = run(motmot, data, "pref-int points 300\npref-string rateRemind no\n")
    assert code == 0, err


# Each case: (name, prepare(motmot, data), script, options, check(code, out, err, data)).

def damaged_language(motmot, data):
    fresh_store(motmot, data)
    with store(data) as db:
        db.execute("UPDATE strings SET value = CAST(? AS TEXT) WHERE key = 'appLanguage'", (b"f\xc3",))


def check_damaged_language(code, out, err, data):
    assert code == 0, err
    assert "gameQuiz" in out.splitlines(), out
    prefs_line(out)


def garbage_file(motmot, data):
    os.makedirs(data)
    with open(os.path.join(data, "prefs.sqlite"), "wb") as f:
        f.write(b"not a database at all\n" * 100)


def check_garbage_file(code, out, err, data):
    assert code == 0, err
    aside = glob.glob(os.path.join(data, "prefs.sqlite.damaged-*"))
    assert len(aside) == 1, os.listdir(data)
    with open(aside[0], "rb") as f:
        assert f.read() == b"not a database at all\n" * 100
    assert stored(data, "strings", "appVersion") == "iap3", "the new store saves"


def foreign_version(motmot, data):
    fresh_store(motmot, data)
    put(data, "strings", "appVersion", "iap2")


def check_foreign_version(code, out, err, data):
    assert code == 0, err
    copies = glob.glob(os.path.join(data, "prefs.sqlite.before-iap2-*"))
    assert len(copies) == 1, os.listdir(data)
    with sqlite3.connect(copies[0]) as db:
        assert db.execute("SELECT value FROM ints WHERE key = 'points'").fetchone() == (300,)
    assert stored(data, "ints", "points") is None, "the rule for another version still wipes"


def damaged_version(motmot, data):
    fresh_store(motmot, data)
    with store(data) as db:
        db.execute("UPDATE strings SET value = CAST(? AS TEXT) WHERE key = 'appVersion'", (b"ia\xffp3",))
        db.execute("UPDATE ints SET value = 75 WHERE key = 'totalCoins'")


def check_damaged_version(code, out, err, data):
    assert code == 0, err
    assert stored(data, "ints", "points") == 300 and stored(data, "ints", "totalCoins") == 75


def huge_words(motmot, data):
    fresh_store(motmot, data)
    put(data, "strings", "words", '{"Items":[' + "{}," * (50 * 1024 * 1024 // 3) + "{}]}")


def check_huge_words(code, out, err, data):
    assert code == 0, err
    assert "cannot be read (larger than 4 MB)" in err, err
    assert "expect-text" not in out


def many_missions(motmot, data):
    fresh_store(motmot, data)
    missions = [{"missionID": i, "coins": 1, "targetValue": 10 ** 6} for i in range(1, 39001)]
    put(data, "strings", "missions", json.dumps({"Items": missions}))


def check_many_missions(code, out, err, data):
    assert code == 0, err + out
    assert "more than 10000 items" in err, err


def check_status(expected):
    def check(code, out, err, data):
        assert code == expected, (code, out, err)
        lines = [l for l in (out + err).splitlines() if l.startswith("error:") or l.startswith("motmot:")]
        assert len(lines) == 1, out + err
    return check


def check_full_disk_screenshot(code, out, err, data):
    assert code == 1, (code, out, err)
    assert "error: line 1: cannot write" in out, out
    leftovers = [n for n in os.listdir(os.path.dirname(data)) if n.startswith("big.png")]
    assert leftovers == [], leftovers


def not_regular_files(out):
    """A pipe, a folder and a link where a screenshot is asked for."""
    def prepare(motmot, data):
        os.mkfifo(os.path.join(out, "pipe.png"))
        os.makedirs(os.path.join(out, "folder.png"))
        os.symlink(os.path.join(out, "pipe.png"), os.path.join(out, "link.png"))
    return prepare


def check_screenshots_refused(out):
    def check(code, stdout, stderr, data):
        check_status(1)(code, stdout, stderr, data)
        assert "is not a regular file" in stdout, stdout
        assert stat.S_ISFIFO(os.stat(os.path.join(out, "pipe.png")).st_mode), "the pipe was replaced"
        assert os.path.isdir(os.path.join(out, "folder.png")) and os.path.islink(os.path.join(out, "link.png"))
        assert not [n for n in os.listdir(out) if ".part-" in n]
    return check


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "hostile_inputs")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    nothing = lambda motmot, data: None  # noqa: E731
    cases = [
        ("stored language with a damaged byte", damaged_language, "click btnQuiz\nscene\nprefs\ndump\n", [],
         check_damaged_language),
        ("expected text with a damaged byte", damaged_language, "click btnQuiz\nexpect-text txtBar bad\\xff\n", [],
         check_status(1)),
        ("file that is not a database", garbage_file, "prefs\n", [], check_garbage_file),
        ("another version marker", foreign_version, "prefs\n", [], check_foreign_version),
        ("damaged version marker", damaged_version, "prefs\n", [], check_damaged_version),
        ("50 MB of empty words", huge_words, "prefs\n", [], check_huge_words),
        ("39,000 missions", many_missions, "expect-scene start\n", [], check_many_missions),
        ("wait for 1e12 seconds", nothing, "wait 1e12\n", [], check_status(1)),
        ("wait for 1.6e17 seconds", nothing, "wait 1.6e17\n", [], check_status(1)),
        ("a billion frames", nothing, "frames 1000000000\n", [], check_status(1)),
        ("screenshot on a full disk", nothing, f"screenshot {out}/big.png\n", ["limit"], check_full_disk_screenshot),
        ("screenshot over a pipe, a folder, a link", not_regular_files(out),
         f"screenshot {out}/pipe.png\n", [], check_screenshots_refused(out)),
        ("screenshot over a folder", nothing, f"screenshot {out}/folder.png\n", [], check_screenshots_refused(out)),
        ("screenshot over a link", nothing, f"screenshot {out}/link.png\n", [], check_screenshots_refused(out)),
        ("a line longer than the driver's limit", nothing, "echo " + "x" * (8 << 20) + "\necho after\n", [],
         check_status(2)),
        ("a NUL byte in a line", nothing, "echo a\0b\necho after\n", [], check_status(2)),
    ]
    failed = 0
    for i, (name, prepare, script, options, check) in enumerate(cases):
        data = os.path.join(out, f"case{i}", "data")
        try:
            prepare(motmot, data)
            limit = 64 * 1024 if "limit" in options else None
            code, stdout, stderr = run(motmot, data, script, limit_file_bytes=limit)
            check(code, stdout, stderr, data)
        except (AssertionError, subprocess.TimeoutExpired) as error:
            failed += 1
            print(f"hostile_inputs: {name}: FAILED: {str(error)[:2000]}")

    # The command line itself.
    folder = os.path.join(out, "a-folder")
    os.makedirs(folder)
    for name, args, expected in [
        ("a folder as script", ["--headless", "--script", folder], 2),
        ("an unknown option", ["--headless", "--colour", "red"], 2),
        ("a bad seed", ["--seed", "many"], 2),
    ]:
        proc = subprocess.run([motmot, *args, "--data-dir", os.path.join(out, "cli")], capture_output=True,
                              text=True, env=ENV, timeout=60)
        lines = proc.stderr.strip().splitlines()
        if proc.returncode != expected or len(lines) != 1 or not lines[0].startswith("motmot: "):
            failed += 1
            print(f"hostile_inputs: {name}: FAILED: status {proc.returncode}, stderr {proc.stderr!r}")

    # A script read from the zero device is not text: one line, status 2, at once.
    proc = subprocess.run([motmot, "--headless", "--script", "/dev/zero", "--data-dir", os.path.join(out, "zero")],
                          capture_output=True, text=True, env=ENV, timeout=60)
    if proc.returncode != 2 or proc.stdout.count("error:") != 1 or "NUL" not in proc.stdout:
        failed += 1
        print(f"hostile_inputs: the zero device as script: FAILED: status {proc.returncode}, {proc.stdout!r}")

    total = len(cases) + 4
    print(f"hostile_inputs: {total - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
