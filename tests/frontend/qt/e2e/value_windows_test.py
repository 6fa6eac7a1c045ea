"""End to end: the Memory, Local and Watch windows on the demo stopped in sort_values, as a
person uses them under Xvfb, read back through the window dump. The Memory window at the
address of the array shows the bytes DB prints there, an entry of 5A through its data-entry
dialog changes what DB prints, the Local window lists the function's locals with the values ?
prints, and a watch added with Ins on an element of a struct array expands into its members."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_session  # noqa: E402
import list_windows_test  # noqa: E402
import xsession  # noqa: E402
from xsession import check  # noqa: E402

activate = list_windows_test.activate
last_command_output = list_windows_test.last_command_output
type_in_command_window = list_windows_test.type_in_command_window


def stop_in_sort_values(x, program, run_dir):
    x.launch(program, ["-XG"], cwd=run_dir)
    x.wait_dump(lambda d: d.window("Command Window") is not None, 90, "the Command window")
    demo_session.activate_command_window(x)
    demo_session.type_command(x, "L demo/demo.elf", lambda rows: "Complete" in rows, "the load")
    demo_session.type_command(x, "BP sort_values", lambda rows: rows and rows[-1] == ">" and
                              any(r == ">BP sort_values" for r in rows), "the breakpoint")
    return demo_session.type_command(
        x, "G", lambda rows: any(r.startswith("sort_values(") for r in rows),
        "the stop in sort_values")


def dumped_bytes(rows, address, count):
    """The bytes DB printed from `address` on (hexadecimal texts)."""
    for row in rows:
        if row.upper().startswith("%08X" % address):
            return re.findall(r"\b[0-9A-F]{2}\b", row[8:].upper())[:count]
    return []


def memory_row_bytes(window, address, count):
    for row in window["rows"]:
        if row.startswith("%08X" % address):
            return re.findall(r"\b[0-9A-F]{2}\b", row[11:])[:count]
    return []


def open_dialog(x, key, name, what):
    """Types the window's key for a dialog and waits until the dialog has the keyboard: keys
    typed while the window manager still has the frame active would reach the window."""
    x.type_text(key)
    x.wait_dialog(name, 30, what + " active")


def run(args):
    with xsession.work_folder("vantrel-values-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        with xsession.XSession(work) as x:
            stop_in_sort_values(x, args.program, run_dir)

            # The array's address, from the program's own symbol.
            dump = type_in_command_window(x, "? &values[0]")
            printed = " ".join(last_command_output(dump, "? &values[0]"))
            m = re.search(r"\b0x([0-9A-Fa-f]{6,8})\b|\b([0-9A-F]{8})\b", printed)
            check(m, "the address of values: %s" % printed)
            address = int(m.group(1) or m.group(2), 16)
            db = "DB %X,%X" % (address, address + 15)
            dump = type_in_command_window(x, db)
            before = dumped_bytes(last_command_output(dump, db), address, 16)
            check(len(before) == 16, "DB printed 16 bytes: %s" % last_command_output(dump, db))

            # The Memory window at that address (its address dialog: A) shows the same bytes.
            activate(x, "Memory Window", "m")
            open_dialog(x, "a", "MemAdrDialog", "the address dialog")
            x.type_text("%X" % address)
            x.key("Return")
            dump = x.wait_dump(lambda d: not d.dialogs and memory_row_bytes(
                d.window("Memory Window"), address, 16) == before, 30,
                "the Memory window at the array")

            # An entry of 5A at the cursor unit (the array's first byte) through the dialog (E).
            open_dialog(x, "e", "MemEnterDialog", "the data-entry dialog")
            x.type_text("5A")
            x.key("Return")
            dump = x.wait_dump(lambda d: memory_row_bytes(d.window("Memory Window"), address, 1)
                               == ["5A"], 30, "5A in the Memory window")
            x.key("Escape")
            x.wait_dump(lambda d: not d.dialogs, 30, "the dialog closed")
            dump = type_in_command_window(
                x, db, lambda out: dumped_bytes(out, address, 1) == ["5A"])
            after = dumped_bytes(last_command_output(dump, db), address, 16)
            check(after == ["5A"] + before[1:], "DB after the entry: %s (before %s)"
                  % (after, before))

            # The Local window lists the function's locals with the values ? prints.
            dump = activate(x, "Local Window", "l")
            lines = [r for r in dump.window("Local Window")["rows"] if r.strip()]
            check(len(lines) >= 2, "the Local window's lines: %s" % lines)
            for line in lines:
                m = re.match(r"^ [ +\-](\w+) = (.*)$", line)
                check(m, "a local line: %r" % line)
                name, value = m.group(1), m.group(2)
                command = "? " + name
                dump = type_in_command_window(x, command)
                output = " ".join(r.strip() for r in last_command_output(dump, command)
                                  if r.strip() and r != ">")
                check(value.split()[0] in output, "%s: window %r, ? %r" % (name, value, output))
            check(any(re.match(r"^ [ +\-]values = ", line) for line in lines) or
                  any(re.match(r"^ [ +\-]count = ", line) for line in lines),
                  "the parameters are listed: %s" % lines)

            # A watch added with Ins on a struct expands into its members with Enter.
            dump = activate(x, "Watch Window", "w")
            x.key("Insert")
            # The expression goes in once the dialog has the keyboard: typed before, it reaches
            # the frame, which drops it while the dialog is open.
            x.wait_dialog("InsWatchString", 30, "the watch dialog")
            x.type_text("items[1]")
            x.key("Return")

            def watched(d):
                rows = [r for r in d.window("Watch Window")["rows"] if r.strip()]
                return not d.dialogs and rows and rows[0].startswith(" 1|+") and \
                    "items[1]" in rows[0]
            dump = x.wait_dump(watched, 30, "the watch on items[1]")
            dump = activate(x, "Watch Window", "w") if not dump.window("Watch Window")["active"] \
                else dump
            x.key("Return")

            def expanded(d):
                rows = [r for r in d.window("Watch Window")["rows"] if r.strip()]
                return len(rows) >= 3 and rows[0].startswith(" 1|-") and \
                    any("value" in r for r in rows[1:]) and any("next" in r for r in rows[1:])
            dump = x.wait_dump(expanded, 30, "the members of items[1]")
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
