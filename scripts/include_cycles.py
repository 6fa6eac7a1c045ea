#!/usr/bin/env python3
"""Checks that every quoted include of the system's code is named from the repository's root.

Every quoted include must name its file from the repository's root ("engine/screen.h"): the
libraries' include views (cmake/include_views.cmake) rely on it, so this check fails on a quoted
include that climbs out with "../" or names a file beside the includer. (The rings of the code
are measured from the built libraries' symbols, by scripts/link_ring.py under CTest.)

Usage: include_cycles.py [--root DIR]
"""
import argparse
import os
import re
import sys

FOLDERS = ["engine", "target", "symbols", "system", "frontend", "iowin", "platform", "board", "support"]
EXTENSIONS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def component_of(path):
    return os.path.splitext(path)[0]


def scan(root):
    """Returns (components, edges, bad_includes) over the repository at root."""
    files = []
    for folder in FOLDERS:
        top = os.path.join(root, folder)
        for dirpath, _, names in os.walk(top):
            for name in names:
                if name.endswith(EXTENSIONS):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root))
    known = set(files)
    components = sorted({component_of(f) for f in files})
    edges = {c: set() for c in components}
    bad = []
    for rel in sorted(files):
        source = component_of(rel)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                parts = name.split("/")
                beside = os.path.join(root, os.path.dirname(rel), name)
                if ".." in parts or "." in parts or len(parts) == 1 or os.path.exists(beside):
                    bad.append(f"{rel}:{number}: #include \"{name}\" is not named from the root")
                    continue
                if name in known:
                    target = component_of(name)
                    if target != source:
                        edges[source].add(target)
    return components, edges, bad


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    args = parser.parse_args()

    _, _, bad = scan(args.root)
    for message in bad:
        print(message, file=sys.stderr)
    if bad:
        print("quoted includes must be named from the repository's root", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
