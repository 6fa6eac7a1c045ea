"""End to end: keys, clicks and the wheel in the window program while the engine works, typed
and clicked under Xvfb with a window manager and read back through the window dump. Ctrl+Q P in
the Code window shows the PC as the menu's PC位置 does; the click that activates the Code window
or the Register window leaves its cursor where it was; the wheel steps the Register window's
lines, scrolls the console (ending a WAIT, as the bar's arrow does) and moves no window;
minimising the current code window (Code-1, by its window key) hands the pane to the Code
window, which shows the next step; and while a program runs in the background the window keys
still bring the windows forward."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, check  # noqa: E402
from demo_session import activate_command_window, command_rows, type_command  # noqa: E402
from code_session_test import (ATTRIBUTE_PC_ROW, CELL_HEIGHT, LOOPING_PROGRAM, click_row,  # noqa: E402
                               code, cursor_row, row_of, rows_with)
from list_windows_test import activate, cursor_rows  # noqa: E402

REGISTERS = "Register Window"
WHEEL_UP, WHEEL_DOWN = 4, 5  # X's wheel buttons


def command(x, text, done, what):
    activate_command_window(x)
    return type_command(x, text, done, what)


def show_pc_key(x):
    """Ctrl+Q P in the Code window showing hanoi's source: the PC row comes into the pane, as
    PC位置 of the window's menu does (the engine serves the key first, then the request)."""
    command(x, "V hanoi", lambda rows: rows[-1:] == [">"] and ">V hanoi" in rows, "V hanoi")
    dump = x.wait_dump(lambda d: row_of(code(d), "0014|  ++moves;") >= 0, 30, "hanoi's source")
    check(not rows_with(code(dump), ATTRIBUTE_PC_ROW), "no PC row in hanoi: %s" % code(dump)["runs"])
    activate(x, "Code Window", "0")
    x.key("ctrl+q", "ctrl+p")
    dump = x.wait_dump(lambda d: rows_with(code(d), ATTRIBUTE_PC_ROW), 30, "the PC row")
    check(row_of(code(dump), "0014|  ++moves;") < 0, "the pane left hanoi: %s" % code(dump)["rows"])
    check(dump.status["message"] != "現在使用できないコマンドです", "refused: %s" % dump.status)


def activating_clicks(x):
    """A click on the Code window's row 4 below its cursor, and one on the Register window's row
    4 below its cursor bar, each while the Command window is active: each activates its window
    and nothing else. Read after a click into the Command window (which the X server hands over
    after the first click) and the window key: the cursor is still on its row."""
    command(x, "V hanoi", lambda rows: rows[-1:] == [">"], "V hanoi")
    # Where the rows lie on the screen: a click on the active Code window places the cursor,
    # and the pointer then stands on a row whose window and number are known.
    dump = x.wait_dump(lambda d: row_of(code(d), "0016|") >= 0, 30, "hanoi's source")
    start = row_of(code(dump), "0012|")
    dump = click_row(x, dump, start)
    at_x, at_y = x.pointer()
    code_left, code_top, _, _ = code(dump)["geometry"]
    dx, dy = at_x - code_left, at_y - code_top - start * CELL_HEIGHT

    def point(window, row):
        left, top, _, _ = window["geometry"]
        return left + dx, top + dy + row * CELL_HEIGHT

    cases = [("Code Window", "0", cursor_row, point(code(dump), start + 4))]
    dump = activate(x, REGISTERS, "r")
    bar = cursor_rows(dump.window(REGISTERS))
    check(len(bar) == 1 and bar[0] + 4 < len(dump.window(REGISTERS)["rows"]),
          "the Register window's cursor bar: %s" % bar)
    cases.append((REGISTERS, "r", lambda d: cursor_rows(d.window(REGISTERS))[0],
                  point(dump.window(REGISTERS), bar[0] + 4)))
    for key, letter, row_of_cursor, point in cases:
        before = row_of_cursor(activate(x, key, letter))
        activate_command_window(x)
        x.click(*point)
        command_window = x.dump().window("Command Window")
        left, top, width, height = command_window["geometry"]
        x.click(left + width // 2, top + height // 2 + 60)
        x.wait_dump(lambda d: d.window("Command Window")["active"], 30, "the Command window back")
        dump = activate(x, key, letter)
        check(row_of_cursor(dump) == before, "the click that activated the %s moved its cursor "
              "from row %s to %s" % (key, before, row_of_cursor(dump)))


def wheel(x):
    """Three notches down over the Register window step its lines by the bar's arrow (three lines
    a notch), up again back; a notch up over the Command window ends a WAIT and scrolls the
    console back; no window moves, although the run set-up's Memory and Command windows stick
    out below the client by a few pixels (enough for the client to scroll)."""
    for n in range(20):
        command(x, "? %d" % (500 + n), lambda rows: rows[-1:] == [">"], "? %d" % (500 + n))
    dump = activate(x, REGISTERS, "r")
    places = {w["key"]: w["geometry"] for w in dump.windows}
    rows = dump.window(REGISTERS)["rows"]
    left, top, width, height = dump.window(REGISTERS)["geometry"]
    over = (left + width // 2, top + height // 2 + 60)
    x.run_x(["xdotool", *x.move(*over), "click", str(WHEEL_DOWN)])
    dump = x.wait_dump(lambda d: d.window(REGISTERS)["rows"][:4] == rows[3:7], 30,
                       "the Register window's lines three on")
    x.run_x(["xdotool", "click", str(WHEEL_UP)])
    dump = x.wait_dump(lambda d: d.window(REGISTERS)["rows"][:4] == rows[:4], 30,
                       "the Register window's lines back")
    # The console's step goes to the engine, as the bar's arrow does: it ends a WAIT without a
    # time, and the console scrolls back once the engine is at its prompt.
    activate_command_window(x)
    x.type_text("WAIT")
    x.key("Return")
    dump = x.wait_dump(lambda d: command_rows(d)[-1:] == [">WAIT"], 30, "the WAIT running")
    window = dump.window("Command Window")
    shown = command_rows(dump)
    left, top, width, height = window["geometry"]
    x.run_x(["xdotool", *x.move(left + width // 2, top + height // 2 + 60), "click",
             str(WHEEL_UP)])
    dump = x.wait_dump(lambda d: command_rows(d) != shown and "(int ) 519 (0x207)" not in
                       command_rows(d), 30, "the console scrolled back")
    moved = {w["key"]: (places.get(w["key"]), w["geometry"]) for w in dump.windows
             if places.get(w["key"]) not in (None, w["geometry"])}
    check(not moved, "windows moved: %s" % moved)
    # Back to the end of the console for what follows.
    for _ in range(3):
        x.run_x(["xdotool", "click", str(WHEEL_DOWN)])
    x.wait_dump(lambda d: "(int ) 519 (0x207)" in command_rows(d), 30, "the console's end")
    # The WAIT has ended: the next command runs as typed (a key would end a WAIT still running,
    # and be taken by it).
    dump = command(x, "? 1+1", lambda rows: rows[-2:] == ["(int ) 2 (0x2)", ">"], "? 1+1")
    rows = command_rows(dump)
    check(rows[-4:-2] == [">WAIT", ">? 1+1"], "the wheel ended the WAIT: %s" % rows[-5:])


def minimised_code_window(x):
    """Code-1 restored by its window key takes the pane; the key again minimises it, and the
    Code window, current and active again, shows the next step's PC row."""
    command(x, "T", lambda rows: rows[-1:] == [">"], "the first trace, to main")
    dump = x.wait_dump(lambda d: rows_with(code(d), ATTRIBUTE_PC_ROW), 30, "main's PC row")
    activate(x, "Code1 Window", "1")
    x.key("ctrl+alt+1")
    dump = x.wait_dump(lambda d: d.window("Code1 Window")["state"] == "minimised" and
                       code(d)["active"], 30, "Code-1 minimised and the Code window active")
    pc_rows = rows_with(code(dump), ATTRIBUTE_PC_ROW)
    command(x, "P", lambda rows: rows[-1:] == [">"], "a step")
    x.wait_dump(lambda d: rows_with(code(d), ATTRIBUTE_PC_ROW) not in (set(), pc_rows), 30,
                "the step's PC row in the Code window")


def window_keys_while_running(x):
    """With the looping program running in the background, Ctrl+Alt+B and Ctrl+Alt+R bring the
    Break and Register windows forward and Ctrl+Alt+C the Command window; Esc stops the run."""
    command(x, "L run_prog.elf", lambda rows: "Complete" in rows[-2:], "the looping program")
    activate_command_window(x)
    x.type_text("G")
    x.key("Return")
    x.wait_dump(lambda d: d.status["message"].startswith("ターゲット実行中"), 30,
                "the running target")
    for _ in range(2):
        for letter, key in (("b", "Break Window"), ("r", REGISTERS), ("c", "Command Window")):
            x.key("ctrl+alt+" + letter)
            x.wait_dump(lambda d: d.window(key)["active"], 30, key + " forward while running")
    check(x.dump().status["message"].startswith("ターゲット実行中"), "still running: %s"
          % x.dump().status)
    x.key("Escape")
    x.wait_dump(lambda d: "spin()" in command_rows(d), 30, "the stop in spin")


def run(args):
    with xsession.work_folder("vantrel-input-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        shutil.copy(os.path.join(args.source_dir, LOOPING_PROGRAM), run_dir)
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                        "the Command window")
            activate_command_window(x)
            command(x, "L demo/demo.elf", lambda rows: "Complete" in rows, "the load")
            show_pc_key(x)
            activating_clicks(x)
            wheel(x)
            minimised_code_window(x)
            window_keys_while_running(x)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--source-dir!"))
