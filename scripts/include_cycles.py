#!/usr/bin/env python3
"""Watches the largest include cycle of the system's code.

A component is a header and its source file (engine/keys.h and engine/keys.cpp are one). An
edge A -> B means that A's header or source includes B's header with #include "...". A cycle
of such edges means that the components in it cannot be built, tested or understood apart, so
the size of the largest strongly connected component is kept in scripts/include_cycle_limit.txt
and this check fails when the code grows it. When the code shrinks it, the check passes and
says so; lower the recorded limit in the same change.

Every quoted include must name its file from the repository's root ("engine/keys.h"): the
libraries' include views (cmake/include_views.cmake) rely on it, so this check also fails on a
quoted include that climbs out with "../" or names a file beside the includer.

Usage: include_cycles.py [--root DIR] [--limit-file FILE] [--list]
"""
import argparse
import os
import re
import sys

FOLDERS = ["engine", "target", "symbols", "frontend", "iowin", "platform", "board", "support"]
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


def strongly_connected(components, edges):
    """Tarjan's algorithm, iterative so that deep graphs need no deep recursion."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    result = []
    counter = 0
    for start in components:
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                result.append(sorted(group))
    return result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--limit-file", default=os.path.join(here, "include_cycle_limit.txt"))
    parser.add_argument("--list", action="store_true", help="print the largest cycle's members")
    args = parser.parse_args()

    components, edges, bad = scan(args.root)
    for message in bad:
        print(message, file=sys.stderr)
    groups = strongly_connected(components, edges)
    largest = max(groups, key=len) if groups else []
    size = len(largest) if len(largest) > 1 else 0

    with open(args.limit_file, encoding="utf-8") as text:
        limit = int(text.read().split()[0])

    print(f"largest include cycle: {size} of {len(components)} components (limit {limit})")
    if args.list or size > limit:
        for member in largest:
            print(f"  {member}")
    if bad:
        print("quoted includes must be named from the repository's root", file=sys.stderr)
        return 1
    if size > limit:
        print(f"the largest include cycle grew from {limit} to {size} components: cut the new "
              "include (a callback set by the owner, or move the shared part down)",
              file=sys.stderr)
        return 1
    if size < limit:
        print(f"the cycle shrank: lower {os.path.relpath(args.limit_file, args.root)} to {size}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
