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

It fails as well on any ring, of whatever size, whose units lie in two or more libraries: a
library is a layer, and a ring across two of them means that the lower one calls up.

And it fails on any ring that holds a unit of scripts/link_ring_outside.txt: units that must lie
in no ring (the instruction-set code, which the go commands and the code pane use and which
uses nothing of theirs), named as the check names units, "library(member)". A
listed unit that none of the archives holds fails the check too, so that a renamed or moved
source cannot leave the list guarding nothing.

Usage: link_ring.py [--limit-file FILE] [--outside-file FILE] [--list] ARCHIVE...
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


def rings(edges):
    """Every strongly connected group of two or more units, each sorted (Tarjan's algorithm,
    iterative so that deep graphs need no deep recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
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
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def largest_ring(edges):
    """The largest strongly connected group of two or more units (the first of the largest)."""
    best = []
    for group in rings(edges):
        if len(group) > len(best):
            best = group
    return best


def library_of(unit):
    """The archive of a unit named "library(member)"."""
    return unit[:unit.index("(")]


def rings_across_libraries(edges):
    """The rings whose units lie in more than one library."""
    return [group for group in rings(edges) if len({library_of(unit) for unit in group}) > 1]


def read_unit_list(path):
    """The units named in a list file, one a line; blank lines and "#" comments are skipped."""
    with open(path, encoding="utf-8") as text:
        lines = (line.split("#", 1)[0].strip() for line in text)
        return [line for line in lines if line]


def rings_holding(edges, kept_out):
    """[(ring, the units of kept_out in it)] for every ring holding one of kept_out."""
    found = []
    for group in rings(edges):
        held = [unit for unit in group if unit in kept_out]
        if held:
            found.append((group, held))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit-file", default=os.path.join(here, "link_ring_limit.txt"))
    parser.add_argument("--outside-file", default=os.path.join(here, "link_ring_outside.txt"),
                        help="the units that must lie in no ring")
    parser.add_argument("--list", action="store_true", help="print the largest ring's members")
    parser.add_argument("archives", nargs="+")
    args = parser.parse_args()

    units = [entry for path in args.archives for entry in read_archive(path)]
    edges = use_graph(units)
    ring = largest_ring(edges)
    with open(args.limit_file, encoding="utf-8") as text:
        limit = int(text.read().split()[0])

    print(f"largest ring: {len(ring)} of {len(units)} translation units (limit {limit})")
    if args.list or len(ring) != limit:
        for member in ring:
            print(f"  {member}")
    across = rings_across_libraries(edges)
    for group in across:
        libraries = sorted({library_of(unit) for unit in group})
        print(f"a ring of {len(group)} translation units spans the libraries "
              f"{', '.join(libraries)}: a lower library calls up (a slot filled by the "
              "composition root, or a subscriber, instead)", file=sys.stderr)
        for member in group:
            print(f"  {member}", file=sys.stderr)
    kept_out = read_unit_list(args.outside_file)
    outside_name = os.path.basename(args.outside_file)
    missing = sorted(set(kept_out) - {unit for unit, _, _ in units})
    if missing:
        print(f"{outside_name} names units that no archive holds (renamed or moved? name them "
              f"as this check does): {', '.join(missing)}", file=sys.stderr)
    held_rings = rings_holding(edges, set(kept_out))
    for group, held in held_rings:
        print(f"a ring of {len(group)} translation units holds {', '.join(held)}, which must "
              f"lie in no ring ({outside_name}): cut the use back into it", file=sys.stderr)
        for member in group:
            print(f"  {member}", file=sys.stderr)
    if len(ring) > limit:
        print(f"the largest ring grew from {limit} to {len(ring)} translation units: cut the new "
              "use (a component calls down, never up; a slot filled by the composition root "
              "where two layers must not know each other)", file=sys.stderr)
        return 1
    if len(ring) < limit:
        print(f"the ring shrank to {len(ring)}: lower {os.path.basename(args.limit_file)} to it",
              file=sys.stderr)
        return 1
    return 1 if across or missing or held_rings else 0


if __name__ == "__main__":
    sys.exit(main())
