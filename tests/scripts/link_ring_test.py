#!/usr/bin/env python3
"""The ring check (scripts/link_ring.py) over small archives built for each case.

Each case compiles a few C units, each defining one function and calling others, packs them into
archives as the case says, and runs the check with a limit file and a list of units kept out of
rings of its own. The check passes when the largest ring has exactly the limit's size, no ring
spans two archives and no ring holds a unit of the list, which names only units the archives
hold.

Usage: link_ring_test.py CC
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                    "link_ring.py")
COMPILER = "cc"

# name: (archives {archive: {unit: [units it calls]}}, limit, units kept out of rings, passes,
#        what the output says)
CASES = {
    "ring_inside_one_library": (
        {"liblow.a": {"a": ["b"], "b": ["a"]}},
        2, [], True, "largest ring: 2 of 2"),
    "chain_across_libraries": (
        {"liblow.a": {"a": []}, "libhigh.a": {"b": ["a"]}},
        0, [], True, "largest ring: 0 of 2"),
    # The largest ring (three units of one library) keeps its limit; the small ring across
    # two libraries alone fails the check.
    "small_ring_across_libraries": (
        {"liblow.a": {"a": ["b"], "b": ["c"], "c": ["a"], "d": ["e"]},
         "libhigh.a": {"e": ["d"]}},
        3, [], False, "a ring of 2 translation units spans the libraries libhigh.a, liblow.a"),
    "largest_ring_across_libraries": (
        {"liblow.a": {"a": ["b"]}, "libhigh.a": {"b": ["a"]}},
        2, [], False, "spans the libraries libhigh.a, liblow.a"),
    "ring_grew": (
        {"liblow.a": {"a": ["b"], "b": ["c"], "c": ["a"]}},
        2, [], False, "the largest ring grew from 2 to 3"),
    "ring_shrank": (
        {"liblow.a": {"a": ["b"], "b": ["a"]}},
        3, [], False, "the ring shrank to 2"),
    # Units kept out of rings: the decoder d and its text t. A ring of the callers (a, b) that
    # use them passes; t using d back makes a small ring, which alone fails the check (the
    # largest ring keeps its limit).
    "kept_out_units_used_from_a_ring": (
        {"liblow.a": {"a": ["b", "d"], "b": ["a", "t"], "d": ["t"], "t": []}},
        2, ["liblow.a(d.o)", "liblow.a(t.o)"], True, "largest ring: 2 of 4"),
    "kept_out_units_in_a_small_ring": (
        {"liblow.a": {"a": ["b", "d"], "b": ["a"], "d": ["t"], "t": ["d"]}},
        2, ["liblow.a(d.o)", "liblow.a(t.o)"], False,
        "a ring of 2 translation units holds liblow.a(d.o), liblow.a(t.o), which must lie in "
        "no ring"),
    # Only one of the ring's units is listed: the message names it alone, then the ring.
    "kept_out_unit_in_the_largest_ring": (
        {"liblow.a": {"a": ["b"], "b": ["c"], "c": ["a"]}},
        3, ["liblow.a(c.o)"], False,
        "a ring of 3 translation units holds liblow.a(c.o), which must lie in no ring"),
    "kept_out_unit_no_archive_holds": (
        {"liblow.a": {"a": ["b"], "b": ["a"]}},
        2, ["liblow.a(gone.o)"], False, "names units that no archive holds"),
}


def unit_source(name, calls):
    declarations = "".join(f"int {callee}(void);\n" for callee in calls)
    body = " + ".join(f"{callee}()" for callee in calls) or "0"
    return f"{declarations}int {name}(void) {{ return {body}; }}\n"


class LinkRingTest(unittest.TestCase):
    def run_case(self, archives, limit, kept_out):
        top = tempfile.mkdtemp(prefix="vantrel-link-ring-")
        self.addCleanup(shutil.rmtree, top)
        paths = []
        for archive, units in archives.items():
            objects = []
            for name, calls in units.items():
                source = os.path.join(top, f"{name}.c")
                with open(source, "w", encoding="utf-8") as f:
                    f.write(unit_source(name, calls))
                obj = os.path.join(top, f"{name}.o")
                subprocess.run([COMPILER, "-c", source, "-o", obj], check=True)
                objects.append(obj)
            path = os.path.join(top, archive)
            subprocess.run(["ar", "rc", path] + objects, check=True)
            paths.append(path)
        limit_file = os.path.join(top, "limit.txt")
        with open(limit_file, "w", encoding="utf-8") as f:
            f.write(f"{limit}\n")
        outside_file = os.path.join(top, "outside.txt")
        with open(outside_file, "w", encoding="utf-8") as f:
            f.write("# kept out of rings\n" + "".join(f"{unit}\n" for unit in kept_out))
        return subprocess.run([sys.executable, RING, "--limit-file", limit_file,
                               "--outside-file", outside_file] + paths,
                              capture_output=True, text=True)

    def test_cases(self):
        for name, (archives, limit, kept_out, passes, says) in CASES.items():
            with self.subTest(name):
                done = self.run_case(archives, limit, kept_out)
                output = done.stdout + done.stderr
                units = sum(len(units) for units in archives.values())
                # The check read every unit of the case's archives.
                self.assertIn(f" of {units} translation units", output)
                self.assertEqual(done.returncode == 0, passes, output)
                self.assertIn(says, output)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        COMPILER = sys.argv.pop(1)
    unittest.main()
