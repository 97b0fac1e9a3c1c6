"""The reviewed readings of every spoken text: for each word and language, the text
the recording says and eSpeak NG's phonemes for it (`espeak-ng -x`), kept in a
readings.tsv beside the pronunciation tables. The asset tests compare them with
what the voice says now, so a change of a name, of a spoken text or of a voice
that changes what is said fails until its new reading has been reviewed.

Two sets of tables: "core" (the catalogue and the picture-scene objects, readings
in core/data/readings.tsv) and "packages" (the downloadable categories, readings
in assets/packages/readings.tsv).

Usage: readings.py SET        prints SET's table as the voice reads it now (header
                              "id lang text reading"), to review before it
                              replaces SET's readings.tsv"""
import csv
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import word_recordings

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEADER = ["id", "lang", "text", "reading"]


def read_tsv(path):
    with open(path, encoding="utf-8", newline="") as source:
        return list(csv.DictReader(source, delimiter="\t", quoting=csv.QUOTE_NONE))


def package_tables():
    folder = os.path.join(REPO, "assets", "packages")
    ids = [row["id"] for row in read_tsv(os.path.join(folder, "categories.tsv"))]
    return [os.path.join(folder, f"category{i}.tsv") for i in ids], os.path.join(folder, "pronunciation.tsv")


def table_set(name):
    """(word tables, pronunciation tables, readings file) of the set called `name`."""
    data = os.path.join(REPO, "core", "data")
    if name == "core":
        return ([os.path.join(data, "catalogue.tsv"), os.path.join(data, "picture-scenes.tsv")],
                [os.path.join(data, "pronunciation.tsv"), os.path.join(data, "picture-scene-pronunciation.tsv")],
                os.path.join(data, "readings.tsv"))
    if name == "packages":
        words, pronunciation = package_tables()
        return words, [pronunciation], os.path.join(REPO, "assets", "packages", "readings.tsv")
    raise ValueError(f"no table set {name!r} (expected core or packages)")


def spoken_texts(name):
    """{(id, language): text said} of every named word of the set, in table order."""
    words, pronunciations, _ = table_set(name)
    rows = [row for path in words for row in word_recordings.read_catalogue(path)]
    ids = {row["id"].strip() for row in rows}
    texts = {}
    for path in pronunciations:
        texts.update(word_recordings.read_pronunciations(path, ids))
    spoken = {}
    for language in word_recordings.LANGUAGES:
        for word_id, text in word_recordings.spoken_texts(rows, texts, language).items():
            spoken[(word_id, language)] = text
    return dict(sorted(spoken.items(), key=lambda item: (int(item[0][0]),
                                                         word_recordings.LANGUAGES.index(item[0][1]))))


def reading(language, text):
    """eSpeak NG's phonemes for `text` in the voice of `language`."""
    result = subprocess.run(["espeak-ng", "-v", word_recordings.ESPEAK_VOICES[language], "-x", "-q", "--stdin"],
                            input=text.encode("utf-8"), capture_output=True, check=True)
    return " ".join(result.stdout.decode("utf-8").split())


def readings_now(texts):
    """{(id, language): reading} of every text, read in parallel."""
    with ThreadPoolExecutor(max_workers=word_recordings.worker_count()) as pool:
        said = pool.map(lambda key: reading(key[1], texts[key]), texts)
        return dict(zip(texts, said))


def reviewed_readings(name):
    """{(id, language): (text, reading)} as kept in the set's readings.tsv."""
    return {(row["id"], row["lang"]): (row["text"], row["reading"]) for row in read_tsv(table_set(name)[2])}


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    texts = spoken_texts(argv[1])
    said = readings_now(texts)
    out = sys.stdout
    out.write("\t".join(HEADER) + "\n")
    for (word_id, language), text in texts.items():
        out.write(f"{word_id}\t{language}\t{text}\t{said[(word_id, language)]}\n")


if __name__ == "__main__":
    main(sys.argv)
