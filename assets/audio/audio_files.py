"""Shared helpers of the audio asset build: the common loudness of every sound,
WAV writing, repeatable OGG Vorbis encoding, atomic file replacement and the
stamp files that let a rebuild skip outputs that are already up to date."""

import hashlib
import os
import subprocess
import wave
import zlib
from pathlib import Path

import numpy as np

OGG_QUALITY = "4"
PEAK_CEILING = 10 ** (-1.5 / 20)

# Loudness: the RMS level of the sounding part of a file, in dB below full scale.
# The sounding part is every 10 ms frame at most GATE_DB below the loudest frame,
# so that the silence around a word or after a chime does not count. Every word
# recording and system sound is brought to TARGET_DB.
TARGET_DB = -18.0
GATE_DB = -42.0
FRAME_SECONDS = 0.01
LIMITER_SECONDS = 0.01


def run(command, stdin_bytes=None):
    """Runs a tool, returning its standard output; a failure raises with the tool's message."""
    result = subprocess.run(command, input=stdin_bytes, capture_output=True)
    if result.returncode != 0:
        message = result.stderr.decode("utf-8", "replace").strip()
        raise RuntimeError(f"{command[0]} failed ({result.returncode}): {message}")
    return result.stdout


def tool_versions():
    """The version lines of the tools whose output ends up in the files."""
    lines = [run(["oggenc", "--version"]), run(["sox", "--version"])]
    return b"".join(lines).decode("utf-8", "replace")


def content_hash(*parts):
    digest = hashlib.sha256()
    for part in parts:
        digest.update(part.encode("utf-8") if isinstance(part, str) else part)
        digest.update(b"\0")
    return digest.hexdigest()


def source_hash(*paths):
    """Hash of source files, so that a change of the build scripts rebuilds their outputs."""
    return content_hash(*(Path(path).read_bytes() for path in paths))


def serial_for(name):
    """A fixed Ogg stream serial per output, so the encoded bytes are repeatable."""
    return zlib.crc32(name.encode("utf-8")) & 0x7FFFFFFF


def frame_levels(samples, rate):
    """RMS of each FRAME_SECONDS frame (one frame for a shorter sound)."""
    frame = max(1, int(FRAME_SECONDS * rate))
    count = max(1, len(samples) // frame)
    frames = samples[: count * frame].reshape(count, frame) if len(samples) >= frame \
        else samples.reshape(1, -1)
    return np.sqrt(np.mean(frames ** 2, axis=1))


def loudness_db(samples, rate):
    """The RMS level of the frames louder than GATE_DB below the loudest, in dBFS."""
    levels = frame_levels(samples, rate)
    sounding = levels[levels > levels.max() * 10 ** (GATE_DB / 20)]
    return 20 * np.log10(np.sqrt(np.mean(sounding ** 2)))


def limit_peaks(samples, rate):
    """Turns the gain down smoothly around the peaks that pass PEAK_CEILING, so a
    sound with sharp peaks can reach the target level without clipping."""
    needed = np.minimum(1.0, PEAK_CEILING / np.maximum(np.abs(samples), 1e-12))
    if needed.min() >= 1.0:
        return samples
    width = max(1, int(LIMITER_SECONDS * rate))
    padded = np.pad(needed, width, constant_values=1.0)
    held = np.lib.stride_tricks.sliding_window_view(padded, 2 * width + 1).min(axis=1)
    kernel = np.ones(width) / width
    smooth = np.convolve(np.pad(held, (width, 0), constant_values=1.0), kernel, mode="valid")[: len(samples)]
    return samples * np.minimum(smooth, needed)


def normalise_loudness(samples, rate):
    """Brings a sound to TARGET_DB, limiting the few peaks that would pass the ceiling."""
    shaped = samples
    for _ in range(4):
        shaped = limit_peaks(shaped * 10 ** ((TARGET_DB - loudness_db(shaped, rate)) / 20), rate)
    return shaped


def to_pcm16(samples):
    clipped = np.clip(samples, -1.0, 1.0)
    return np.round(clipped * 32767.0).astype("<i2")


def write_wav(path, samples, rate):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(to_pcm16(samples).tobytes())


def encode_ogg(wav_path, ogg_path, serial):
    """Encodes a WAV file to OGG Vorbis and moves it into place only when complete."""
    ogg_path = Path(ogg_path)
    partial = ogg_path.with_name(ogg_path.name + ".part")
    run(["oggenc", "--quiet", "--quality", OGG_QUALITY, "--serial", str(serial),
         "--output", str(partial), str(wav_path)])
    os.replace(partial, ogg_path)


def read_stamp(path):
    """Reads a stamp file: one 'name<TAB>hash' line per output."""
    try:
        text = Path(path).read_text(encoding="utf-8")
    except FileNotFoundError:
        return {}
    entries = (line.split("\t") for line in text.splitlines() if "\t" in line)
    return {name: digest for name, digest in entries}


def write_stamp(path, entries):
    """Writes a stamp file, leaving it untouched when its content is unchanged."""
    path = Path(path)
    lines = "".join(f"{name}\t{digest}\n" for name, digest in sorted(entries.items()))
    if path.exists() and path.read_text(encoding="utf-8") == lines:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    partial = path.with_name(path.name + ".part")
    partial.write_text(lines, encoding="utf-8")
    os.replace(partial, path)
