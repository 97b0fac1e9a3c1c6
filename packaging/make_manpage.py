#!/usr/bin/python3
"""Writes the manual page motmot(6) from the README: its description from the
first paragraph about the game, its options and commands from the command-line
section, the exit status from the paragraph after it and the files from the
first paragraph about stored progress. The README stays the one text to keep.

Usage: /usr/bin/python3 packaging/make_manpage.py README.md CHANGELOG OUT
"""
import re
import sys

from make_metainfo import releases

DESCRIPTION_COLUMN = 31  # where the README's block starts the descriptions


def sections(readme):
    """Each "## " heading's text, by heading."""
    found, heading = {}, None
    for line in open(readme, encoding="utf-8"):
        if line.startswith("## "):
            heading = line[3:].strip()
            found[heading] = ""
        elif heading:
            found[heading] += line
    return found


def section(found, heading):
    if heading not in found:
        sys.exit(f"make_manpage.py: the README has no section \"## {heading}\"")
    return found[heading]


def paragraphs(text):
    return [p.strip() for p in re.split(r"\n\s*\n", text) if p.strip()]


def roff_text(markdown):
    """Markdown prose as roff: code and bold in bold, emphasis in italics."""
    text = markdown.replace("\\", "\\e")
    text = re.sub(r"`([^`]+)`", r"\\fB\1\\fR", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\\fB\1\\fR", text)
    text = re.sub(r"(?<![\w*])\*([^*]+)\*(?!\w)", r"\\fI\1\\fR", text)
    text = text.replace("-", "\\-")
    # A line starting with a dot or an apostrophe would be read as a request.
    return "\n".join(("\\&" + l if l[:1] in ".'" else l) for l in text.split("\n"))


def usage_entries(block):
    """(term, description, is_command) of each entry of the command-line block."""
    entries = []
    for line in block.split("\n"):
        if not line.strip():
            continue
        if line.startswith(" " * DESCRIPTION_COLUMN) and entries:
            term, description, command = entries[-1]
            entries[-1] = (term, (description + " " + line.strip()).strip(), command)
        elif line.startswith("  -"):
            term, _, description = line.strip().partition("  ")
            entries.append((term.strip(), description.strip(), False))
        elif line.startswith("motmot "):
            entries.append((line.strip(), "", True))
        else:
            sys.exit(f"make_manpage.py: cannot read this line of the command-line section: {line!r}")
    return entries


def fenced_block(text):
    match = re.search(r"```\n(.*?)```", text, re.S)
    if not match:
        sys.exit("make_manpage.py: the README's command-line section has no fenced block")
    return match.group(1), text[match.end():]


def tagged(term, description):
    return f".TP\n.B {roff_text(term)}\n{roff_text(description)}\n"


def manpage(readme, version, date):
    found = sections(readme)
    block, after = fenced_block(section(found, "Command line"))
    entries = usage_entries(block)
    options = [e for e in entries if not e[2]]
    # Commands that share one description (export and import) are listed together.
    commands, waiting = [], []
    for term, description, command in entries:
        if not command:
            waiting = []  # the options were the description of the command before them
            continue
        waiting.append(term)
        if description:
            commands.append((waiting, description))
            waiting = []
    game = paragraphs(section(found, "The game"))[0]
    files = paragraphs(section(found, "Where progress is stored"))[0]
    out = [f'.TH MOTMOT 6 "{date}" "motmot {version}" "Games"\n',
           ".SH NAME\nmotmot \\- learn French words with flash cards, word games and picture scenes\n",
           ".SH SYNOPSIS\n" + "".join(f".B {roff_text(t)}\n.br\n" for t, _, c in entries if c),
           ".SH DESCRIPTION\n" + roff_text(game) + "\n",
           ".SH OPTIONS\n" + "".join(tagged(t, d) for t, d, _ in options),
           ".SH COMMANDS\n" + "".join(".TP\n" + "".join(f".B {roff_text(t)}\n" if i == 0 else f".TQ\n.B {roff_text(t)}\n"
                                                       for i, t in enumerate(terms)) + roff_text(d) + "\n"
                                      for terms, d in commands)]
    if paragraphs(after):
        out.append(".SH EXIT STATUS\n" + roff_text(paragraphs(after)[0]) + "\n")
    out.append(".SH FILES\n" + roff_text(files) + "\n")
    out.append(".SH SEE ALSO\nThe whole README, with the script driver's commands: "
               "\\fI/usr/share/doc/motmot/README.md.gz\\fR\n")
    return "".join(out)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    readme, changelog, out = sys.argv[1:]
    version, date, _ = releases(changelog)[0]
    with open(out, "w", encoding="utf-8") as f:
        f.write(manpage(readme, version, date))


if __name__ == "__main__":
    main()
