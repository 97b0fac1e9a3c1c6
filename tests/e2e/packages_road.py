#!/usr/bin/env python3
"""Downloadable categories end to end, twice: from a local HTTP server (Python's
http.server on 127.0.0.1, serving the build's package folder) and from the
default file source. Each road downloads a category from the learn category
list, learns five of its words on cards that show their own pictures, plays a
quiz set on it, quits, and starts again: the category is still installed and its
progress kept. Takes a screenshot of every screen. A server that trickles its
index 2 bytes a second holds up the driver's wait-idle only to its limit and does
not keep the game alive after it quits.

The game links none of the download, archive and checksum libraries: they are in
the network module beside it, opened on first use. Without the module a download
fails in the game with a sentence that names it, and export and import refuse.

usage: packages_road.py MOTMOT OUTDIR   (the package folder: $MOTMOT_PACKAGES)"""
import csv
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from motmot_driver import Game  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def french_ids(category):
    path = os.path.join(REPO, "assets", "packages", f"category{category}.tsv")
    with open(path, encoding="utf-8") as f:
        return {row["fr"]: int(row["id"]) for row in csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE)}


def serve(folder):
    """Starts http.server on a free port of 127.0.0.1; returns the process and its address."""
    server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                               "--directory", folder], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = server.stdout.readline()
    port = re.search(r"port (\d+)", line)
    if not port:
        server.kill()
        raise AssertionError(f"http.server did not start: {line!r}")
    return server, f"http://127.0.0.1:{port.group(1)}/"


def stored(game):
    prefs = json.loads(game.run("prefs")[0])["strings"]
    categories = {c["categoryID"]: c for c in json.loads(prefs.get("categories", '{"Items":[]}'))["Items"]}
    words = {w["wordID"]: w for w in json.loads(prefs.get("words", '{"Items":[]}'))["Items"]}
    return categories, words


def wait_for_install(game, category):
    """Lets the download finish, then the pop-up's check load the list again."""
    game.run("wait-idle 60")
    game.run("wait 1.5")
    categories, _ = stored(game)
    assert categories.get(category, {}).get("categoryStatus") == 4, f"category {category} was not installed"


def wait_for_offer(game, panel):
    """Lets the index arrive; the list, built again then, offers the download."""
    game.run("wait-idle 60")
    game.run(f"expect-active {panel}/btnDownload true")


def right_card(game, category, ids):
    word = game.run("text txtWord")[0].rstrip(" ?")
    for card in (json.loads(line) for line in game.run("dump groupCards")):
        if card["name"].startswith("imgWord") and card["visible"] and \
                card["sprite"] == f"category{category}:images/{ids[word]}":
            return card["name"]
    raise AssertionError(f"no card shows {word!r}")


def road(motmot, out, label, category, source_options):
    out = os.path.join(out, label)
    os.makedirs(out)
    data = os.path.join(out, "data")
    ids = french_ids(category)
    panel = f"prefabPanelLearn{category}"
    options = ["--seed", "5", "--system-language", "en", "--window", "1280x720", *source_options]
    game = Game(motmot, data, *options)
    game.run("expect-scene start")
    game.run("click btnLearnRestart")
    game.run("expect-scene learnCategory")
    wait_for_offer(game, panel)
    game.run(f"screenshot {out}/1-list.png")
    game.run(f"click {panel}/btnDownload")
    game.run(f"screenshot {out}/2-retrieval.png")
    wait_for_install(game, category)
    game.run("expect-scene learnCategory")
    game.run(f"expect-text {panel}/txtLearnWordsCount \"0 / {len(ids)}\"")
    game.run(f"screenshot {out}/3-list-installed.png")

    game.run(f"click {panel}/btnLearn")
    game.run("expect-scene learn")
    card = json.loads(game.run("dump imgWord")[0])
    assert card["sprite"].startswith(f"category{category}:images/"), card
    game.run(f"screenshot {out}/4-card.png")
    for _ in range(5):
        game.run("click btnNext")
    game.run("expect-scene result")
    game.run(f"screenshot {out}/5-result.png")
    game.run("back")
    game.run("expect-scene start")

    game.run("click btnQuizRestart")
    game.run("expect-scene gameCategory")
    game.run(f"screenshot {out}/6-game-list.png")
    game.run(f"click prefabPanelGame{category}/btnGame")
    game.run("expect-scene gameQuiz")
    game.run(f"screenshot {out}/7-quiz.png")
    for _ in range(5):
        game.run("click " + right_card(game, category, ids))
        game.run("wait 2.5")
    game.run("wait 3")
    game.run("expect-active checkpoint true")
    game.run("click checkpoint/btnContinue")
    game.run("expect-scene gameQuizResult")
    game.run("back")
    game.run("expect-scene gameCategory")
    game.run("back")
    game.run("expect-scene start")
    game.run("expect-text txtPoints \"35 pts\"")
    assert game.close() == 0

    game = Game(motmot, data, *options)
    game.run("expect-scene start")
    categories, words = stored(game)
    assert categories[category]["categoryStatus"] == 4, categories
    own = [w for w in words.values() if w["categoryID"] == category]
    assert len(own) == len(ids), "every word of the category is stored"
    assert sum(w["learnStatus"] for w in own) == 5, "five words learnt"
    assert sum(w["quizStatus"] for w in own) == 5, "five words won in the quiz"
    game.run("click btnLearnRestart")
    game.run(f"expect-text {panel}/txtLearnWordsCount \"5 / {len(ids)}\"")
    game.run(f"expect-active {panel}/btnLearn true")
    game.run(f"screenshot {out}/8-list-next-start.png")
    assert game.close() == 0


def check_program_links_no_network_library(motmot):
    linked = subprocess.run(["ldd", motmot], capture_output=True, text=True, check=True).stdout
    for library in ("libcurl", "libarchive", "libcrypto"):
        assert library not in linked, f"{motmot} links {library}; it belongs to the network module:\n{linked}"


def without_module(motmot, out, category):
    """A download and the export and import commands when the network module cannot be found."""
    out = os.path.join(out, "no-module")
    os.makedirs(out)
    data = os.path.join(out, "data")
    panel = f"prefabPanelLearn{category}"
    options = ["--seed", "5", "--system-language", "en", "--window", "1280x720"]
    game = Game(motmot, data, *options)  # stores the index's categories, so the list offers them
    game.run("click btnLearnRestart")
    wait_for_offer(game, panel)
    assert game.close() == 0

    missing = {"MOTMOT_NET_MODULE": os.path.join(out, "absent", "motmot-net.so")}
    game = Game(motmot, data, *options, env=missing)
    game.run("click btnLearnRestart")
    game.run("expect-scene learnCategory")
    game.run(f"expect-active {panel}/btnDownload true")
    game.run(f"click {panel}/btnDownload")
    for _ in range(20):
        game.run("wait 1")
        message = " ".join(game.run("text txtMessage"))
        if "failed" in message:
            break
    assert "The download failed." in message and "network module" in message and "is missing" in message, message
    game.run(f"screenshot {out}/1-no-module.png")
    game.run("click btnContinue")
    game.run("expect-scene learnCategory")
    game.run(f"expect-active {panel}/btnDownload true")
    assert game.close() == 0

    env = dict(os.environ, **missing)
    backup = os.path.join(out, "progress.json")
    for command in ("export", "import"):
        if command == "import":
            with open(backup, "w", encoding="utf-8") as f:
                f.write('{"format":"motmot-progress","version":1,"sha256":"' + "0" * 64 + '","progress":{}}\n')
        done = subprocess.run([motmot, command, "--data-dir", data, backup], capture_output=True, text=True, env=env)
        assert done.returncode == 1 and "network module" in done.stderr and done.stderr.count("\n") == 1, \
            (command, done.returncode, done.stderr)


class Trickling(http.server.BaseHTTPRequestHandler):
    """Answers every request with a long body, 2 bytes a second."""
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", "100000")
        self.end_headers()
        try:
            while True:
                self.wfile.write(b"  ")
                self.wfile.flush()
                time.sleep(1)
        except OSError:
            pass

    def log_message(self, *args):
        pass


def slow_server_does_not_hold_the_quit(motmot, out):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Trickling)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        address = f"http://127.0.0.1:{server.server_address[1]}/"
        game = Game(motmot, os.path.join(out, "slow", "data"), "--packages", address)
        game.run("wait 2")
        started = time.monotonic()
        try:
            game.run("wait-idle 1")
            waited = "wait-idle returned while the index trickled in"
        except AssertionError as error:
            waited = str(error)
        assert "is still running after 1 s" in waited, waited
        assert game.proc.wait(timeout=60) == 1
        took = time.monotonic() - started
        assert took < 6, f"the game took {took:.1f} s to quit while the index trickled in"
    finally:
        server.shutdown()


def main():
    motmot, out = sys.argv[1], os.path.join(sys.argv[2], "packages_road")
    packages = os.environ.get("MOTMOT_PACKAGES", "")
    if not os.path.isfile(os.path.join(packages, "index.json")):
        sys.exit(f"packages_road: no package folder at MOTMOT_PACKAGES={packages!r}")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    server, address = serve(packages)
    try:
        road(motmot, out, "http", 3, ["--packages", address])
    finally:
        server.terminate()
        server.wait()
    road(motmot, out, "file", 4, [])
    check_program_links_no_network_library(motmot)
    without_module(motmot, out, 5)
    slow_server_does_not_hold_the_quit(motmot, out)
    print("packages_road: 5 passed, 0 failed")


if __name__ == "__main__":
    main()
