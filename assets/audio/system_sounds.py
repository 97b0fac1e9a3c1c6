"""Synthesises the game's six system sounds (right answer, wrong answer, mastered
word, two fanfares and the countdown tick) by additive synthesis and writes them
as OGG Vorbis files to RESOURCE_ROOT/sounds/.

Usage: system_sounds.py RESOURCE_ROOT"""

import sys
import tempfile
from pathlib import Path

import numpy as np

import audio_files

RATE = 44100
HERE = Path(__file__).resolve().parent
STAMP_NAME = "system-sounds.tsv"


def note_frequency(name):
    """Frequency of a note such as 'C5' or 'F#4' in equal temperament (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semitone = steps[name[0]] + name.count("#") - name.count("b")
    octave = int(name.lstrip("ABCDEFG#b"))
    return 440.0 * 2 ** ((semitone + 12 * (octave - 4)) / 12)


def timeline(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def attack_decay(t, attack, decay):
    """A quick linear rise followed by an exponential fall with time constant `decay`."""
    rise = np.clip(t / attack, 0.0, 1.0)
    return rise * np.exp(-np.maximum(t - attack, 0.0) / decay)


def sustained(t, attack, release_start, release):
    """Rises over `attack`, holds, then falls smoothly to zero over `release`."""
    rise = np.clip(t / attack, 0.0, 1.0)
    fall = np.clip(1.0 - (t - release_start) / release, 0.0, 1.0)
    return rise * (0.5 - 0.5 * np.cos(np.pi * fall))


def partials(t, frequency, amplitudes, ratios=None, decays=None):
    """Sum of sine partials; `ratios` default to harmonics, `decays` make upper ones fade sooner."""
    ratios = ratios or [n + 1 for n in range(len(amplitudes))]
    tone = np.zeros_like(t)
    for index, (amplitude, ratio) in enumerate(zip(amplitudes, ratios)):
        envelope = np.exp(-t / decays[index]) if decays else 1.0
        tone += amplitude * envelope * np.sin(2 * np.pi * frequency * ratio * t)
    return tone


def bell(frequency, seconds, decay):
    """A glassy chime: near-harmonic partials, the upper ones dying away first."""
    t = timeline(seconds)
    tone = partials(t, frequency, [1.0, 0.45, 0.22, 0.12], [1.0, 2.0, 3.01, 4.17],
                    [decay, decay * 0.55, decay * 0.35, decay * 0.2])
    return tone * attack_decay(t, 0.004, decay * 4)


def brass(frequency, seconds):
    """A soft brass-like note with a gentle vibrato, for the fanfares."""
    t = timeline(seconds)
    vibrato = 1.0 + 0.004 * np.sin(2 * np.pi * 5.5 * t) * np.clip(t / 0.15, 0.0, 1.0)
    phase = 2 * np.pi * frequency * np.cumsum(vibrato) / RATE
    brightness = 0.55 + 0.45 * np.exp(-t / 0.12)
    tone = sum((brightness ** n) / n * np.sin(n * phase) for n in range(1, 7))
    return tone * sustained(t, 0.02, seconds - 0.08, 0.08)


def place(sequence, total_seconds):
    """Mixes (start time, samples, gain) events onto one track."""
    track = np.zeros(int(round(total_seconds * RATE)))
    for start, samples, gain in sequence:
        begin = int(round(start * RATE))
        end = min(begin + len(samples), len(track))
        track[begin:end] += gain * samples[: end - begin]
    return track


def finish(track, fade_seconds=0.02):
    """Ends the track smoothly and brings it to the loudness of the word recordings."""
    fade = min(len(track), int(fade_seconds * RATE))
    track[len(track) - fade:] *= np.linspace(1.0, 0.0, fade)
    return audio_files.normalise_loudness(track, RATE)


def correct_sound():
    return finish(place([(0.0, bell(note_frequency("E6"), 0.3, 0.08), 0.8),
                         (0.085, bell(note_frequency("B6"), 0.265, 0.09), 1.0)], 0.35))


def wrong_sound():
    t = timeline(0.35)
    glide = 196.0 * 2 ** (-5 * np.clip(t / 0.3, 0.0, 1.0) / 12)
    phase = 2 * np.pi * np.cumsum(glide) / RATE
    body = np.sin(phase) + 0.3 * np.sin(2 * phase) + 0.08 * np.sin(3 * phase)
    thud = np.sin(2 * np.pi * 90.0 * t) * attack_decay(t, 0.003, 0.04)
    return finish(body * sustained(t, 0.012, 0.2, 0.15) + 0.8 * thud)


def mastered_sound():
    notes = ["C6", "E6", "G6", "C7", "E7"]
    events = [(0.06 * index, bell(note_frequency(name), 0.6, 0.1), 0.9 - 0.08 * index)
              for index, name in enumerate(notes)]
    shimmer = (0.3, bell(note_frequency("G7"), 0.4, 0.07), 0.35)
    return finish(place(events + [shimmer], 0.75))


def finish1_sound():
    melody = [(0.0, "G4", 0.14), (0.15, "C5", 0.14), (0.3, "E5", 0.14), (0.45, "G5", 0.65)]
    events = [(start, brass(note_frequency(name), length), 1.0) for start, name, length in melody]
    chord = [(0.45, brass(note_frequency(name), 0.65), 0.45) for name in ("C5", "E5")]
    return finish(place(events + chord, 1.15))


def finish2_sound():
    melody = [(0.0, "C5", 0.11), (0.12, "E5", 0.11), (0.24, "G5", 0.11), (0.36, "C6", 0.2),
              (0.6, "G5", 0.11), (0.72, "C6", 0.68)]
    events = [(start, brass(note_frequency(name), length), 1.0) for start, name, length in melody]
    chord = [(0.72, brass(note_frequency(name), 0.68), 0.4) for name in ("E5", "G5")]
    sparkle = [(0.72 + 0.05 * index, bell(note_frequency(name), 0.6, 0.09), 0.35)
               for index, name in enumerate(["C7", "E7", "G7"])]
    return finish(place(events + chord + sparkle, 1.4))


def tick_sound():
    t = timeline(0.06)
    knock = partials(t, 850.0, [1.0, 0.5, 0.25], [1.0, 2.76, 5.4], [0.012, 0.006, 0.003])
    click = np.random.default_rng(7).standard_normal(len(t)) * attack_decay(t, 0.0005, 0.0015)
    return finish(knock * attack_decay(t, 0.0008, 0.05) + 0.25 * click, fade_seconds=0.01)


SOUNDS = {
    "correct": correct_sound,
    "wrong": wrong_sound,
    "mastered": mastered_sound,
    "finish1": finish1_sound,
    "finish2": finish2_sound,
    "tick": tick_sound,
}


def build_key():
    return audio_files.content_hash(
        audio_files.source_hash(__file__, audio_files.__file__),
        np.__version__, audio_files.tool_versions())


def is_up_to_date(folder, stamp, key):
    return all(stamp.get(name) == key and (folder / f"{name}.ogg").exists() for name in SOUNDS)


def build(resource_root):
    root = Path(resource_root)
    folder = root / "sounds"
    stamp_path = root / ".cache" / "audio" / STAMP_NAME
    key = build_key()
    if is_up_to_date(folder, audio_files.read_stamp(stamp_path), key):
        print("system sounds: up to date")
        return
    folder.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, synthesise in SOUNDS.items():
            wav = Path(scratch) / f"{name}.wav"
            audio_files.write_wav(wav, synthesise(), RATE)
            audio_files.encode_ogg(wav, folder / f"{name}.ogg", audio_files.serial_for(name))
    audio_files.write_stamp(stamp_path, {name: key for name in SOUNDS})
    print(f"system sounds: wrote {len(SOUNDS)} files")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build(sys.argv[1])
