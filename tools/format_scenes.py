#!/usr/bin/env python3
"""Formats scene files in the house style, or checks that they are formatted.

  format_scenes.py FILE...          rewrite each file in place
  format_scenes.py --check FILE...  list the files that are not formatted; status 1 if any

An object fits on one line when it can (at most 118 characters); otherwise its
own keys go on one line and each component, and each child, on a line of its own.
"""
import json
import sys

WIDTH = 118
INDENT = "  "


def compact(value):
    """One line: objects as { "k": v, ... }, lists as [a, b]."""
    if isinstance(value, dict):
        if not value:
            return "{}"
        return "{ " + ", ".join(json.dumps(k) + ": " + compact(v) for k, v in value.items()) + " }"
    if isinstance(value, list):
        return "[" + ", ".join(compact(v) for v in value) + "]"
    return json.dumps(value, ensure_ascii=False)


def fmt(value, pad):
    """The value as lines: the first continues the current line, the others start
    with `pad`. Dicts and lists too long for the line have their items wrapped."""
    one = compact(value)
    if len(pad) + len(one) <= WIDTH or not isinstance(value, (dict, list)) or not value:
        return [one]
    if isinstance(value, dict):
        items = [[json.dumps(k) + ": " + line if i == 0 else line for i, line in enumerate(fmt(v, pad + INDENT))]
                 for k, v in value.items()]
        open_, close = "{ ", " }"
    else:
        items = [fmt(v, pad + INDENT) for v in value]
        open_, close = "[", "]"
    lines = [open_]
    for item in items:
        fresh = lines[-1] in (open_, pad + INDENT)
        if len(item) == 1 and (fresh or len(lines[-1]) + 2 + len(item[0]) + 1 <= WIDTH):
            lines[-1] += ("" if fresh else ", ") + item[0]
            continue
        if not fresh:
            lines[-1] += ","
            lines.append(pad + INDENT)
        lines[-1] += item[0]
        lines.extend(item[1:])
    lines[-1] += close
    return lines


def member(key, value, pad):
    return [json.dumps(key) + ": " + line if i == 0 else line for i, line in enumerate(fmt(value, pad + INDENT))]


def obj(o, depth):
    pad = INDENT * depth
    line = pad + compact(o)
    if len(line) <= WIDTH:
        return line
    lines = [pad + "{ "]
    for k in [k for k in o if k != "children"]:
        piece = member(k, o[k], pad + INDENT)
        fresh = lines[-1] in (pad + "{ ", pad + INDENT)
        if len(piece) == 1 and (fresh or len(lines[-1]) + 2 + len(piece[0]) + 1 <= WIDTH):
            lines[-1] += ("" if fresh else ", ") + piece[0]
            continue
        if not fresh:
            lines[-1] += ","
            lines.append(pad + INDENT)
        lines[-1] += piece[0]
        lines.extend(piece[1:])
    if "children" in o and o["children"]:
        lines[-1] += ","
        lines.append(pad + INDENT + '"children": [')
        lines.append(",\n".join(obj(c, depth + 2) for c in o["children"]))
        lines.append(pad + INDENT + "] }")
    elif "children" in o:
        lines[-1] += ', "children": [] }'
    else:
        lines[-1] += " }"
    return "\n".join(lines)


def object_list(name, items):
    if not items:
        return '  "%s": []' % name
    return '  "%s": [\n' % name + ",\n".join(obj(o, 2) for o in items) + "\n  ]"


def scene(doc):
    if "scene" not in doc:  # a part: one object
        return obj(doc, 0) + "\n"
    out = ['  "scene": ' + json.dumps(doc["scene"])]
    for k, v in doc.items():
        if k == "scene":
            continue
        if k in ("objects", "templates"):
            out.append(object_list(k, v))
        else:
            out.append("\n".join(["  " + line if i == 0 else line for i, line in enumerate(member(k, v, "  "))]))
    return "{\n" + ",\n".join(out) + "\n}\n"


def main(args):
    check = args and args[0] == "--check"
    files = args[1:] if check else args
    bad = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        doc = json.loads(text)
        formatted = scene(doc)
        assert json.loads(formatted) == doc, path + ": formatting changed the content"
        if formatted != text:
            if check:
                bad.append(path)
            else:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(formatted)
    for path in bad:
        print(path + ": not formatted (run tools/format_scenes.py on it)")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
