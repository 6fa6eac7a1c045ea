"""End to end: a debugging session in the window program as a person has it. In the Command
window `L demo/demo.elf` is typed; the Code window shows the program's entry; a breakpoint goes
on a source line of `hanoi`, placed with the mouse and set with the code window's breakpoint key
(F9), and shows its mark; F5 runs to it, the PC row is on that line and the status bar's PC
field shows its address; F10 steps one source line; F8 traces one instruction. A program that
loops is stopped with Esc, which the status bar reports; two commands pasted with Shift+Ins
from the clipboard both run. Everything is read back through the window dump."""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, check  # noqa: E402
from demo_session import activate_command_window, command_rows, type_command  # noqa: E402
from list_windows_test import activate  # noqa: E402

ATTRIBUTE_PC_ROW = 0x60
ATTRIBUTE_BREAKPOINT = 0x0F  # the line's text, from column 5 on
ATTRIBUTE_CODE_CURSOR = 0x30  # the line number's cells
CELL_HEIGHT = 17  # IPAGothic at 16 pixels; the clicks below correct themselves anyway
LOOPING_PROGRAM = "tests/fixtures/run/run_prog.elf"  # spins at _spin until a break


def code(dump):
    return dump.window("Code Window")


def row_of(window, text):
    """The window row whose text contains `text`, -1 when none."""
    for number, row in enumerate(window["rows"]):
        if text in row:
            return number
    return -1


def rows_with(window, attribute, first_column=None):
    return {row for row, first, _, value in window["runs"]
            if value == attribute and (first_column is None or first == first_column)}


def cursor_row(dump):
    rows = rows_with(code(dump), ATTRIBUTE_CODE_CURSOR, 0)
    return min(rows) if rows else None


def click_row(x, dump, target):
    """Places the code cursor on row `target` of the Code window with the mouse, as a person
    would: the Code window brought forward with its window key (the click that activates a
    window only activates it), a click on the row, a look at the row the cursor's mark went to,
    and a corrected click when it missed. Shift+PgUp follows each click: with no newer position
    in the code pane's jump history it only beeps, and once the dump counts that beep the
    program has taken the click before it (the X server hands both over in order)."""
    dump = activate(x, "Code Window", "0")
    left, top, _, _ = code(dump)["geometry"]
    # The MDI client lies below the frame's title, menu and tool bars, about five rows.
    x_pos, y_pos = left + 12 * 8 + 4, top + (target + 5) * CELL_HEIGHT + CELL_HEIGHT // 2
    for _ in range(4):
        beeps = dump.beeps
        x.click(x_pos, y_pos)
        x.key("shift+Prior")
        dump = x.wait_dump(lambda d: d.beeps > beeps, 20, "the click taken")
        got = cursor_row(dump)
        check(got is not None, "the code cursor's mark after the click: %s" % code(dump)["runs"])
        if got == target:
            return dump
        y_pos += (target - got) * CELL_HEIGHT
    raise Failure("the code cursor did not reach row %d: %s" % (target, code(dump)["runs"]))


def run(args):
    with xsession.work_folder("vantrel-e2e-code-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        # The load leaves the engine in the demo's folder: the looping program goes there.
        shutil.copy(os.path.join(args.source_dir, LOOPING_PROGRAM), os.path.join(run_dir, "demo"))
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                               "the Command window")
            activate_command_window(x)

            # The load: the Code window shows the program's entry, the source of main.
            type_command(x, "L demo/demo.elf", lambda rows: "Complete" in rows, "the load")
            dump = x.wait_dump(lambda d: row_of(code(d), "int main(void) {") >= 0, 30,
                               "the entry in the Code window")
            check(code(dump)["caption"] == "DEMO_MAIN.C", "caption %r" % code(dump)["caption"])

            type_command(x, "V hanoi", lambda rows: rows and rows[-1] == ">", "the listing")
            dump = x.wait_dump(lambda d: row_of(code(d), "0014|  ++moves;") >= 0, 30,
                               "hanoi in the Code window")
            line14 = row_of(code(dump), "0014|  ++moves;")
            line15 = row_of(code(dump), "0015|  hanoi(disks - 1, via, to, from);")
            check(line15 == line14 + 1, "the lines of hanoi: %s" % code(dump)["rows"][:8])

            # The breakpoint: the mouse places the code cursor, F9 sets it, its mark shows.
            dump = click_row(x, dump, line14)
            check(code(dump)["active"], "the Code window active")
            check(not rows_with(code(dump), ATTRIBUTE_BREAKPOINT, 5), "no breakpoint yet")
            x.key("F9")
            dump = x.wait_dump(lambda d: rows_with(code(d), ATTRIBUTE_BREAKPOINT, 5), 20,
                               "the breakpoint's mark")
            check(rows_with(code(dump), ATTRIBUTE_BREAKPOINT, 5) == {line14},
                  "the breakpoint's mark on line 14: %s" % code(dump)["runs"])

            # F5 runs to it: the PC row and the PC field.
            x.key("F5")
            dump = x.wait_dump(lambda d: line14 in rows_with(code(d), ATTRIBUTE_PC_ROW), 30,
                               "the stop at the breakpoint")
            dump = x.wait_dump(lambda d: any(r.strip() == "PC:" + d.status["pc"]
                                             for r in command_rows(d)), 20,
                               "the PC field at the stop's PC")
            stop_pc = dump.status["pc"]
            check(int(stop_pc, 16) >= 0x100000, "the PC field %r" % stop_pc)

            # F10: one source line on.
            x.key("F10")
            dump = x.wait_dump(lambda d: line15 in rows_with(code(d), ATTRIBUTE_PC_ROW) and
                               d.status["pc"] != stop_pc, 30, "the step to line 15")
            step_pc = dump.status["pc"]
            # F8: one instruction.
            x.key("F8")
            x.wait_dump(lambda d: d.status["pc"] not in (step_pc, ""), 30, "the trace")

            # Esc stops a long run, and the status bar says so.
            activate_command_window(x)
            type_command(x, "L run_prog.elf",
                         lambda rows: rows[-3:-1] and rows[-3].endswith("run_prog.elf") and
                         rows[-2] == "Complete", "the looping program's load")
            x.type_text("G")
            x.key("Return")
            # The target keeps running: the dump shows it running and nothing else changing
            # for a second (the second is the input: how long the run goes on before Esc).
            x.wait_rest(lambda d: d.status["message"].startswith("ターゲット実行中"), 1.0, 30,
                        "the running target")
            x.key("Escape")
            dump = x.wait_dump(lambda d: d.status["message"] == "強制ブレーク", 30,
                               "the break's status message")
            x.wait_dump(lambda d: "spin()" in command_rows(d), 20, "the stop in spin")

            # Two commands from the clipboard, typed by Shift+Ins.
            x.set_clipboard("? 1+2\r\n? 3*4\n")
            x.key("shift+Insert")
            dump = x.wait_dump(lambda d: "(int ) 12 (0xC)" in command_rows(d), 30,
                               "both pasted commands' results")
            rows = command_rows(dump)
            first = rows.index(">? 1+2")
            check(rows[first + 1] == "(int ) 3 (0x3)" and rows[first + 2] == ">? 3*4" and
                  rows[first + 3] == "(int ) 12 (0xC)", "the pasted commands: %s" % rows)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--source-dir!"))
