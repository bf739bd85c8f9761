#!/usr/bin/env python3
"""Builds documents of quintor-cli from its own --help text, so they never fall behind it.

  cli-help-docs.py completion PROGRAM OUT
      a bash completion script: commands, sub-commands, options and their values
  cli-help-docs.py man PROGRAM INCLUDE VERSION OUT
      a man page, for machines without help2man; INCLUDE holds extra sections in help2man's
      include format ("[SECTION]" followed by roff text)

The help layout read here: "Usage: ..." first, then sections whose heading ends in ":", each
with entries indented by two spaces ("  TERM   text" or "  TERM" with its text below, indented
further).
"""

import re
import subprocess
import sys

WORD = re.compile(r"^[a-z][a-z0-9-]*$")
OPTION = re.compile(r"--[a-z][a-z0-9-]*")


def read_help(program):
    result = subprocess.run([program, "--help"], capture_output=True, text=True, check=False)
    if result.returncode != 0 or not result.stdout.startswith("Usage:"):
        sys.exit(f"cli-help-docs: '{program} --help' failed (status {result.returncode})")
    return result.stdout


def parse_help(text):
    """Returns (usage, [(heading, [(term, [description lines])])])."""
    lines = text.splitlines()
    usage = lines[0][len("Usage:"):].strip()
    sections = []
    for line in lines[1:]:
        if not line.strip():
            continue
        if not line.startswith(" ") and line.rstrip().endswith(":"):
            sections.append((line.rstrip()[:-1], []))
            continue
        if not sections:
            continue
        entries = sections[-1][1]
        if line.startswith("  ") and not line.startswith("   "):
            term, _, text = line.strip().partition("  ")
            entries.append((term, [text.strip()] if text.strip() else []))
        elif entries:
            entries[-1][1].append(line.strip())
    return usage, sections


def synopsis_tokens(term):
    return term.split()


def option_values(term):
    """Options of one synopsis with the kind of value each takes: flag, file, dir, text or
    "one-of WORD..."."""
    found = {}
    tokens = synopsis_tokens(term)
    for i, token in enumerate(tokens):
        for match in OPTION.finditer(token):
            rest = token[match.end():]
            if rest and rest[0] in "]|)":
                found[match.group()] = "flag"
            elif i + 1 >= len(tokens) or tokens[i + 1].startswith(("--", "[", "(", "|")):
                found[match.group()] = "flag"
            else:
                found[match.group()] = value_kind(tokens[i + 1])
    return found


def value_kind(placeholder):
    choices = placeholder.rstrip("])").split("|")
    if len(choices) > 1 and all(WORD.match(choice) for choice in choices):
        return "one-of " + " ".join(choices)
    if re.search(r"\bDIR\b", placeholder):
        return "dir"
    if re.search(r"\b(FILE|FOLDER)\b", placeholder):
        return "file"
    return "text"


def positional_words(term, skip):
    """Literal lower-case words and whether a file is asked for, outside option values."""
    values = option_values(term)
    tokens = synopsis_tokens(term)[skip:]
    words, wants_file = [], False
    i = 0
    while i < len(tokens):
        token = tokens[i]
        option = OPTION.search(token)
        if option:
            i += 1 if values.get(option.group()) == "flag" else 2
            continue
        for piece in re.split(r"[\[\]()|]", token):
            if WORD.match(piece):
                words.append(piece)
            elif re.search(r"\b(FILE|FOLDER)\b", piece):
                wants_file = True
        i += 1
    return words, wants_file


class Command:
    def __init__(self):
        self.subs = []  # in help order
        self.options = {}  # key ("" or a sub-command) -> {option: kind}
        self.words = {}  # key -> literal words offered as positional arguments
        self.files = set()  # keys whose positional arguments include files


def collect_commands(sections):
    commands = {}
    global_options = {}
    for heading, entries in sections:
        for term, _ in entries:
            tokens = synopsis_tokens(term)
            if heading.lower().startswith("global"):
                global_options.update(option_values(term))
                continue
            if not tokens or not WORD.match(tokens[0]):
                continue
            command = commands.setdefault(tokens[0], Command())
            key, skip = "", 1
            if len(tokens) > 1 and all(WORD.match(s) for s in tokens[1].split("|")):
                for sub in tokens[1].split("|"):
                    if sub not in command.subs:
                        command.subs.append(sub)
                # "status|clear" share one synopsis; the first names the table entry.
                key, skip = tokens[1], 2
            command.options.setdefault(key, {}).update(option_values(term))
            words, wants_file = positional_words(term, skip)
            known = command.words.setdefault(key, [])
            known.extend(w for w in words if w not in known)
            if wants_file:
                command.files.add(key)
    return global_options, commands


def bash_case(entries, indent="        "):
    lines = [f'{indent}"{pattern}") {value} ;;' for pattern, value in entries]
    return "\n".join(lines)


def completion_script(text):
    _, sections = parse_help(text)
    global_options, commands = collect_commands(sections)

    sub_entries, option_entries, kind_entries, word_entries, file_keys = [], [], [], [], []
    for name, command in commands.items():
        if command.subs:
            sub_entries.append((name, f'echo "{" ".join(command.subs)}"'))
        for key, options in command.options.items():
            keys = key.split("|") if key else [""]
            for k in keys:
                full = f"{name} {k}".strip()
                if options:
                    option_entries.append((full, f'echo "{" ".join(options)}"'))
                for option, kind in options.items():
                    kind_entries.append((f"{full} {option}", f'echo "{kind}"'))
                words = command.words.get(key, [])
                if words:
                    word_entries.append((full, f'echo "{" ".join(words)}"'))
                if key in command.files:
                    file_keys.append(full)
    for option, kind in global_options.items():
        kind_entries.append((f" {option}", f'echo "{kind}"'))

    file_case = "|".join(f'"{k}"' for k in file_keys) or '"-"'
    return f"""# bash completion for quintor-cli; generated from its --help, do not edit.

_quintor_cli_subcommands() {{
    case "$1" in
{bash_case(sub_entries)}
    esac
}}

_quintor_cli_options() {{
    case "$1" in
{bash_case(option_entries)}
    esac
}}

# The kind of value an option takes: flag, file, dir, text or "one-of WORD...". $1 is
# "COMMAND [SUB] OPTION", or " OPTION" for the global options.
_quintor_cli_option_kind() {{
    case "$1" in
{bash_case(kind_entries)}
        *) echo flag ;;
    esac
}}

_quintor_cli_words() {{
    case "$1" in
{bash_case(word_entries)}
    esac
}}

_quintor_cli_takes_files() {{
    case "$1" in
        {file_case}) return 0 ;;
    esac
    return 1
}}

# One candidate per line, so that file names with blanks stay whole.
_quintor_cli_reply() {{
    mapfile -t COMPREPLY < <(compgen "$@")
}}

_quintor_cli() {{
    local cur="${{COMP_WORDS[COMP_CWORD]}}" prev="" i=1 command key kind
    COMPREPLY=()
    (( COMP_CWORD > 0 )) && prev="${{COMP_WORDS[COMP_CWORD - 1]}}"

    # Global options come before the command.
    while (( i < COMP_CWORD )) && [[ "${{COMP_WORDS[i]}}" == --* ]]; do
        kind=$(_quintor_cli_option_kind " ${{COMP_WORDS[i]}}")
        [[ $kind == flag ]] && i=$((i + 1)) || i=$((i + 2))
    done
    if (( i >= COMP_CWORD )); then
        kind=$(_quintor_cli_option_kind " $prev")
        if (( COMP_CWORD > 1 )) && [[ $prev == --* && $kind != flag ]]; then
            [[ $kind == dir ]] && {{ compopt -o filenames 2>/dev/null; _quintor_cli_reply -d -- "$cur"; }}
            return 0
        fi
        if [[ $cur == -* ]]; then
            _quintor_cli_reply -W "{' '.join(global_options)} --help" -- "$cur"
        else
            _quintor_cli_reply -W "{' '.join(commands)} help" -- "$cur"
        fi
        return 0
    fi

    command="${{COMP_WORDS[i]}}"
    key="$command"
    i=$((i + 1))
    local subs
    subs=$(_quintor_cli_subcommands "$command")
    if [[ -n $subs ]]; then
        if (( i == COMP_CWORD )); then
            _quintor_cli_reply -W "$subs" -- "$cur"
            return 0
        fi
        key="$command ${{COMP_WORDS[i]}}"
    fi

    if [[ $prev == --* ]]; then
        kind=$(_quintor_cli_option_kind "$key $prev")
        case $kind in
            file) compopt -o filenames 2>/dev/null; _quintor_cli_reply -f -- "$cur"; return 0 ;;
            dir) compopt -o filenames 2>/dev/null; _quintor_cli_reply -d -- "$cur"; return 0 ;;
            "one-of "*) _quintor_cli_reply -W "${{kind#one-of }}" -- "$cur"; return 0 ;;
            text) return 0 ;;
        esac
    fi
    if [[ $cur == -* ]]; then
        _quintor_cli_reply -W "$(_quintor_cli_options "$key")" -- "$cur"
        return 0
    fi
    _quintor_cli_reply -W "$(_quintor_cli_words "$key")" -- "$cur"
    if _quintor_cli_takes_files "$key"; then
        compopt -o filenames 2>/dev/null
        local files
        mapfile -t files < <(compgen -f -- "$cur")
        COMPREPLY+=("${{files[@]}}")
    fi
    return 0
}}

complete -F _quintor_cli quintor-cli
"""


def roff_escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def read_include(path):
    sections, current = [], None
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            match = re.match(r"^\[([<>=]?)([^\]]+)\]\s*$", line)
            if match:
                current = [match.group(2).strip().upper(), []]
                sections.append(current)
            elif current is not None:
                current[1].append(line.rstrip("\n"))
    return [(name, "\n".join(body).strip("\n")) for name, body in sections]


def man_page(text, include_path, version):
    usage, sections = parse_help(text)
    extra = read_include(include_path)
    extra_by_name = dict(extra)
    program, _, arguments = usage.partition(" ")
    out = [
        f'.TH "{program.upper()}" "1" "" "{program} {version}" "User Commands"',
        ".SH NAME",
        extra_by_name.get("NAME", f"{program} \\- command line"),
        ".SH SYNOPSIS",
        f".B {program}",
        roff_escape(arguments),
        ".SH DESCRIPTION",
    ]
    if "DESCRIPTION" in extra_by_name:
        out.append(extra_by_name["DESCRIPTION"])
    for heading, entries in sections:
        out.append(f'.SS "{roff_escape(heading)}"')
        for term, description in entries:
            out += [".TP", f".B {roff_escape(term)}"]
            out += [roff_escape(line) for line in description]
    for name, body in extra:
        if name not in ("NAME", "DESCRIPTION"):
            out += [f".SH {name}", body]
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) == 4 and argv[1] == "completion":
        document = completion_script(read_help(argv[2]))
        out = argv[3]
    elif len(argv) == 6 and argv[1] == "man":
        document = man_page(read_help(argv[2]), argv[3], argv[4])
        out = argv[5]
    else:
        sys.exit(__doc__)
    with open(out, "w", encoding="utf-8") as handle:
        handle.write(document)


if __name__ == "__main__":
    main(sys.argv)
