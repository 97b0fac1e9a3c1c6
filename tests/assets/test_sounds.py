"""Checks the generated sounds in a resource root against the word catalogue and
the picture-scene objects: every word named in a language has a playable,
audible recording of a sensible length, no recording exists without a name, the
six system sounds are there and short, and every file is within 2 dB of the
common loudness the build aims at.

Usage: /usr/bin/python3 tests/assets/test_sounds.py RESOURCE_ROOT REPO_ROOT"""

import csv
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "assets" / "audio"))
sys.dont_write_bytecode = True
from audio_files import GATE_DB, TARGET_DB  # noqa: E402

LANGUAGES = ["en", "fr", "de", "tr", "ru", "it", "sp", "po", "jp", "ch", "hi", "ar"]
SYSTEM_SOUNDS = {"correct": 1.0, "wrong": 1.0, "mastered": 1.5, "finish1": 2.0,
                 "finish2": 2.0, "tick": 0.2}
WORD_SECONDS = (0.2, 3.0)
RATES = {22050, 44100}
RMS_FLOOR = 0.02
LOUDNESS_TOLERANCE_DB = 2.0
LOUDNESS_RATE = 22050
SHOWN_FAILURES = 40


def read_catalogue(repo_root):
    """The rows of the word catalogue and of the picture-scene objects, which share the folders."""
    rows = []
    for table in ("catalogue.tsv", "picture-scenes.tsv"):
        path = Path(repo_root) / "core" / "data" / table
        with open(path, encoding="utf-8", newline="") as source:
            rows += list(csv.DictReader(source, delimiter="\t", quoting=csv.QUOTE_NONE))
    return rows


def report_fields(text):
    """The 'name : value' lines of a sox report."""
    pairs = (line.split(":", 1) for line in text.splitlines() if ":" in line)
    return {name.strip(): value.strip() for name, value in pairs}


def measure(path):
    """Decodes a file with sox; returns (rate, channels, seconds, rms, peak) or an error text."""
    info = subprocess.run(["sox", "--i", str(path)], capture_output=True, text=True)
    stat = subprocess.run(["sox", str(path), "-n", "stat"], capture_output=True, text=True)
    if info.returncode != 0 or stat.returncode != 0 or "Vorbis" not in info.stdout:
        return f"does not decode as OGG Vorbis: {(info.stderr + stat.stderr).strip()}"
    fields, values = report_fields(info.stdout), report_fields(stat.stderr)
    return (int(fields["Sample Rate"]), int(fields["Channels"]),
            float(values["Length (seconds)"]), float(values["RMS     amplitude"]),
            max(float(values["Maximum amplitude"]), -float(values["Minimum amplitude"])))


def loudness(path):
    """RMS level in dBFS of the 10 ms frames at most GATE_DB below the loudest one."""
    raw = subprocess.run(["sox", str(path), "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1",
                          "-r", str(LOUDNESS_RATE), "-"], capture_output=True, check=True).stdout
    samples = np.frombuffer(raw, dtype=np.float32).astype(np.float64)
    frame = LOUDNESS_RATE // 100
    frames = samples[: len(samples) // frame * frame].reshape(-1, frame)
    levels = np.sqrt(np.mean(frames ** 2, axis=1))
    sounding = levels[levels > levels.max() * 10 ** (GATE_DB / 20)]
    return 20 * np.log10(np.sqrt(np.mean(sounding ** 2)))


def judge(path, longest, shortest=0.0):
    """Problems of one sound file, as texts (none when it is fine)."""
    measured = measure(path)
    if isinstance(measured, str):
        return [f"{path}: {measured}"]
    rate, channels, seconds, rms, peak = measured
    problems = []
    if rate not in RATES or channels != 1:
        problems.append(f"{path}: {channels} channels at {rate} Hz, expected mono at 22050 or 44100 Hz")
    if not shortest <= seconds <= longest:
        problems.append(f"{path}: lasts {seconds:.3f} s, expected {shortest}-{longest} s")
    if rms < RMS_FLOOR:
        problems.append(f"{path}: nearly silent (RMS {rms:.4f})")
    if peak >= 0.999:
        problems.append(f"{path}: clips (peak {peak:.3f})")
    level = loudness(path)
    if abs(level - TARGET_DB) > LOUDNESS_TOLERANCE_DB:
        problems.append(f"{path}: loudness {level:.1f} dBFS, expected {TARGET_DB} ± {LOUDNESS_TOLERANCE_DB} dB")
    return problems


def expected_recordings(rows):
    """Paths that must exist and paths that must not, relative to the resource root."""
    wanted, unwanted = [], []
    for row in rows:
        for language in LANGUAGES:
            path = Path("words") / f"sounds{language}" / f"{row['id'].strip()}.ogg"
            (wanted if (row.get(language) or "").strip() else unwanted).append(path)
    return wanted, unwanted


def check_word_recordings(root, rows):
    wanted, unwanted = expected_recordings(rows)
    problems = [f"{root / path}: missing" for path in wanted if not (root / path).exists()]
    problems += [f"{root / path}: exists although the word has no name in that language"
                 for path in unwanted if (root / path).exists()]
    known = set(wanted) | set(unwanted)
    problems += [f"{path}: belongs to no word of the catalogue"
                 for language in LANGUAGES
                 for path in sorted((root / "words" / f"sounds{language}").glob("*"))
                 if path.relative_to(root) not in known]
    present = [root / path for path in wanted if (root / path).exists()]
    with ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(lambda path: judge(path, WORD_SECONDS[1], WORD_SECONDS[0]), present):
            problems += found
    return problems, len(present)


def check_system_sounds(root):
    problems = []
    for name, longest in SYSTEM_SOUNDS.items():
        path = root / "sounds" / f"{name}.ogg"
        problems += judge(path, longest) if path.exists() else [f"{path}: missing"]
    return problems


def main(resource_root, repo_root):
    root = Path(resource_root)
    rows = read_catalogue(repo_root)
    problems, checked = check_word_recordings(root, rows)
    problems += check_system_sounds(root)
    if problems:
        shown = "\n  ".join(problems[:SHOWN_FAILURES])
        more = len(problems) - SHOWN_FAILURES
        tail = f"\n  ... and {more} more" if more > 0 else ""
        sys.exit(f"FAIL: {len(problems)} problem(s) with the sounds in {root}:\n  {shown}{tail}")
    print(f"ok: {checked} word recordings and {len(SYSTEM_SOUNDS)} system sounds")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
