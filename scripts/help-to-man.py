#!/usr/bin/python3
"""Writes the manual page of a command-line program from its own --help (and the --help of each of its
subcommands), so that the page says what the program says. Made for nerlo-calc's help: a description,
"Usage:" with its lines (the SYNOPSIS), "Arguments:", "Options:", "Commands:" and "Examples:" blocks,
and paragraphs; a paragraph that starts with "Exit status:" becomes the EXIT STATUS section.

Usage: help-to-man.py PROGRAM NAME-LINE VERSION OUTPUT [SEE-ALSO...]
"""
import pathlib
import re
import subprocess
import sys

HEADING = re.compile(r"^([A-Z][A-Za-z ]*):\s*$")
LIST_BLOCKS = ("Arguments", "Options", "Commands")
USAGE = "Usage: "


def run_help(program, *arguments):
    result = subprocess.run([program, *arguments, "--help"], capture_output=True, text=True, check=True)
    return result.stdout


def roff(text):
    """Text as roff prints it: backslashes, hyphens and leading control characters escaped."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def parse(help_text):
    """Splits a help text into blocks: ("text", [lines]), ("verbatim", [lines]), ("usage", [lines]),
    ("list", heading, [(term, description)]), ("examples", [(command, comment)])."""
    blocks = []
    lines = help_text.rstrip("\n").split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
            continue
        if line.startswith(USAGE):
            # One line per form of the command, the later ones aligned under the first.
            usage = [line[len(USAGE):].strip()]
            i += 1
            while i < len(lines) and lines[i].startswith(" " * len(USAGE)) and lines[i].strip():
                usage.append(lines[i].strip())
                i += 1
            blocks.append(("usage", usage))
            continue
        heading = HEADING.match(line)
        if heading:
            name = heading.group(1)
            i += 1
            items = []
            while i < len(lines) and lines[i].startswith("  "):
                items.append(lines[i])
                i += 1
            if name in LIST_BLOCKS:
                blocks.append(("list", name, list_items(items)))
            elif name == "Examples":
                blocks.append(("examples", [split_columns(item) for item in items]))
            else:
                blocks.append(("list", name, [(item.strip(), "") for item in items]))
            continue
        paragraph = []
        verbatim = line.startswith("  ")
        while i < len(lines) and lines[i].strip() and lines[i].startswith("  ") == verbatim:
            if not verbatim and (HEADING.match(lines[i]) or lines[i].startswith(USAGE)):
                break
            paragraph.append(lines[i].strip() if verbatim else lines[i])
            i += 1
        blocks.append(("verbatim" if verbatim else "text", paragraph))
    return blocks


def split_columns(line):
    """An item line: the term, then two or more blanks, then its description (either may be empty)."""
    parts = re.split(r"\s{2,}", line.strip(), maxsplit=1)
    return parts[0], parts[1] if len(parts) > 1 else ""


def list_items(lines):
    """Option list lines: a term with its description, continued on deeper-indented lines."""
    items = []
    for line in lines:
        indent = len(line) - len(line.lstrip())
        if indent > 8 and items:
            term, description = items[-1]
            items[-1] = (term, (description + " " + line.strip()).strip())
        else:
            items.append(split_columns(line))
    return items


def render_blocks(blocks, out, skip_help_option=False):
    """Appends the roff of the blocks; skip_help_option marks a subcommand's help."""
    for block in blocks:
        kind = block[0]
        if kind == "text":
            out.append(".PP")
            out.extend(roff(line) for line in block[1])
        elif kind == "verbatim":
            out.append(".PP\n.nf\n.RS")
            out.extend(roff(line) for line in block[1])
            out.append(".RE\n.fi")
        elif kind == "usage":
            out.append(".PP\n" + "\n.br\n".join(".B " + roff(line) for line in block[1]))
        elif kind == "list":
            _, name, items = block
            if name not in ("Options", "Arguments"):
                out.append('.SS "' + roff(name) + '"')
            for term, description in items:
                if skip_help_option and term.startswith("-h,"):
                    continue
                out.append(".TP\n.B " + roff(term))
                out.append(roff(description) if description else "")
        elif kind == "examples":
            if skip_help_option:  # a subcommand's examples, under its own heading
                out.append(".PP\nExamples:")
            render_examples(block[1], out)


def render_examples(examples, out):
    for command, comment in examples:
        out.append(".TP" if comment else ".PP")
        out.append(".B " + roff(command))
        if comment:
            out.append(roff(comment))


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    program, name_line, version, output = sys.argv[1:5]
    see_also = sys.argv[5:]
    command = pathlib.Path(program).name
    blocks = parse(run_help(program))

    exit_status = [b for b in blocks if b[0] == "text" and b[1][0].startswith("Exit status:")]
    examples = [b for b in blocks if b[0] == "examples"]
    synopsis = [b for b in blocks if b[0] == "verbatim"][:1] or [b for b in blocks if b[0] == "usage"]
    subcommands = [item[0] for b in blocks if b[0] == "list" and b[1] == "Commands" for item in b[2]]
    options = [b for b in blocks if b[0] == "list" and b[1] in ("Arguments", "Options")]
    description = [b for b in blocks
                   if b not in exit_status + examples + synopsis + options and b[0] != "usage"
                   and not (b[0] == "list" and b[1] == "Commands")]

    out = [f'.TH {command.upper()} 1 "" "{command} {version}" "User Commands"',
           ".SH NAME", roff(f"{command} - {name_line}"), ".SH SYNOPSIS"]
    if synopsis and synopsis[0][0] == "verbatim":
        for line in synopsis[0][1]:
            out.append(".br\n.B " + roff(line))
    else:
        render_blocks(synopsis, out)
    out.append(".SH DESCRIPTION")
    render_blocks(description, out)
    out.append(".SH OPTIONS")
    render_blocks(options, out)
    if subcommands:
        out.append(".SH COMMANDS")
        for subcommand in subcommands:
            sub_blocks = parse(run_help(program, subcommand))
            out.append('.SS "' + roff(f"{command} {subcommand}") + '"')
            render_blocks(sub_blocks, out, skip_help_option=True)
    if examples:
        out.append(".SH EXAMPLES")
        render_blocks(examples, out)
    if exit_status:
        out.append(".SH EXIT STATUS")
        first, *rest = exit_status[0][1]
        out.extend(roff(line) for line in [first[len("Exit status:"):].strip(), *rest])
    if see_also:
        out.append(".SH SEE ALSO")
        out.append(", ".join(f".BR {page.split('.')[0]} ({page.split('.')[1]})" for page in see_also)
                   .replace(", .BR", ",\n.BR"))
    pathlib.Path(output).write_text("\n".join(out) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
