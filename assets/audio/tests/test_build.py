"""Tests of the sound build itself on a small hand-made catalogue: repeatable
output, skipping of up-to-date files, rebuilding of changed ones, removal of
stale ones, length limits, choice of an installed better voice and failures.

Usage: /usr/bin/python3 assets/audio/tests/test_build.py"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

import numpy as np

AUDIO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(AUDIO))
sys.dont_write_bytecode = True

import audio_files  # noqa: E402
import word_recordings  # noqa: E402

HEADER = "id\ten\tfr\tde\ttr\tru\tit\tsp\tpo\tjp\tch\thi\tar\n"
ROWS = [
    "1\tbee\tl'abeille\tdie Biene\tarı\tпчела\tl'ape\tla abeja\tpszczoła\t蜂\t蜜蜂\tमधुमक्खी\tنحلة\n",
    "3\tcat\tle chat\tdie Katze\tkedi\tкошка\til gatto\tel gato\tkot\t猫\t猫\tबिल्ली\tقط\n",
    "97\thedgehog\tle hérisson\tder Igel\tkirpi\tёжик\t\tel erizo\t\t\t\t\t\n",
]
PRONUNCIATIONS = "id\tlang\ttext\n1\tjp\tはち\n3\tjp\tねこ\n1\tar\tنَحْلَة\n3\tar\tقِطّ\n"
FAKE_PICO = textwrap.dedent("""\
    #!/bin/sh
    # Stands in for pico2wave: pico2wave -l LANG -w OUT.wav TEXT
    echo "$2" >> "$FAKE_PICO_LOG"
    case "$FAKE_PICO_MODE" in
      fail) echo "voice data missing" >&2; exit 3 ;;
      silent) exec sox -n -r 16000 -c 1 -b 16 "$4" trim 0 0.5 ;;
    esac
    espeak-ng -w "$4.espeak.wav" "$5" && sox "$4.espeak.wav" -r 16000 "$4"
    """)


def duration(path):
    return float(subprocess.run(["sox", "--i", "-D", str(path)], capture_output=True,
                                text=True, check=True).stdout)


def sample_rate(path):
    return int(subprocess.run(["sox", "--i", "-r", str(path)], capture_output=True,
                              text=True, check=True).stdout)


def snapshot(root, pattern="*.ogg"):
    """(modification time, bytes) of every output file under the resource root."""
    return {path.relative_to(root): (path.stat().st_mtime_ns, path.read_bytes())
            for path in sorted(Path(root).rglob(pattern)) if path.is_file()}


class BuildCase(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.base = Path(self.scratch.name)
        self.root = self.base / "resources"
        self.env = dict(os.environ)

    def tearDown(self):
        self.scratch.cleanup()

    def write_inputs(self, rows=ROWS, pronunciations=PRONUNCIATIONS):
        (self.base / "catalogue.tsv").write_text(HEADER + "".join(rows), encoding="utf-8")
        (self.base / "pronunciation.tsv").write_text(pronunciations, encoding="utf-8")

    def build_words(self, root=None, expect_success=True, more_tables=()):
        result = subprocess.run(
            ["/usr/bin/python3", "-B", str(AUDIO / "word_recordings.py"), str(self.base / "catalogue.tsv"),
             str(self.base / "pronunciation.tsv"), str(root or self.root), *map(str, more_tables)],
            capture_output=True, text=True, env=self.env)
        if expect_success:
            self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def recording(self, language, word_id):
        return self.root / "words" / f"sounds{language}" / f"{word_id}.ogg"

    def install_fake_pico(self, mode="speak"):
        bin_dir = self.base / "bin"
        bin_dir.mkdir(exist_ok=True)
        pico = bin_dir / "pico2wave"
        pico.write_text(FAKE_PICO)
        pico.chmod(0o755)
        self.env.update(PATH=f"{bin_dir}:{os.environ['PATH']}", FAKE_PICO_MODE=mode,
                        FAKE_PICO_LOG=str(self.base / "pico.log"))


class SpokenTextTest(unittest.TestCase):
    def test_text_comes_from_the_pronunciation_table_or_the_name(self):
        rows = [{"id": "1", "jp": "蜂"}, {"id": "2", "jp": "  "}, {"id": "3", "jp": " 猫 "},
                {"id": "4"}]
        pronunciations = {("1", "jp"): "はち", ("2", "jp"): "なし", ("3", "ch"): "māo"}
        self.assertEqual(word_recordings.spoken_texts(rows, pronunciations, "jp"),
                         {"1": "はち", "3": "猫"})

    def test_pronunciation_rows_without_text_are_ignored(self):
        with tempfile.TemporaryDirectory() as scratch:
            path = Path(scratch) / "p.tsv"
            path.write_text("id\tlang\ttext\n1\tjp\tはち\n2\tar\t \n", encoding="utf-8")
            self.assertEqual(word_recordings.read_pronunciations(path, {"1", "2"}),
                             {("1", "jp"): "はち"})


class TableErrorTest(BuildCase):
    def test_malformed_tables_stop_the_build_with_a_message(self):
        cases = [
            ("catalogue without a language column", HEADER.replace("\tar", ""), PRONUNCIATIONS,
             "missing column(s) ar"),
            ("repeated id", HEADER + ROWS[0] + ROWS[0], PRONUNCIATIONS, "repeated id(s) 1"),
            ("pronunciation of an unknown word", HEADER + ROWS[0],
             "id\tlang\ttext\n9\tjp\tねこ\n", "no word '9'"),
            ("pronunciation in an unknown language", HEADER + ROWS[0],
             "id\tlang\ttext\n1\tja\tはち\n", "unknown language 'ja'"),
        ]
        for label, catalogue, pronunciations, message in cases:
            with self.subTest(label):
                (self.base / "catalogue.tsv").write_text(catalogue, encoding="utf-8")
                (self.base / "pronunciation.tsv").write_text(pronunciations, encoding="utf-8")
                result = self.build_words(expect_success=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


class FurtherTablesTest(BuildCase):
    def write_objects(self, rows):
        header = HEADER.replace("id\t", "id\tscene\t")
        (self.base / "objects.tsv").write_text(header + "".join(rows), encoding="utf-8")
        (self.base / "objects-pronunciation.tsv").write_text("id\tlang\ttext\n100101\tjp\tき\n",
                                                             encoding="utf-8")
        return [self.base / "objects.tsv", self.base / "objects-pronunciation.tsv"]

    def test_a_second_table_adds_its_recordings_and_keeps_the_first_ones(self):
        self.write_inputs()
        tables = self.write_objects(["100101\t1\ttree\tl'arbre\tder Baum\tağaç\tдерево\tl'albero\tel árbol"
                                     "\tdrzewo\t木\t树\tपेड़\tشجرة\n"])
        result = self.build_words(more_tables=tables)
        self.assertIn("en 4 (4 new, 0 removed)", result.stdout)
        self.assertTrue(self.recording("jp", 100101).exists())
        self.assertTrue(self.recording("fr", 3).exists())

    def test_an_id_used_by_two_tables_stops_the_build(self):
        self.write_inputs()
        tables = self.write_objects(["3\t1\ttree\tl'arbre\tder Baum\tağaç\tдерево\tl'albero\tel árbol"
                                     "\tdrzewo\t木\t树\tपेड़\tشجرة\n"])
        result = self.build_words(expect_success=False, more_tables=tables)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("id(s) 3 already used by another table", result.stderr)


class RepeatabilityTest(BuildCase):
    def test_second_build_changes_nothing_and_a_fresh_one_is_identical(self):
        self.write_inputs()
        self.build_words()
        first = snapshot(self.root)
        self.assertEqual(len(first), 30)
        everything = snapshot(self.root, "*")
        again = self.build_words()
        self.assertIn("en 3 (0 new, 0 removed)", again.stdout)
        self.assertEqual(snapshot(self.root, "*"), everything)
        other = self.base / "other"
        self.build_words(other)
        self.assertEqual({path: data for path, (_, data) in snapshot(other).items()},
                         {path: data for path, (_, data) in first.items()})

    def test_only_changed_words_are_rebuilt_and_dropped_names_removed(self):
        self.write_inputs()
        self.build_words()
        before = snapshot(self.root)
        changed_rows = [ROWS[0], ROWS[1].replace("\tkot\t", "\t\t"), ROWS[2]]
        self.write_inputs(changed_rows, PRONUNCIATIONS.replace("はち", "みつばち"))
        self.build_words()
        after = snapshot(self.root)
        self.assertFalse(self.recording("po", 3).exists())
        changed = {path for path in after if after[path] != before[path]}
        self.assertEqual(changed, {Path("words/soundsjp/1.ogg")})
        self.assertEqual(set(before) - set(after), {Path("words/soundspo/3.ogg")})

    def test_a_deleted_recording_is_made_again(self):
        self.write_inputs()
        self.build_words()
        before = self.recording("de", 97).read_bytes()
        self.recording("de", 97).unlink()
        self.build_words()
        self.assertEqual(self.recording("de", 97).read_bytes(), before)


class LengthTest(BuildCase):
    def test_very_long_and_very_short_texts_stay_within_limits(self):
        long_text = ("the extraordinarily magnificent and unbelievably colourful "
                     "hippopotamus of the great grey green greasy river")
        self.write_inputs([f"5\t{long_text}" + "\t" * 11 + "\n", "6\ta" + "\t" * 11 + "\n"], "id\tlang\ttext\n")
        self.build_words()
        for word_id in (5, 6):
            seconds = duration(self.recording("en", word_id))
            self.assertTrue(0.2 <= seconds <= 3.0, f"word {word_id} lasts {seconds} s")


class VoiceChoiceTest(BuildCase):
    def test_installed_pico_voice_is_preferred_and_rebuilds_its_languages(self):
        self.write_inputs()
        self.build_words()
        before = snapshot(self.root)
        self.install_fake_pico()
        self.build_words()
        after = snapshot(self.root)
        used = set((self.base / "pico.log").read_text().split())
        self.assertEqual(used, {"en-GB", "fr-FR", "de-DE", "it-IT", "es-ES"})
        rebuilt = {path.parent.name for path in after if after[path] != before[path]}
        self.assertEqual(rebuilt, {"soundsen", "soundsfr", "soundsde", "soundsit", "soundssp"})
        self.assertEqual(sample_rate(self.recording("en", 1)), 22050)

    def test_failed_synthesis_is_reported_and_retried_next_time(self):
        self.write_inputs()
        for mode, message in (("fail", "voice data missing"), ("silent", "silence")):
            with self.subTest(mode=mode):
                self.install_fake_pico(mode)
                result = self.build_words(expect_success=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("en/1 ('bee')", result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(self.recording("en", 1).exists())
                self.assertTrue(self.recording("ru", 1).exists())
        self.install_fake_pico("speak")
        self.build_words()
        self.assertTrue(self.recording("en", 1).exists())


class SystemSoundsTest(BuildCase):
    def test_system_sounds_are_made_once_and_then_kept(self):
        command = ["/usr/bin/python3", "-B", str(AUDIO / "system_sounds.py"), str(self.root)]
        subprocess.run(command, check=True, capture_output=True)
        first = snapshot(self.root)
        self.assertEqual({path.name for path in first},
                         {f"{name}.ogg" for name in
                          ("correct", "wrong", "mastered", "finish1", "finish2", "tick")})
        second = subprocess.run(command, check=True, capture_output=True, text=True)
        self.assertIn("up to date", second.stdout)
        self.assertEqual(snapshot(self.root), first)


class LoudnessTest(unittest.TestCase):
    def test_quiet_loud_and_spiky_sounds_all_reach_the_target_without_clipping(self):
        rate = 22050
        t = np.arange(int(0.5 * rate)) / rate
        tone = np.sin(2 * np.pi * 220 * t)
        spiky = 0.05 * tone
        spiky[::2000] = 0.9           # sharp peaks far above the body of the sound
        silence_around = np.concatenate([np.zeros(rate), 0.01 * tone, np.zeros(rate)])
        for name, sound in [("quiet", 0.01 * tone), ("loud", 0.99 * np.sign(tone)), ("spiky", spiky),
                            ("with silence", silence_around)]:
            shaped = audio_files.normalise_loudness(sound, rate)
            self.assertAlmostEqual(audio_files.loudness_db(shaped, rate), audio_files.TARGET_DB, delta=0.5, msg=name)
            self.assertLessEqual(np.abs(shaped).max(), audio_files.PEAK_CEILING + 1e-9, name)


if __name__ == "__main__":
    unittest.main()
