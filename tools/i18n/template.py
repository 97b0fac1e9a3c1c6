#!/usr/bin/python3
"""The catalogue template of the interface texts, po/motmot.pot, and the catalogues
made from it.

  template.py write           make po/motmot.pot from the scene files and the code
  template.py merge           write the template, then bring every po/<lang>.po up to date
                              with it (msgmerge: new texts untranslated, changed ones fuzzy)
  template.py check           fail when po/motmot.pot lacks a text of the scenes or the code (or
                              keeps one they no longer use), or a catalogue lacks a translation
                              of a text or keeps one no longer used

The code's texts are found by xgettext (Debian's gettext) through the keywords of
engine/Messages.h; the scene files' texts by reading their labels: every label's
"text" with a letter in it, but for those marked "translate": false (French words,
codes, names). The engine's example scene (gallery.json) is not part of the game.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEMPLATE = os.path.join(ROOT, "po", "motmot.pot")
CODE_DIRS = ["engine", "core", "widgets", "shell", "learn", "games", "app", "platform"]
SKIPPED_SCENES = {"gallery.json"}
KEYWORDS = ["Tr", "TrC:1c,2", "TrN:1,2", "N_", "NC_:1c,2", "TrIn:2"]
LETTER = re.compile(r"[^\W\d_]")


def scene_files():
    files = sorted(glob.glob(os.path.join(ROOT, "scenes", "*.json"))) + sorted(
        glob.glob(os.path.join(ROOT, "scenes", "parts", "*.json")))
    return [f for f in files if os.path.basename(f) not in SKIPPED_SCENES]


def scene_texts():
    """(text, reference) of every label to translate, in file order."""
    found = []

    def walk(node, path, ref):
        if isinstance(node, list):
            for item in node:
                walk(item, path, ref)
            return
        if not isinstance(node, dict):
            return
        name = node.get("name")
        here = f"{path}/{name}" if path and name else (name or path)
        label = node.get("text")
        if isinstance(label, dict) and isinstance(label.get("text"), str):
            text = label["text"]
            if label.get("translate", True) and LETTER.search(text):
                found.append((text, f"{ref}:{here}"))
        for key in ("objects", "templates", "children"):
            if key in node:
                walk(node[key], here if key == "children" else "", ref)

    for file in scene_files():
        with open(file, encoding="utf-8") as f:
            walk(json.load(f), "", os.path.relpath(file, ROOT))
    return found


def po_quote(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = escaped.split("\n")
    if len(lines) == 1:
        return f'"{escaped}"'
    parts = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return '""\n' + "\n".join(f'"{p}"' for p in parts)


def code_files():
    files = []
    for d in CODE_DIRS:
        for ext in ("cpp", "h"):
            files += glob.glob(os.path.join(ROOT, d, "**", f"*.{ext}"), recursive=True)
    return sorted(os.path.relpath(f, ROOT) for f in files)


def make_template(out):
    with tempfile.TemporaryDirectory() as tmp:
        scenes_pot = os.path.join(tmp, "scenes.pot")
        code_pot = os.path.join(tmp, "code.pot")
        with open(scenes_pot, "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n')
            refs = {}
            for text, ref in scene_texts():
                refs.setdefault(text, []).append(ref)
            for text, places in refs.items():
                f.write("\n" + "".join(f"#: {ref}\n" for ref in places) + f"msgid {po_quote(text)}\nmsgstr \"\"\n")
        subprocess.run(["xgettext", "--language=C++", "--from-code=UTF-8", "--add-comments=TRANSLATORS:",
                        "--sort-by-file", "--no-wrap", "--add-location=file", "--package-name=motmot", "-o", code_pot, "-D", ROOT]
                       + [f"--keyword={k}" for k in KEYWORDS] + code_files(), check=True)
        # A header of our own, with no creation date, so that the template changes only with its texts.
        merged = subprocess.run(["msgcat", "--use-first", "--no-wrap", "--sort-by-file", scenes_pot, code_pot],
                                check=True, capture_output=True, text=True).stdout
    body = merged[merged.index("\n\n") + 2:] if merged.startswith('msgid ""') else merged
    header = ('# Interface texts of Motmot: the template of po/<language>.po, made by tools/i18n/template.py.\n'
              'msgid ""\nmsgstr ""\n"Project-Id-Version: motmot\\n"\n"MIME-Version: 1.0\\n"\n'
              '"Content-Type: text/plain; charset=UTF-8\\n"\n"Content-Transfer-Encoding: 8bit\\n"\n'
              '"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\n\n')
    with open(out, "w", encoding="utf-8") as f:
        f.write(header + body)


def read_po(file):
    """{(context, msgid): [forms]} of the entries that are not obsolete, and the fuzzy ones' keys."""
    entries, fuzzy = {}, set()
    current, field, flags = {}, None, ""

    def finish():
        nonlocal current, flags
        if "msgid" in current:
            key = (current.get("msgctxt"), current["msgid"])
            forms = [v for k, v in sorted(current.items()) if k.startswith("msgstr")]
            entries[key] = forms
            if "fuzzy" in flags:
                fuzzy.add(key)
        current, flags = {}, ""

    with open(file, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("#~") or not line:
                continue
            if line.startswith("#,"):
                if "msgstr" in "".join(current):
                    finish()
                flags += line
                continue
            if line.startswith("#"):
                continue
            if line.startswith('"'):
                current[field] += json.loads(line)
                continue
            keyword, _, rest = line.partition(" ")
            if keyword in ("msgctxt", "msgid") and any(k.startswith("msgstr") for k in current):
                finish()
            field = keyword
            current[field] = json.loads(rest)
    finish()
    entries.pop((None, ""), None)
    return entries, fuzzy


def catalogues():
    return sorted(f for f in glob.glob(os.path.join(ROOT, "po", "*.po")))


def check():
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        fresh = os.path.join(tmp, "motmot.pot")
        make_template(fresh)
        made, _ = read_po(fresh)
        kept, _ = read_po(TEMPLATE)
        for key in made.keys() - kept.keys():
            faults.append(f"po/motmot.pot lacks the new text {json.dumps(key[1], ensure_ascii=False)}: "
                          "run tools/i18n/template.py merge and translate it")
        for key in kept.keys() - made.keys():
            faults.append(f"po/motmot.pot keeps {json.dumps(key[1], ensure_ascii=False)}, which no scene or code uses: "
                          "run tools/i18n/template.py merge")
    wanted, _ = read_po(TEMPLATE)
    for file in catalogues():
        name = os.path.relpath(file, ROOT)
        entries, fuzzy = read_po(file)
        for key in wanted:
            if key not in entries or not all(entries[key]):
                faults.append(f"{name}: no translation of {json.dumps(key[1], ensure_ascii=False)}"
                              + (f" (context {key[0]})" if key[0] else ""))
            elif key in fuzzy:
                faults.append(f"{name}: the translation of {json.dumps(key[1], ensure_ascii=False)} is marked fuzzy")
        for key in entries:
            if key not in wanted:
                faults.append(f"{name}: {json.dumps(key[1], ensure_ascii=False)} is no longer used")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} catalogue faults")
        return 1
    print(f"{len(wanted)} texts, translated in {len(catalogues())} catalogues")
    return 0


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "write":
        make_template(TEMPLATE)
        return 0
    if command == "merge":
        make_template(TEMPLATE)
        for file in catalogues():
            subprocess.run(["msgmerge", "--quiet", "--update", "--backup=none", "--no-wrap", "--sort-by-file", file,
                            TEMPLATE], check=True)
        return 0
    if command == "check":
        return check()
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
