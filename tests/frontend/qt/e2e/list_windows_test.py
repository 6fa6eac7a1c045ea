"""End to end: the data windows on the demo stopped in hanoi, as a person uses them under Xvfb,
read back through the window dump. The Register window's rows hold what the R command prints,
the Back-trace window lists K's frames innermost first, the Stack window starts at SP, F9 in the
Break window disables the breakpoint (and BP lists it disabled), and editing r10 through the
register dialog changes what R prints."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_session  # noqa: E402
import xsession  # noqa: E402
from xsession import check  # noqa: E402


def last_command_output(dump, command):
    """The Command window's rows after the last prompt line that typed `command`."""
    rows = demo_session.command_rows(dump)
    starts = [i for i, row in enumerate(rows) if row == ">" + command]
    check(starts, "%s was typed: %s" % (command, rows))
    return rows[starts[-1] + 1:]


def registers_of_r(rows):
    """R's table: register number -> value (hexadecimal text)."""
    values = {}
    for row in rows:
        m = re.match(r"R\s*(\d+)-\s*(\d+):((?: ?[0-9A-F]{8}){8})$", row)
        if m:
            for n, value in enumerate(m.group(3).split()):
                values[int(m.group(1)) + n] = value
    return values


def registers_of_window(rows):
    values = {}
    for row in rows:
        m = re.match(r" R(\d+)(?:\(\w+\))?\s+([0-9A-F]{8})$", row)
        if m:
            values[int(m.group(1))] = m.group(2)
    return values


def type_in_command_window(x, command, shown=None):
    """Types `command` into the Command window and waits for its output and the next prompt
    (and, with `shown`, until its output passes that test)."""
    dump = activate(x, "Command Window", "c")
    typed = demo_session.command_rows(dump).count(">" + command)

    def done(rows):
        if rows.count(">" + command) == 0 or rows[-1] != ">":
            return False
        if shown is not None:
            return shown(rows[len(rows) - 1 - rows[::-1].index(">" + command) + 1:])
        return rows.count(">" + command) > typed
    return demo_session.type_command(x, command, done, command)


def activate(x, key, letter):
    """Brings a window forward with its hot key (which minimises the window when it is active
    already)."""
    def shown(d):
        return d.window(key)["active"] and d.window(key)["state"] == "normal"
    # A hot key that xdotool sends while the X server is still busy with the last activation
    # can be lost; it is sent again only while the window is still not active, since a second
    # press on the active window would minimise it.
    for _ in range(5):
        if not x.dump().window(key)["active"]:
            x.key("ctrl+alt+" + letter)
        try:
            return x.wait_dump(shown, 6, key + " active")
        except TimeoutError:
            pass
    return x.wait_dump(shown, 1, key + " active")


def cursor_rows(window):
    return [run[0] for run in window["runs"] if run[3] == 0x70]


def run(args):
    with xsession.work_folder("vantrel-lists-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        with xsession.XSession(work) as x:
            dump = demo_session.run_demo_session(x, args.program, run_dir)

            # The Register window holds the values R prints, register by register.
            dump = type_in_command_window(x, "R")
            printed = registers_of_r(last_command_output(dump, "R"))
            check(len(printed) == 32, "R printed r0 to r31: %s" % printed)
            shown = registers_of_window(dump.window("Register Window")["rows"])
            check(len(shown) >= 10, "the Register window's rows: %s"
                  % dump.window("Register Window")["rows"])
            for n, value in shown.items():
                check(printed[n] == value, "r%d: window %s, R %s" % (n, value, printed[n]))

            # The Back-trace window: K's frames in reverse order (K prints the outermost caller
            # first), each line ending in the frame's function and arguments.
            dump = type_in_command_window(x, "K")
            frames = [r for r in last_command_output(dump, "K") if r.strip() and r != ">"]
            check(len(frames) == 2, "K's frames: %s" % frames)
            dump = activate(x, "Back Trace Window", "t")
            lines = [r for r in dump.window("Back Trace Window")["rows"] if r.strip()]
            check(len(lines) == len(frames), "the Back-trace window's lines: %s" % lines)
            for line, frame in zip(lines, reversed(frames)):
                function = frame.split()[-1]
                check(line.split()[-1] == function, "%r is the frame %r" % (line, frame))
            check(lines[0].split()[-1].startswith("_hanoi("), "innermost first: %s" % lines)
            # F6 on main's frame shows its code: the current code window marks the line of the
            # call (DEMO_MAIN.C line 14) as the jump's target.
            x.key("Down")
            x.wait_dump(lambda d: cursor_rows(d.window("Back Trace Window")) == [1], 30,
                        "the cursor on main's frame")
            x.key("F6")

            def marks_the_call(d):
                code = d.window("Code Window")
                rows = [n for n, r in enumerate(code["rows"]) if r.startswith("0014|")]
                return rows and "results[3] = hanoi(4, 1, 3, 2);" in code["rows"][rows[0]] and \
                    any(run[0] == rows[0] and run[3] == 0x20 for run in code["runs"])
            # The jump activates the code window and the heartbeat brings the Back-trace window
            # forward again some ticks later; a window key pressed before that return would lose
            # its window to it, so the session goes on only once it has happened.
            x.wait_dump(lambda d: marks_the_call(d) and d.window("Back Trace Window")["active"],
                        30, "main's call of hanoi in the code window and the return to Back Trace")

            # The Stack window starts at SP: with its addresses shown (F7) its first line is the
            # stack pointer's, which R printed as r3.
            dump = activate(x, "Stack Window", "s")
            stack = dump.window("Stack Window")
            check(stack["rows"][0].lstrip().startswith("SP "), "the first slot: %s" % stack["rows"])
            x.key("F7")
            dump = x.wait_dump(lambda d: printed[3] in d.window("Stack Window")["rows"][0], 30,
                               "the stack's addresses")
            check(cursor_rows(dump.window("Stack Window")) == [0], "the cursor bar on SP")

            # F9 in the Break window disables the breakpoint on its cursor line.
            dump = activate(x, "Break Window", "b")
            rows = dump.window("Break Window")["rows"]
            check(rows[1].startswith("  1  E"), "breakpoint 1 enabled: %s" % rows)
            check(cursor_rows(dump.window("Break Window")) == [1], "the cursor on breakpoint 1")
            x.key("F9")
            dump = x.wait_dump(lambda d: d.window("Break Window")["rows"][1].startswith("  1  D"),
                               30, "breakpoint 1 disabled")
            dump = type_in_command_window(x, "BP")
            listed = [r for r in last_command_output(dump, "BP") if r.strip() and r != ">"]
            check(any(re.match(r"\s*1\s+D\s", r) for r in listed), "BP lists it disabled: %s"
                  % listed)

            # r10 edited through the register dialog (Enter on its line), then R again.
            dump = activate(x, "Register Window", "r")
            for _ in range(10):
                x.key("Down")
            dump = x.wait_dump(lambda d: cursor_rows(d.window("Register Window")) == [10], 30,
                               "the cursor on r10")
            x.key("Return")
            dump, dialog = x.wait_dialog("110", 30, "the register dialog")
            check(dialog["title"] == "R10", "the dialog's title: %s" % dialog)
            x.key("ctrl+a")
            x.type_text("1234ABCD")
            x.key("Return")
            dump = x.wait_dump(lambda d: not d.dialogs and
                               registers_of_window(d.window("Register Window")["rows"]).get(10)
                               == "1234ABCD", 30, "r10 in the Register window")
            dump = type_in_command_window(
                x, "R", lambda output: registers_of_r(output).get(10) == "1234ABCD")
            check(registers_of_r(last_command_output(dump, "R")).get(10) == "1234ABCD",
                  "R prints the new r10: %s" % last_command_output(dump, "R"))
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
