"""Checks that every recording says what was reviewed: for each word and language
of the built-in tables and of the downloadable categories, the readings table holds
the text spoken (the pronunciation table's text or the name) and the phonemes eSpeak
NG reads for it, and the voice still reads exactly those.

Usage: /usr/bin/python3 tests/assets/test_readings.py
"""
import os
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "assets", "audio"))

import readings  # noqa: E402

REVIEW = "review the new reading with assets/audio/readings.py and keep it in the readings table"


def check_set(name):
    texts = readings.spoken_texts(name)
    reviewed = readings.reviewed_readings(name)
    said = readings.readings_now(texts)
    failures = [f"{name}: {word_id}/{language} has a reading but no text is spoken"
                for word_id, language in sorted(set(reviewed) - set(texts))]
    for key, text in texts.items():
        word_id, language = key
        if key not in reviewed:
            failures.append(f"{name}: {word_id}/{language} {text!r} has no reviewed reading; {REVIEW}")
        elif reviewed[key][0] != text:
            failures.append(f"{name}: {word_id}/{language} now says {text!r}, the reviewed text was "
                            f"{reviewed[key][0]!r}; {REVIEW}")
        elif reviewed[key][1] != said[key]:
            failures.append(f"{name}: {word_id}/{language} {text!r} is read {said[key]!r}, "
                            f"reviewed as {reviewed[key][1]!r}")
    return len(texts), failures


def main():
    counts, failures = {}, []
    for name in ("core", "packages"):
        counts[name], found = check_set(name)
        failures += found
    if failures:
        sys.exit(f"readings check failed ({len(failures)}):\n  " + "\n  ".join(failures))
    print("readings: " + ", ".join(f"{name} {count} texts" for name, count in counts.items()) + " read as reviewed")


if __name__ == "__main__":
    main()
