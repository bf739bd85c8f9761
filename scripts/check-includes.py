#!/usr/bin/python3
"""Checks that the source folders include one way only.

Every `#include "..."` under the source root is resolved to the folder (layer) it names.
A file may include from its own layer and from layers to its left; an include from a layer
to its right is a violation. Layers, left (lowest) to right:

    platform <- net <- whois <- data <- {lookup, names} <- ui <- app

lookup and names stand side by side and include neither each other: both work on the lists
of data/ (the Domain Finder list's storage lives there), and the folder graph stays acyclic.

Usage: check-includes.py [SOURCE_ROOT]   (default: the project's src/ folder)
       check-includes.py --self-test     (checks this checker on a small made-up tree)
Exit status: 0 when every include runs leftwards, 1 on violations, 2 on a setup error.
"""

import os
import re
import sys

LAYERS = [
    ("platform",),
    ("net",),
    ("whois",),
    ("data",),
    ("lookup", "names"),
    ("ui",),
    ("app",),
]

# Includes allowed between layers of the same rank, as (from, to).
PEER_EDGES = set()

RANK = {name: rank for rank, group in enumerate(LAYERS) for name in group}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(rel_path):
    """The first folder of a path relative to the source root, or None for a file at the root."""
    parts = rel_path.replace(os.sep, "/").split("/")
    return parts[0] if len(parts) > 1 else None


def may_include(src, dst):
    if src == dst:
        return True
    if RANK[dst] < RANK[src]:
        return True
    return RANK[dst] == RANK[src] and (src, dst) in PEER_EDGES


def resolve(root, rel_file, target):
    """The path of an include target relative to root, or None when it is not a project file
    (a generated file such as moc output, or a system header in quotes)."""
    # Project includes name the folder from the source root; a bare name is beside the file.
    candidates = [target, os.path.join(os.path.dirname(rel_file), target)]
    for cand in candidates:
        norm = os.path.normpath(cand)
        if not norm.startswith("..") and os.path.isfile(os.path.join(root, norm)):
            return norm
    return None


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(dirpath, name), root)


def check(root):
    """Returns (violations, setup_errors) as lists of printable lines."""
    violations = []
    errors = []
    unknown = set()
    for rel in source_files(root):
        src_layer = layer_of(rel)
        if src_layer is None:
            errors.append(f"{rel}: file outside every layer folder")
            continue
        if src_layer not in RANK:
            unknown.add(src_layer)
            continue
        shown = os.path.join(root, rel).replace(os.sep, "/")
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            in_comment = False
            for number, line in enumerate(f, 1):
                if in_comment:
                    if "*/" not in line:
                        continue
                    line = line.split("*/", 1)[1]
                    in_comment = False
                if line.lstrip().startswith("/*") and "*/" not in line:
                    in_comment = True
                    continue
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                target = m.group(1)
                resolved = resolve(root, rel, target)
                if resolved is None:
                    continue
                dst_layer = layer_of(resolved)
                if dst_layer not in RANK:
                    unknown.add(dst_layer)
                    continue
                if not may_include(src_layer, dst_layer):
                    violations.append(
                        f'{shown}:{number}: includes "{target}": layer {src_layer} may not include layer {dst_layer}')
    for name in sorted(unknown):
        errors.append(f"folder {name}/ has no layer: add it to LAYERS in scripts/check-includes.py")
    return violations, errors


SELF_TEST_TREE = {
    "platform/a.h": '#include <QString>\n#include "platform/b.h"\n',
    "platform/b.h": "",
    "net/n.h": '#include "platform/a.h"\n',
    "data/d.h": '#include "whois/w.h"\n// #include "ui/u.h"\n/*\n#include "ui/u.h"\n*/\n#include "ui/u.h"\n',
    "whois/w.h": '#include "data/d.h"\n#include "w2.h"\n#include "w.moc"\n',
    "whois/w2.h": "",
    "lookup/l.h": '#include "names/i.h"\n',
    "names/i.h": '#include "lookup/l.h"\n',
    "ui/u.h": '#include "names/i.h"\n#include "lookup/l.h"\n',
    "app/cli/c.cpp": '#include "app/cli/c.h"\n#include "ui/u.h"\n',
    "app/cli/c.h": "",
}

SELF_TEST_EXPECTED = [
    'data/d.h:6: includes "ui/u.h": layer data may not include layer ui',
    'lookup/l.h:1: includes "names/i.h": layer lookup may not include layer names',
    'names/i.h:1: includes "lookup/l.h": layer names may not include layer lookup',
    'whois/w.h:1: includes "data/d.h": layer whois may not include layer data',
]


def self_test():
    import tempfile

    with tempfile.TemporaryDirectory() as tmp:
        for rel, text in SELF_TEST_TREE.items():
            path = os.path.join(tmp, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        violations, errors = check(tmp)
        got = sorted(v[len(tmp) + 1:] for v in violations)
        failed = False
        if got != SELF_TEST_EXPECTED or errors:
            print("check-includes self-test: expected", *SELF_TEST_EXPECTED, sep="\n  ")
            print("got", *got, *errors, sep="\n  ")
            failed = True
        os.makedirs(os.path.join(tmp, "extra"))
        with open(os.path.join(tmp, "extra", "x.h"), "w", encoding="utf-8") as f:
            f.write('#include "platform/a.h"\n')
        _, errors = check(tmp)
        if not any("extra/" in e for e in errors):
            print("check-includes self-test: a folder without a layer went unnoticed")
            failed = True
    if not failed:
        print("check-includes self-test: ok")
    return 1 if failed else 0


def main(argv):
    if len(argv) > 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) == 2:
        root = argv[1]
    else:
        root = os.path.relpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    if not os.path.isdir(root):
        print(f"check-includes: no such folder: {root}", file=sys.stderr)
        return 2
    violations, errors = check(root)
    for line in errors:
        print(f"check-includes: {line}")
    for line in violations:
        print(line)
    order = " <- ".join("{" + ", ".join(g) + "}" if len(g) > 1 else g[0] for g in LAYERS)
    if violations or errors:
        print(f"check-includes: {len(violations)} include(s) against the layer order {order}")
        if PEER_EDGES:
            print("check-includes: allowed between peers: " + ", ".join(f"{a} -> {b}" for a, b in sorted(PEER_EDGES)))
        return 2 if errors and not violations else 1
    print(f"check-includes: every include follows {order}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
