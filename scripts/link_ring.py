#!/usr/bin/env python3
"""Watches the largest ring of the system's translation units.

A translation unit (one object file in a library's archive) uses another when it refers to a
symbol the other defines. A ring of such uses (A uses B, B uses A, directly or round a longer
loop) means that its units cannot be linked, tested or understood apart. The check reads the
symbols of the libraries' archives (nm), so a header declaring what several sources define ties
all of them, and splitting a file cannot shrink the figure: the pieces still use each other.

The size of the largest ring is kept in scripts/link_ring_limit.txt (the one place it is written).
The check fails when the ring grows beyond it, naming the new members, and when the ring has
shrunk below it, so that the recorded figure is always the measured one: lower the limit in the
change that shrinks it.

Usage: link_ring.py [--limit-file FILE] [--list] ARCHIVE...
"""
import argparse
import os
import subprocess
import sys
from collections import Counter

# nm's letters for symbols a unit defines once for the whole program (code, data, read-only
# data, zero-filled data). Weak and unique symbols (inline functions, templates, inline
# variables) are defined in every unit that uses them and tie nothing.
STRONG = set("TDBR")


def read_archive(path):
    """Yields (unit, defined symbols, undefined symbols) for each member of an archive."""
    text = subprocess.run(["nm", path], check=True, capture_output=True, text=True).stdout
    library = os.path.basename(path)
    seen = Counter()
    unit = None
    defined, undefined = set(), set()
    for line in text.splitlines():
        if not line.strip():
            continue
        if line.endswith(":") and " " not in line:
            if unit is not None:
                yield unit, defined, undefined
            member = line[:-1]
            seen[member] += 1
            # Two sources of one name in one library are two members of one name.
            suffix = "" if seen[member] == 1 else f"#{seen[member]}"
            unit = f"{library}({member}{suffix})"
            defined, undefined = set(), set()
            continue
        fields = line.split()
        if len(fields) == 2 and fields[0] == "U":
            undefined.add(fields[1])
        elif len(fields) == 3 and fields[1] in STRONG:
            defined.add(fields[2])
    if unit is not None:
        yield unit, defined, undefined


def use_graph(units):
    """The edges unit -> units it uses, from [(unit, defined, undefined)]."""
    definers = {}
    for unit, defined, _ in units:
        for symbol in defined:
            definers.setdefault(symbol, set()).add(unit)
    edges = {unit: set() for unit, _, _ in units}
    for unit, _, undefined in units:
        for symbol in undefined:
            for definer in definers.get(symbol, ()):
                if definer != unit:
                    edges[unit].add(definer)
    return edges


def largest_ring(edges):
    """The largest strongly connected group of two or more units (Tarjan's algorithm,
    iterative so that deep graphs need no deep recursion)."""
    index, low, on_stack, stack, best = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        work = [(start, iter(sorted(edges[start])))]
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
                if len(group) > 1 and len(group) > len(best):
                    best = sorted(group)
    return best


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit-file", default=os.path.join(here, "link_ring_limit.txt"))
    parser.add_argument("--list", action="store_true", help="print the largest ring's members")
    parser.add_argument("archives", nargs="+")
    args = parser.parse_args()

    units = [entry for path in args.archives for entry in read_archive(path)]
    ring = largest_ring(use_graph(units))
    with open(args.limit_file, encoding="utf-8") as text:
        limit = int(text.read().split()[0])

    print(f"largest ring: {len(ring)} of {len(units)} translation units (limit {limit})")
    if args.list or len(ring) != limit:
        for member in ring:
            print(f"  {member}")
    if len(ring) > limit:
        print(f"the largest ring grew from {limit} to {len(ring)} translation units: cut the new "
              "use (a component calls down, never up; a slot filled by the composition root "
              "where two layers must not know each other)", file=sys.stderr)
        return 1
    if len(ring) < limit:
        print(f"the ring shrank to {len(ring)}: lower {os.path.basename(args.limit_file)} to it",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
