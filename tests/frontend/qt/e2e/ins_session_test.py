"""End to end: a data inspector on the demo stopped in sort_values, as a person opens one under
Xvfb, read back through the window dump. INS typed in the Command window prints the inspect line
and opens an inspector on the array pointer `values` (the parameter that shadows the global
array) captioned with its place; F9 opens the range dialog, and the range 0,5 shows the six
elements the pointer points to, the values GDB printed there (`print values[0]@count`,
tests/fixtures/programs/gdb/demo.stops.txt). Enter on an element opens a second inspector on it;
Esc there brings the first back, and activating the first closes the second."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import check  # noqa: E402
from demo_session import activate_command_window, command_rows, type_command  # noqa: E402

INSPECTOR = "Inspect Window"


def gdb_reference(source_dir):
    """The stop GDB recorded at demo_list.c:14: its breakpoint address and the array there."""
    path = os.path.join(source_dir, "tests/fixtures/programs/gdb/demo.stops.txt")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("== stop demo_list.c:14"):]
    section = section[:section.index("\n== ", 1)]
    address = re.search(r"Breakpoint 1 at (0x[0-9a-f]+)", section).group(1)
    elements = re.search(r">>> print values\[0\]@count\n\$\d+ = \{([^}]*)\}", section).group(1)
    return address, [int(v) for v in elements.split(",")]


def inspectors(dump):
    return [w for w in dump.windows if w["key"] == INSPECTOR]


def element_values(window):
    """Element lines "  [i] = value (0x..)": index -> value."""
    values = {}
    for row in window["rows"]:
        m = re.match(r"  \[(-?\d+)\] = (-?\d+) \(0x[0-9A-F]+\)", row)
        if m:
            values[int(m.group(1))] = int(m.group(2))
    return values


def run(args):
    address, elements = gdb_reference(args.source_dir)
    check(len(elements) == 6, "GDB printed six elements: %s" % elements)
    with xsession.work_folder("vantrel-inspector-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            x.wait_dump(lambda d: d.window("Command Window") is not None, 90, "the Command window")
            activate_command_window(x)
            type_command(x, "L demo/demo.elf", lambda rows: "Complete" in rows, "the load")
            type_command(x, "BP " + address, lambda rows: rows and rows[-1] == ">" and
                         any(r == ">BP " + address for r in rows), "the breakpoint")
            type_command(x, "G", lambda rows: any(r.startswith("_sort_values+") for r in rows),
                         "the stop in sort_values")

            # INS prints the inspect line and opens the inspector, which takes the focus.
            dump = type_command(x, "INS values",
                                lambda rows: any("values = " in r for r in rows), "INS's line")
            dump = x.wait_dump(lambda d: len(inspectors(d)) == 1 and inspectors(d)[0]["active"],
                               30, "the inspector")
            inspector = inspectors(dump)[0]
            pointer = re.search(r"\*([0-9A-F]{8})", inspector["rows"][0])
            check(pointer and int(pointer.group(1), 16) == 0x1008C8,
                  "the header shows the pointer GDB printed (0x1008c8): %s" % inspector["rows"])
            check(inspector["caption"].startswith("ｲﾝｽﾍﾟｸﾄ("), "the caption: %s"
                  % inspector["caption"])
            check(element_values(inspector) == {0: elements[0]}, "the object pointed to: %s"
                  % inspector["rows"])
            printed = [r for r in command_rows(dump) if "values = " in r]
            check(printed and printed[-1] == inspector["rows"][0],
                  "the Command window printed the header line: %s" % printed)

            # F9: the range dialog, preset with the range shown; 0,5 shows the six elements.
            x.key("F9")
            dump, _ = x.wait_dialog("InsRngDialog", 30, "the range dialog")
            x.key("ctrl+a")
            x.type_text("0,5")
            x.key("Return")
            dump = x.wait_dump(lambda d: not d.dialogs and inspectors(d) and
                               len(element_values(inspectors(d)[0])) == 6, 30, "six elements")
            shown = element_values(inspectors(dump)[0])
            check(shown == dict(enumerate(elements)), "the elements %s, GDB %s" % (shown, elements))

            # Enter on element 2 opens an inspector on *(values+2); the first one active again
            # closes it.
            x.key("Down", "Down", "Return")
            dump = x.wait_dump(lambda d: len(inspectors(d)) == 2, 30, "the second inspector")
            second = [w for w in inspectors(dump) if w["active"]]
            check(second and "*(values+2) = %d " % elements[2] in second[0]["rows"][0],
                  "the second inspector shows element 2: %s" % inspectors(dump))
            # Esc brings up the window it was opened from, the first inspector, which closes it.
            x.key("Escape")
            x.wait_dump(lambda d: len(inspectors(d)) == 1 and inspectors(d)[0]["active"], 30,
                        "the second inspector closed")
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--source-dir!"))
