"""Synthesises the pronunciation of every word of the catalogue in each of its
twelve languages and writes RESOURCE_ROOT/words/sounds<code>/<id>.ogg.

The text read is the pronunciation table's text for (id, language) when it has
one, else the written name; words without a name in a language get no recording.
Recordings are trimmed, brought to the common loudness of all sounds, kept between 0.2 and 3 seconds and
encoded repeatably. A stamp per language remembers what each file was made from,
so unchanged recordings are skipped and stale ones removed.

Further pairs of tables after the resource root (the picture-scene objects and
their pronunciations) are read the same way; the ids of all tables share the
recording folders, so they must not repeat across tables.

Usage: word_recordings.py CATALOGUE_TSV PRONUNCIATION_TSV RESOURCE_ROOT
                          [CATALOGUE_TSV PRONUNCIATION_TSV]..."""

import csv
import os
import shutil
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

import numpy as np

import audio_files

RATE = 22050
LANGUAGES = ["en", "fr", "de", "tr", "ru", "it", "sp", "po", "jp", "ch", "hi", "ar"]
ESPEAK_VOICES = {
    "en": "en", "fr": "fr", "de": "de", "tr": "tr", "ru": "ru", "it": "it",
    "sp": "es", "po": "pl", "jp": "ja", "ch": "cmn-latn-pinyin", "hi": "hi", "ar": "ar",
}
PICO_LANGUAGES = {"en": "en-GB", "fr": "fr-FR", "de": "de-DE", "it": "it-IT", "sp": "es-ES"}
ESPEAK_SPEED = "135"
ESPEAK_PITCH = "50"
MIN_SECONDS = 0.25
MAX_SECONDS = 2.8
SILENCE_DB = -42.0
AUDIBLE_FLOOR = 10 ** (-50 / 20)


@dataclass(frozen=True)
class Voice:
    engine: str
    name: str

    def describe(self):
        if self.engine == "espeak-ng":
            return f"espeak-ng {self.name} speed {ESPEAK_SPEED} pitch {ESPEAK_PITCH}"
        return f"{self.engine} {self.name}"


@dataclass(frozen=True)
class Job:
    language: str
    word_id: str
    text: str
    voice: Voice
    output: Path


def read_rows(path, columns):
    """Reads a TSV table, insisting on the columns the build relies on."""
    with open(path, encoding="utf-8", newline="") as source:
        reader = csv.DictReader(source, delimiter="\t", quoting=csv.QUOTE_NONE)
        missing = [column for column in columns if column not in (reader.fieldnames or [])]
        if missing:
            raise ValueError(f"{path}: missing column(s) {', '.join(missing)}")
        return list(reader)


def read_catalogue(path):
    rows = read_rows(path, ["id", *LANGUAGES])
    ids = [row["id"].strip() for row in rows]
    repeated = sorted({word_id for word_id in ids if ids.count(word_id) > 1})
    if repeated:
        raise ValueError(f"{path}: repeated id(s) {', '.join(repeated)}")
    return rows


def read_pronunciations(path, word_ids):
    """Maps (id, language) to the text the synthesiser reads instead of the name."""
    table = {}
    for row in read_rows(path, ["id", "lang", "text"]):
        key = (row["id"].strip(), row["lang"].strip())
        if key[0] not in word_ids:
            raise ValueError(f"{path}: no word {key[0]!r} in the catalogue")
        if key[1] not in LANGUAGES:
            raise ValueError(f"{path}: unknown language {key[1]!r}")
        if (row["text"] or "").strip():
            table[key] = row["text"].strip()
    return table


def spoken_texts(catalogue_rows, pronunciations, language):
    """The text to read for every word that has a name in `language`, by id."""
    texts = {}
    for row in catalogue_rows:
        word_id = row["id"].strip()
        name = (row.get(language) or "").strip()
        if name:
            texts[word_id] = pronunciations.get((word_id, language), name)
    return texts


def choose_voice(language):
    """The best installed voice: SVOX Pico where the user has it, else espeak-ng."""
    if language in PICO_LANGUAGES and shutil.which("pico2wave"):
        return Voice("pico2wave", PICO_LANGUAGES[language])
    return Voice("espeak-ng", ESPEAK_VOICES[language])


def engine_version(voice):
    if voice.engine == "espeak-ng":
        return audio_files.run(["espeak-ng", "--version"]).decode("utf-8", "replace")
    return voice.engine


def synthesise(voice, text, wav_path):
    if voice.engine == "espeak-ng":
        audio_files.run(["espeak-ng", "-v", voice.name, "-s", ESPEAK_SPEED, "-p", ESPEAK_PITCH,
                         "-w", str(wav_path), "--stdin"], text.encode("utf-8"))
    else:
        audio_files.run(["pico2wave", "-l", voice.name, "-w", str(wav_path), text])


def sox_to_samples(input_args, effects=()):
    """Converts audio to mono float samples at RATE through sox, applying `effects` first."""
    raw = audio_files.run(["sox", "-D", *input_args, "-t", "raw", "-e", "floating-point",
                           "-b", "32", "-c", "1", "-r", str(RATE), "-", *effects,
                           "channels", "1", "rate", "-v", str(RATE)])
    return np.frombuffer(raw, dtype=np.float32).astype(np.float64)


def samples_to_sox_input(samples, scratch):
    raw = Path(scratch) / "stage.f32"
    raw.write_bytes(samples.astype(np.float32).tobytes())
    return ["-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(RATE), str(raw)]


def trim_silence(samples):
    """Cuts leading and trailing frames quieter than SILENCE_DB below the loudest frame."""
    if len(samples) == 0 or np.max(np.abs(samples)) < AUDIBLE_FLOOR:
        raise RuntimeError("synthesiser produced silence")
    levels = audio_files.frame_levels(samples, RATE)
    frame = int(audio_files.FRAME_SECONDS * RATE)
    loud = np.nonzero(levels > levels.max() * 10 ** (SILENCE_DB / 20))[0]
    return samples[max(0, (loud[0] - 1) * frame): (loud[-1] + 2) * frame]


def fit_duration(samples, scratch):
    """Speeds up recordings longer than MAX_SECONDS, keeping their pitch."""
    seconds = len(samples) / RATE
    if seconds <= MAX_SECONDS:
        return samples
    factor = f"{seconds / (MAX_SECONDS * 0.97):.4f}"
    return sox_to_samples(samples_to_sox_input(samples, scratch), ["tempo", "-s", factor])


def fade_and_pad(samples):
    """Short fades against clicks, a little air around the word and a minimum length."""
    fade_in, fade_out = int(0.005 * RATE), int(0.015 * RATE)
    shaped = samples.copy()
    shaped[:fade_in] *= np.linspace(0.0, 1.0, fade_in)
    shaped[len(shaped) - fade_out:] *= np.linspace(1.0, 0.0, fade_out)
    lead, tail = int(0.02 * RATE), int(0.04 * RATE)
    tail = max(tail, int(MIN_SECONDS * RATE) - len(shaped) - lead)
    return np.concatenate([np.zeros(lead), shaped, np.zeros(tail)])


def render(job):
    """Makes one recording; returns the job so the caller can record its stamp."""
    with tempfile.TemporaryDirectory() as scratch:
        spoken = Path(scratch) / "spoken.wav"
        synthesise(job.voice, job.text, spoken)
        samples = trim_silence(sox_to_samples([str(spoken)]))
        samples = fade_and_pad(audio_files.normalise_loudness(fit_duration(samples, scratch), RATE))
        clean = Path(scratch) / "clean.wav"
        audio_files.write_wav(clean, samples, RATE)
        audio_files.encode_ogg(clean, job.output, audio_files.serial_for(f"{job.language}/{job.word_id}"))
    return job


def plan_language(language, texts, folder, stamp, build_version):
    """Jobs for the recordings of one language that are missing or out of date."""
    voice = choose_voice(language)
    version = audio_files.content_hash(build_version, engine_version(voice), voice.describe())
    keys = {word_id: audio_files.content_hash(version, text) for word_id, text in texts.items()}
    jobs = [Job(language, word_id, texts[word_id], voice, folder / f"{word_id}.ogg")
            for word_id, key in keys.items()
            if stamp.get(word_id) != key or not (folder / f"{word_id}.ogg").exists()]
    return keys, jobs


def remove_stale(folder, texts):
    """Deletes recordings of words that no longer have a name in the language,
    and files left half-written by an interrupted build."""
    for partial in folder.glob("*.part"):
        partial.unlink()
    stale = [path for path in folder.glob("*.ogg") if path.stem not in texts]
    for path in stale:
        path.unlink()
    return len(stale)


def worker_count():
    return int(os.environ.get("MOTMOT_JOBS", min(4, len(os.sched_getaffinity(0)))))


def run_jobs(jobs):
    """Renders the jobs in parallel; returns the finished ones and the failure messages."""
    done, failures = [], []
    with ThreadPoolExecutor(max_workers=worker_count()) as pool:
        futures = [(job, pool.submit(render, job)) for job in jobs]
        for job, future in futures:
            try:
                done.append(future.result())
            except RuntimeError as error:
                failures.append(f"{job.language}/{job.word_id} ({job.text!r}): {error}")
    return done, failures


def stamp_path(root, language):
    return root / ".cache" / "audio" / f"words-{language}.tsv"


def write_stamps(root, plans, done):
    """Records the key of every recording that is now current, leaving failed ones out."""
    finished = {(job.language, job.word_id) for job in done}
    for language, (keys, planned, _) in plans.items():
        current = {word_id: key for word_id, key in keys.items()
                   if word_id not in planned or (language, word_id) in finished}
        audio_files.write_stamp(stamp_path(root, language), current)


def report(plans, done):
    made = {language: 0 for language in plans}
    for job in done:
        made[job.language] += 1
    summary = ", ".join(f"{language} {len(keys)} ({made[language]} new, {removed} removed)"
                        for language, (keys, _, removed) in plans.items())
    print(f"word recordings: {summary}")


def read_tables(table_pairs):
    """The rows and pronunciations of every (catalogue, pronunciation) pair, ids kept apart."""
    rows, pronunciations = [], {}
    for catalogue, pronunciation in table_pairs:
        mine = read_catalogue(catalogue)
        ids = {row["id"].strip() for row in mine}
        shared = sorted(ids & {row["id"].strip() for row in rows})
        if shared:
            raise ValueError(f"{catalogue}: id(s) {', '.join(shared)} already used by another table")
        rows += mine
        pronunciations.update(read_pronunciations(pronunciation, ids))
    return rows, pronunciations


def build(catalogue, pronunciation, resource_root, more_tables=()):
    """Makes the recordings of the catalogue and of the further (catalogue, pronunciation) pairs."""
    root = Path(resource_root)
    try:
        rows, pronunciations = read_tables([(catalogue, pronunciation), *more_tables])
    except ValueError as error:
        sys.exit(f"word recordings: {error}")
    build_version = audio_files.content_hash(
        audio_files.source_hash(__file__, audio_files.__file__),
        np.__version__, audio_files.tool_versions())
    plans, all_jobs = {}, []
    for language in LANGUAGES:
        folder = root / "words" / f"sounds{language}"
        folder.mkdir(parents=True, exist_ok=True)
        texts = spoken_texts(rows, pronunciations, language)
        stamp = audio_files.read_stamp(stamp_path(root, language))
        keys, jobs = plan_language(language, texts, folder, stamp, build_version)
        removed = remove_stale(folder, texts)
        plans[language] = (keys, {job.word_id for job in jobs}, removed)
        all_jobs += jobs
    done, failures = run_jobs(all_jobs)
    write_stamps(root, plans, done)
    report(plans, done)
    if failures:
        sys.exit("word recordings failed:\n  " + "\n  ".join(failures))


if __name__ == "__main__":
    if len(sys.argv) < 4 or len(sys.argv) % 2 != 0:
        sys.exit(__doc__)
    extra = sys.argv[4:]
    build(*sys.argv[1:4], list(zip(extra[::2], extra[1::2])))
