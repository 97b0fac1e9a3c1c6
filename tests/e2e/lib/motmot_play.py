"""Moves that make real progress through the driver: picking the right card of a
quiz turn by reading the screen (the word shown, the pictures on the cards) the
way a player does, and the buttons a player could press now."""
import csv
import json
import os

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def french_ids():
    """The word id of each French name of the catalogue."""
    with open(os.path.join(REPO, "core", "data", "catalogue.tsv"), encoding="utf-8") as f:
        return {row["fr"]: int(row["id"]) for row in csv.DictReader(f, delimiter="\t")}


def right_card(game, ids):
    """The name of the quiz card that shows the asked word, or None when none does."""
    word = game.run("text txtWord")[0].rstrip(" ?")
    for card in map(json.loads, game.run("dump groupCards")):
        if card["name"].startswith("imgWord") and card["visible"] and card["interactable"] and word in ids \
                and card["sprite"] == f"words/images/{ids[word]}":
            return card["name"]
    return None


def visible_buttons(game):
    """Paths of the visible, interactable buttons of the screen."""
    return [row["path"] for row in map(json.loads, game.run("dump")) if row["interactable"] and row["visible"]]
