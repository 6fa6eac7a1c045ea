"""End to end, in one start of `vantrel` on the simulated board: the demo session as a person has
it, step by step, each step a function of its own. The start shows the title, the banner, the
prompt, the tool bar's default buttons and the window bar's button per window with History
greyed; a program that loops runs until Esc, which the status bar reports; in the Command window
L loads the demo, R shows the registers and DB the memory; in the
Code window a breakpoint set with the mouse and F9 on a line of hanoi adds a line to the Break
window, F5 runs to it and F10, F8, F7 and Ctrl+F5 move the PC row as Step, Trace, Come and
Return do; Shift+click traces and Shift+right-click steps, a double click on a word inspects it
and a right click opens the window's menu at the pointer; a drag within a row copies its word
and a drag over two rows copies both rows with CR LF, in the Code window without the line
numbers; Ctrl+W in the Code window adds a watch of the global at the code cursor, the window
keys bring each window forward and a second press minimises it, Ctrl+Tab cycles, F4 in the memo
finds a text and Ctrl+F4 finds it again; the Break window adds, switches and removes a
breakpoint and beeps at Ins once all 15 are set; Del and F3 in the Watch window delete watches
without an error; two commands pasted with Shift+Ins both run and a key stops a long paste; the
I/O window's help stands above the frame; File > Exit asks "Exit VANTREL" and Return ends the
program with exit code 0. Everything is read back through the window dump and the clipboard;
the screen is saved as PNG at the main stops into the artifact folder."""
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, check  # noqa: E402
from demo_session import command_rows, type_command  # noqa: E402
from code_session_test import (ATTRIBUTE_PC_ROW, ATTRIBUTE_BREAKPOINT, CELL_HEIGHT,  # noqa: E402
                               LOOPING_PROGRAM,
                               activate_command_window, click_row, code, cursor_row, row_of,
                               rows_with)
from list_windows_test import activate, last_command_output, registers_of_r  # noqa: E402
from selection_and_lists_test import SELECTED  # noqa: E402
from demo_data_steps import (delete_watches, io_window, memory, move_cursor,  # noqa: E402
                             watch_and_inspect, watch_lines)

CELL_WIDTH = 8  # IPAGothic at 16 pixels
BANNER = "VANTREL V850E/MA1 Debugger"
MAX_BREAKPOINTS = 15
# The tool bar of the run set-up's project file (the default one), -1 a separator.
DEFAULT_TOOL_BAR = [406, 407, -1, 411, 413, 414, 415, 416, -1, 422, 423, -1, 419, -1, 420]
# The window bar's side button and its buttons for the thirteen fixed windows.
WINDOW_BAR_SIDE = 421
WINDOW_BUTTONS = list(range(531, 540)) + [541, 542, 543, 544]
WINDOW_BUTTON_HISTORY = 539
FIND_TITLE = "文字列検索"
# The long paste: this many commands "? <n>", n from the base on.
LONG_PASTE = 400
LONG_PASTE_BASE = 7000
HANOI = 0x1006B4  # _hanoi in the demo's symbols (X lists it)
# The screen rows the clicks into the frame's menu bar try in turn, below its title bar.
MENU_BAR_ROWS = (28, 24, 32)
# The window keys (Ctrl+Alt+letter) and the windows they bring forward.
WINDOW_KEYS = [("w", "Watch Window"), ("m", "Memory Window"), ("r", "Register Window"),
               ("s", "Stack Window"), ("l", "Local Window"), ("t", "Back Trace Window"),
               ("b", "Break Window"), ("e", "Memo Window"), ("c", "Command Window"),
               ("0", "Code Window"), ("1", "Code1 Window")]


class Session:
    def __init__(self, x, artifacts):
        self.x = x
        self.artifacts = artifacts
        self.grab = None

    def picture(self, name):
        """Saves the screen as `name`.png among the test's artifacts."""
        if self.grab and self.artifacts:
            # The windows repaint at the next heartbeat tick: the picture is taken once the dump
            # has been at rest for a few ticks (the rest interval is the input).
            self.x.wait_rest(lambda d: True, 0.3, 30, "the windows before the picture")
            self.x.run_x([self.grab, os.path.join(self.artifacts, "demo-session-%s.png" % name)])

    def command(self, text, shown=None, timeout=60):
        """Types a command into the Command window and waits for the next prompt after it (and,
        with `shown`, until its output passes that test); the dump then."""
        activate_command_window(self.x)
        typed = command_rows(self.x.dump()).count(">" + text)

        def done(rows):
            if rows.count(">" + text) <= typed or rows[-1:] != [">"]:
                return False
            return shown is None or shown(rows[len(rows) - 1 - rows[::-1].index(">" + text) + 1:])
        return type_command(self.x, text, done, text, timeout)


def window_names(x):
    """The names of the program's visible X windows."""
    ids = x.run_x(["xdotool", "search", "--onlyvisible", "--pid", str(x.program.pid), ""],
                  check=False).split()
    return [x.run_x(["xdotool", "getwindowname", i], check=False).strip() for i in ids]


def start(s, program, run_dir):
    """1: the frame's title, every window, the banner and the prompt in the Command window."""
    s.x.launch(program, ["-XG"], cwd=run_dir)
    dump = s.x.wait_dump(lambda d: d.window("Command Window") is not None and
                         d.window("Code1 Window") is not None, 90, "the windows")
    s.x.wait(lambda: "VANTREL" in window_names(s.x), 30, "the frame titled VANTREL")
    rows = command_rows(dump)
    check(any(row.startswith(BANNER) for row in rows), "the banner: %s" % rows)
    check(rows[-1] == ">", "the prompt: %s" % rows)
    # Without a trace the History window is not shown.
    check(dump.window("History Window")["state"] == "hidden", "History: %s"
          % dump.window("History Window")["state"])
    # The bars, both shown at the top: the tool bar with the run set-up's default buttons, the
    # window bar with its side button and one button per window, History's greyed.
    dump = s.x.wait_dump(lambda d: "toolBar" in d.bars and "windowBar" in d.bars, 30, "the bars")
    tool, windows = dump.bars["toolBar"], dump.bars["windowBar"]
    check((tool["side"], tool["shown"], windows["side"], windows["shown"]) ==
          ("top", True, "top", True), "the bars' sides and visibility: %s" % dump.bars)
    check([b["id"] for b in tool["buttons"]] == DEFAULT_TOOL_BAR, "the tool bar: %s" % tool)
    buttons = [b for b in windows["buttons"] if b["id"] != -1]
    check(sorted(b["id"] for b in buttons) == sorted([WINDOW_BAR_SIDE] + WINDOW_BUTTONS),
          "one button per window: %s" % windows)
    greyed = [b["id"] for b in buttons if not b["enabled"]]
    check(greyed == [WINDOW_BUTTON_HISTORY], "only History greyed: %s" % greyed)
    s.picture("1-start")


def command_window(s):
    """2: L loads the demo (its progress dialog closes), R shows the registers, DB the bytes."""
    dump = s.command("L demo/demo.elf", lambda out: "Complete" in out, 120)
    check(not dump.dialogs, "the progress dialog closed: %s" % dump.dialogs)
    loads(s)
    dump = s.command("R")
    registers = registers_of_r(last_command_output(dump, "R"))
    check(len(registers) == 32, "R shows r0 to r31: %s" % registers)
    dump = s.command("DB 100000")
    out = last_command_output(dump, "DB 100000")
    row = re.match(r"00100000 ((?: +[0-9A-F]{2}){16})  ", out[0]) if out else None
    # The demo's entry code: not the empty memory the board starts with.
    check(row and set(row.group(1).split()) != {"00"}, "DB's row: %s" % out)
    s.picture("3-loaded")


def loads(s):
    """2 (loads by name): the same relative name loads the same program again, although the
    load made the demo's folder the project directory; L alone, answered y, reloads it; a name
    that names no file says so and leaves the demo loaded."""
    x = s.x
    dump = s.command("L demo/demo.elf", lambda out: "Complete" in out, 120)
    loaded = [r for r in last_command_output(dump, "L demo/demo.elf") if r.startswith("Load ")]
    check(loaded and loaded[0].endswith("/demo/demo.elf"), "the file loaded: %s" % loaded)
    # The question names the file the last load opened, by its whole name.
    activate_command_window(x)
    x.type_text("L")
    x.key("Return")
    x.wait_dump(lambda d: command_rows(d)[-2:] == [">L" + loaded[0][len("Load"):],
                                                   "Sure ? (Y/N)"], 30, "the reload question")
    x.type_text("y")
    x.wait_dump(lambda d: command_rows(d)[-1:] == [">"] and
                "Complete" in command_rows(d)[-3:], 120, "the reload")
    s.command("L demo/nothere.elf",
                     lambda out: any("指定ファイルがありません" in r for r in out))
    s.command("X _hanoi", lambda out: any(r.startswith("%08X _hanoi" % HANOI) for r in out))


def menus_while_waiting(s):
    """2 (menus): a WAIT without a time runs until a key. The File menu opened with the mouse and
    closed with Esc, then the Command window's own menu opened with the right button and closed
    with Esc, leave it running: the next key ends it (and is taken by it), so the command typed
    after it runs as typed."""
    x = s.x
    activate_command_window(x)
    x.type_text("WAIT")
    x.key("Return")
    x.wait_dump(lambda d: command_rows(d)[-1:] == [">WAIT"], 30, "the WAIT running")
    # The menu bar lies below the frame's title bar: the first title is File.
    for y in MENU_BAR_ROWS:
        x.click(30, y)
        try:
            x.wait_dump(lambda d: d.menus, 5, "a menu of the menu bar")
            break
        except TimeoutError:
            time.sleep(0.6)  # the next click is no double click
    dump = x.wait_dump(lambda d: d.menus, 1, "the File menu")
    check(dump.menus[0]["title"] == "ﾌｧｲﾙ(&F)", "the menu: %s" % dump.menus[0]["title"])
    x.key("Escape")
    x.wait_dump(lambda d: not d.menus, 20, "the File menu closed")
    left, top, width, height = x.dump().window("Command Window")["geometry"]
    x.click(left + width // 2, top + height // 2 + 60, button=3)
    dump = x.wait_dump(lambda d: d.menus, 20, "the Command window's menu")
    check(dump.menus[0]["name"] == "childMenu", "the menu: %s" % dump.menus[0])
    x.key("Escape")
    x.wait_dump(lambda d: not d.menus, 20, "the Command window's menu closed")
    x.type_text("x")
    dump = s.command("? 1+1", lambda out: out[:1] == ["(int ) 2 (0x2)"])
    rows = command_rows(dump)
    at = len(rows) - 1 - rows[::-1].index(">? 1+1")
    check(rows[at - 1] == ">WAIT", "the x ended the WAIT: %s" % rows[-5:])


def code_window(s):
    """3: a breakpoint on hanoi's line 14 set with the mouse and F9 shows in the Break window; F5
    runs to it; F10 steps to line 15; F8 traces; F7 runs to the code cursor; Ctrl+F5 returns."""
    x = s.x
    s.command("V hanoi")
    dump = x.wait_dump(lambda d: row_of(code(d), "0014|  ++moves;") >= 0, 30, "hanoi's source")
    line14 = row_of(code(dump), "0014|  ++moves;")
    line15 = row_of(code(dump), "0015|  hanoi(disks - 1, via, to, from);")
    line16 = row_of(code(dump), "0016|  return moves;")
    check(line15 == line14 + 1 and line16 == line15 + 1, "hanoi's rows: %s" % code(dump)["rows"])
    breaks_before = len([r for r in dump.window("Break Window")["rows"] if r.strip()])

    dump = click_row(x, dump, line14)
    x.key("F9")
    dump = x.wait_dump(lambda d: rows_with(code(d), ATTRIBUTE_BREAKPOINT, 5) == {line14} and
                       len([r for r in d.window("Break Window")["rows"] if r.strip()]) >
                       breaks_before, 20, "the breakpoint's mark and its Break window line")

    x.key("F5")
    dump = x.wait_dump(lambda d: line14 in rows_with(code(d), ATTRIBUTE_PC_ROW) and
                       d.status["pc"] != "", 30, "the stop at the breakpoint")
    stop_pc = dump.status["pc"]
    s.picture("4-stopped-in-hanoi")

    x.key("F10")
    dump = x.wait_dump(lambda d: line15 in rows_with(code(d), ATTRIBUTE_PC_ROW) and
                       d.status["pc"] != stop_pc, 30, "Step to line 15")
    step_pc = dump.status["pc"]
    # In source view Trace steps one source line into calls: from line 15 into hanoi, at its
    # start. The steps take several ticks, and meanwhile the PC field shows the PC of each tick
    # while the PC row stays on line 15; the pane is drawn at the PC after the stop, in the
    # tick that shows the PC it stopped at.
    x.key("F8")
    dump = x.wait_dump(lambda d: d.status["pc"] not in (step_pc, "") and
                       rows_with(code(d), ATTRIBUTE_PC_ROW) - {line15}, 30, "Trace")
    trace_pc = dump.status["pc"]
    check(int(trace_pc, 16) == HANOI, "Trace from %s into hanoi: %s" % (step_pc, trace_pc))

    # Come: the code cursor on line 16 and F7 (the innermost call returns there first).
    dump = activate(x, "Code Window", "0")
    line16 = row_of(code(dump), "0016|  return moves;")
    dump = click_row(x, dump, line16)
    x.key("F7")
    dump = x.wait_dump(lambda d: line16 in rows_with(code(d), ATTRIBUTE_PC_ROW) and
                       d.status["pc"] != trace_pc, 30, "Come to line 16")

    # Return: back in the caller, one frame out.
    come_pc = dump.status["pc"]
    x.key("ctrl+F5")
    dump = x.wait_dump(lambda d: d.status["pc"] not in (come_pc, "") and
                       not any(r.startswith("0016|  return moves;") and
                               any(run[0] == n and run[3] == ATTRIBUTE_PC_ROW
                                   for run in code(d)["runs"])
                               for n, r in enumerate(code(d)["rows"])), 30, "Return")
    return line14


def mouse(s):
    """4: Shift+click traces and Shift+right-click steps (the click that places the code cursor is
    the code window step's); a double click on a word of the source inspects it; a right click
    opens the window's own menu at the pointer."""
    x = s.x
    dump = x.wait_dump(lambda d: code(d)["active"], 20, "the Code window active")
    left, top, width, height = code(dump)["geometry"]
    at = (left + width // 2, top + height // 2 + 60)
    for action, button in (("Trace", 1), ("Step", 3)):
        # Each goes to another source line: done once the PC row has moved there (the PC field
        # shows the PCs on the way before).
        before = x.dump()
        pc_rows = rows_with(code(before), ATTRIBUTE_PC_ROW)
        x.run_x(["xdotool", *x.move(*at), "keydown", "shift", "click", str(button),
                 "keyup", "shift"])
        x.wait_dump(lambda d: d.status["pc"] not in (before.status["pc"], "") and
                    rows_with(code(d), ATTRIBUTE_PC_ROW) not in (set(), pc_rows), 30,
                    "Shift+button %d: %s" % (button, action))
        time.sleep(0.6)  # the gap that keeps the next click from being a double click

    # A double click on the global `moves` in hanoi's source: an inspector of it opens (the
    # engine inspects the word at the code cursor's cell); Esc closes it and gives the Code
    # window back.
    point_at_moves(s)
    x.run_x(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"])
    dump = x.wait_dump(lambda d: [w for w in d.windows if w["key"] == "Inspect Window"], 30,
                       "the inspector opened by the double click")
    inspector = [w for w in dump.windows if w["key"] == "Inspect Window"][0]
    check(inspector["rows"] and "moves = " in inspector["rows"][0],
          "the inspector shows moves: %s" % inspector["rows"][:2])
    x.wait_dump(lambda d: [w for w in d.windows if w["key"] == "Inspect Window" and w["active"]],
                20, "the inspector active")
    x.key("Escape")
    dump = x.wait_dump(lambda d: not [w for w in d.windows if w["key"] == "Inspect Window"] and
                       code(d)["active"], 30, "the inspector closed, the Code window active")
    time.sleep(0.6)  # the gap that keeps the next click from being a double click

    # A right click opens the Code window's own menu, its top left corner at the pointer; Esc
    # closes it.
    at = (left + width // 2, top + height // 2 + 40)
    x.run_x(["xdotool", *x.move(*at), "click", "3"])
    dump = x.wait_dump(lambda d: d.menus, 30, "the child menu")
    menu = dump.menus[0]
    check((menu["name"], menu["title"]) == ("childMenu", "ｺｰﾄﾞ(&C)"), "the menu: %s" % menu)
    check(menu["geometry"][:2] == at, "the menu at the pointer %s: %s" % (at, menu["geometry"]))
    items = [i["text"].split(" ")[0] for i in menu["items"] if not i["separator"]]
    check(items[:2] == ["ｲﾝｽﾍﾟｸﾄ(&I)", "ｳｫｯﾁ(&W)"] and
          all(i["enabled"] for i in menu["items"][:2]), "the menu's items: %s" % menu["items"])
    x.key("Escape")
    x.wait_dump(lambda d: not d.menus, 20, "the menu closed")
    time.sleep(0.6)  # the gap that keeps the next click from being a double click


def point_at_moves(s):
    """Shows hanoi's source in the Code window, puts the code cursor on line 14 or 16 (the one
    that is not the PC row, where the cursor's mark does not show) and the pointer on the middle
    of its `moves`, and brings the Code window forward; the dump then."""
    x = s.x
    s.command("V hanoi")
    dump = activate(x, "Code Window", "0")
    dump = x.wait_dump(lambda d: row_of(code(d), "0014|  ++moves;") >= 0 and
                       row_of(code(d), "0016|  return moves;") >= 0, 30, "hanoi's source")
    row = row_of(code(dump), "0014|  ++moves;")
    if row in rows_with(code(dump), ATTRIBUTE_PC_ROW):
        row = row_of(code(dump), "0016|  return moves;")
    dump = click_row(x, dump, row)  # leaves the pointer on the row
    time.sleep(0.6)  # the gap that keeps the next click from being a double click
    pointer_y = x.pointer()[1]
    left = code(dump)["geometry"][0]
    column = code(dump)["rows"][row].index("moves") + 2
    x.move_pointer(left + column * CELL_WIDTH + 4, pointer_y)
    return dump


def selection(s):
    """5: in the Command window a drag within a row copies the word under it, a drag over two
    rows copies both rows, each with CR LF; in the Code window showing source a drag over two
    rows copies both without their line numbers, each with CR LF."""
    x = s.x
    dump = s.command("? 1234+1")
    rows = command_rows(dump)
    result = len(rows) - 2
    check(rows[result - 1:] == [">? 1234+1", "(int ) 1235 (0x4D3)", ">"], "the rows: %s" % rows[-4:])
    # Within the row: from the '2' of 1235 to its '3', the word snapped whole.
    clip = drag(x, (result, 8), (result, 9))
    check(clip == "1235", "the word on the clipboard: %r" % clip)
    # Over two rows: the command and its result.
    clip = drag(x, (result - 1, 4), (result, 4))
    lines = clip.split("\r\n")
    check(clip.count("\r\n") == 2 and clip.endswith("\r\n") and
          [line.rstrip(" ") for line in lines[:2]] == rows[result - 1:result + 1],
          "both rows, each with CR LF: %r" % clip)

    # The Code window in source view: two of hanoi's lines, from a column past the number; the
    # first is not the PC row, where the code cursor's mark that the press is placed by does not
    # show.
    s.command("V hanoi")
    dump = activate(x, "Code Window", "0")
    dump = x.wait_dump(lambda d: row_of(code(d), "0012|") >= 0 and row_of(code(d), "0016|") >= 0,
                       30, "hanoi's source")
    pc_rows = rows_with(code(dump), ATTRIBUTE_PC_ROW)
    first = [row_of(code(dump), "%04d|" % n) for n in (14, 12, 15)
             if row_of(code(dump), "%04d|" % n) not in pc_rows][0]
    rows = code(dump)["rows"]
    check(rows[first + 1].startswith("%04d|" % (int(rows[first][:4]) + 1)),
          "the next line below: %s" % rows)
    # The press is placed from where the code cursor's click on the row found it (the Code
    # window's rows lie below the bars, farther down than the Command window's guess).
    left, top, _, _ = code(dump)["geometry"]
    dump = click_row(x, dump, first)
    y_offset = x.pointer()[1] - top - first * CELL_HEIGHT - CELL_HEIGHT // 2
    time.sleep(0.6)  # the gap that keeps the press from being a double click
    clip = drag(x, (first, 8), (first + 1, 8), "Code Window", y_offset)
    lines = clip.split("\r\n")
    check(clip.count("\r\n") == 2 and clip.endswith("\r\n") and
          [line.rstrip(" ") for line in lines[:2]] == [rows[first][5:], rows[first + 1][5:]],
          "both source rows without their line numbers, each with CR LF: %r" % clip)
    # The code cursor's mark, taken off for the drag, is back on its line at once.
    x.wait_dump(lambda d: cursor_row(d) == first, 20, "the code cursor's mark after the drag")


def drag(x, start, end, key="Command Window", y_offset=40):
    """Drags with the left button from cell `start` to cell `end` (row, column) of the window
    `key`, held long enough to select; the clipboard after the release. The press is placed
    `y_offset` pixels below the window's top (the frame's client lies below its title bar and
    menu), and again until the dump shows the selection starting on the anchor row."""
    window = x.dump().window(key)
    left, top, _, _ = window["geometry"]
    (row, column), (to_row, to_column) = start, end
    for attempt in range(4):
        y = top + y_offset + row * CELL_HEIGHT + CELL_HEIGHT // 2
        before = x.clipboard()
        x.run_x(["xdotool", *x.move(left + column * CELL_WIDTH + 4, y), "mousedown", "1"])
        # The hold is the input: more than four heartbeat ticks (a quicker drag selects
        # nothing), longer on each retry since a busy machine delays the ticks.
        time.sleep(0.5 + 0.5 * attempt)
        # Across: along the row, then down a few pixels at a time until the dump shows the
        # rows selected (a jump straight to the end may be taken as a click).
        to_x = left + to_column * CELL_WIDTH + 4
        dump = None
        for step in range(4 + (to_row - row) * CELL_HEIGHT // 3 + 4):
            to_y = y + min(step * 3, (to_row - row) * CELL_HEIGHT + CELL_HEIGHT // 2 - 1)
            x.move_pointer(to_x, to_y)
            time.sleep(0.15)  # the pace of the hand, an input
            dump = x.dump()
            if len(selected_rows(dump, key)) == to_row - row + 1:
                break
        x.run_x(["xdotool", "mouseup", "1"])
        got = selected_rows(dump, key)
        end_time = time.monotonic() + (10 if got else 1)
        clip = before
        while time.monotonic() < end_time and clip == before:
            clip = x.clipboard()
            time.sleep(0.1)  # the poll's interval
        x.wait_dump(lambda d: not selected_rows(d, key), 10, "the highlight gone after the copy")
        time.sleep(0.6)  # the gap that keeps the next press from being a double click
        if got and got[0] == row and got[-1] == to_row:
            return clip
        if got:
            y_offset += (row - got[0]) * CELL_HEIGHT
    raise Failure("the drag did not select rows %d to %d" % (row, to_row))


def selected_rows(dump, key):
    window = dump.window(key)
    return sorted({run[0] for run in window["runs"] if run[3] & SELECTED})


def window_keys(s):
    """6: Ctrl+W in the Code window watches the global at the code cursor; each window key brings
    its window forward, a second press minimises it; Ctrl+Tab moves to the next shown window; F4
    in the memo finds a text and Ctrl+F4 its next hit."""
    x = s.x
    # Ctrl+W on hanoi's `moves`: a click puts the code cursor on the word, the key adds its
    # watch line (the engine takes the word at the code cursor's cell).
    lines = watch_lines(x.dump())
    check(not any("moves" in line for line in lines), "no watch on moves yet: %s" % lines)
    point_at_moves(s)
    x.run_x(["xdotool", "click", "1"])
    x.key("ctrl+w")
    dump = x.wait_dump(lambda d: len(watch_lines(d)) == len(lines) + 1, 30,
                       "the watch line of moves")
    check(re.fullmatch(r" *\d+\|.\(int \)moves = \d+ \(0x[0-9A-F]+\)", watch_lines(dump)[-1]),
          "the watch line of moves: %s" % watch_lines(dump))
    check(not [w for w in dump.windows if w["key"] == "Inspect Window"],
          "no inspector opened: %s" % [w["key"] for w in dump.windows])
    # The Watch window came forward with its new line; the heartbeat gives the Code window the
    # keys back a few ticks later, before the window keys below.
    x.wait_dump(lambda d: code(d)["active"] and not d.window("Watch Window")["active"], 30,
                "the Code window active again")

    for letter, key in WINDOW_KEYS:
        activate(x, key, letter)
        x.key("ctrl+alt+" + letter)
        x.wait_dump(lambda d: d.window(key)["state"] == "minimised", 20, key + " minimised")
    # Ctrl+Tab goes to the next shown window in kind order, past the minimised ones.
    for letter, key in (("b", "Break Window"), ("c", "Command Window"), ("0", "Code Window")):
        activate(x, key, letter)
    for key in ("Break Window", "Command Window", "Code Window"):
        x.key("ctrl+Tab")
        x.wait_dump(lambda d: d.window(key)["active"], 20, "Ctrl+Tab to the " + key)

    # In the memo F4 finds a text: its first hit is selected.
    activate(x, "Memo Window", "e")
    x.type_text("note one")
    x.key("Return")
    x.type_text("note two")
    x.key("Return", "Up", "Up")  # (Home would turn to the code window)
    x.wait_dump(lambda d: d.window("Memo Window")["rows"][:2] == ["note one", "note two"], 20,
                "the memo's two lines")
    x.key("F4")
    _, dialog = x.wait_dialog("FindDialog", 30, "the find dialog active")
    check(dialog["title"] == FIND_TITLE, "the find dialog's title: %s" % dialog)
    x.type_text("note")
    x.key("Return")
    x.wait_dump(lambda d: not d.dialogs and memo_selection(d) == (0, 0, 3), 30, "the first hit")
    # Ctrl+F4 finds the same text again: the hit on the second line, the memo still there.
    x.key("ctrl+F4")
    dump = x.wait_dump(lambda d: memo_selection(d) == (1, 0, 3), 30, "the next hit")
    check(dump.window("Memo Window")["active"] and
          dump.window("Memo Window")["rows"][:2] == ["note one", "note two"],
          "the memo active with its text: %s" % dump.window("Memo Window"))


def memo_selection(dump):
    """The memo's selected span as (row, first column, last column), None when none or more."""
    runs = [run[:3] for run in dump.window("Memo Window")["runs"] if run[3] & SELECTED]
    return runs[0] if len(runs) == 1 else None


def break_window(s):
    """8: Ins and a function's name add a line, F9 switches it between E and D, Del removes it; with
    all 15 breakpoints set, Ins beeps and opens no dialog."""
    x = s.x
    dump = activate(x, "Break Window", "b")
    lines = breakpoint_lines(dump)
    x.key("Insert")
    # Typed only once the dialog has the keyboard: until then the keys go to the frame.
    dump, _ = x.wait_dialog("BreakPointDialog", 30, "the breakpoint dialog")
    x.type_text("main")
    x.key("Return")
    dump = x.wait_dump(lambda d: not d.dialogs and len(breakpoint_lines(d)) == len(lines) + 1, 30,
                       "the new breakpoint's line")
    added = [line for line in breakpoint_lines(dump) if line not in lines]
    check(len(added) == 1 and " E " in added[0], "the added line: %s" % added)
    row = dump.window("Break Window")["rows"].index(added[0])
    move_cursor(x, "Break Window", row)
    x.key("F9")
    dump = x.wait_dump(lambda d: d.window("Break Window")["rows"][row][:6].endswith("D"), 30,
                       "the breakpoint disabled")
    x.key("F9")
    dump = x.wait_dump(lambda d: d.window("Break Window")["rows"][row][:6].endswith("E"), 30,
                       "the breakpoint enabled again")
    x.key("Delete")
    dump = x.wait_dump(lambda d: len(breakpoint_lines(d)) == len(lines), 30, "the line removed")

    # Filled up from the Command window, then Ins in the Break window only beeps.
    for n in range(len(lines), MAX_BREAKPOINTS):
        s.command("BP %X" % (0x100000 + 2 * n))
    # BP lists them all, the 15th last (its first rows scroll out of the window).
    activate_command_window(x)
    type_command(x, "BP", lambda rows: rows[-1:] == [">"] and rows[-2].startswith("15  E  0010001C"),
                 "BP listing 15 breakpoints")
    dump = activate(x, "Break Window", "b")
    # The window shows its last lines: the 15th is there.
    check(breakpoint_lines(dump)[-1].startswith(" 15  E"), "the Break window's lines: %s"
          % dump.window("Break Window")["rows"])
    beeps = dump.beeps
    x.key("Insert")
    dump = x.wait_dump(lambda d: d.beeps == beeps + 1, 20, "the beep")
    check(not dump.dialogs, "no dialog opened: %s" % dump.dialogs)
    # A dialog that Ins opened late would be there when the next command has run.
    dump = s.command("BC *")
    check(not dump.dialogs, "no dialog opened: %s" % dump.dialogs)
    dump = s.command("BP")
    check(not [r for r in last_command_output(dump, "BP") if re.match(r"\s*\d+\s+[ED]\s", r)],
          "BC * cleared them: %s" % last_command_output(dump, "BP"))


def breakpoint_lines(dump):
    return [r for r in dump.window("Break Window")["rows"][1:] if re.match(r"\s+\d+\s+[ED]\s", r)]


def paste(s):
    """10: two commands put on the clipboard run one after the other at Shift+Ins; a key pressed
    while a long paste is typed stops it."""
    x = s.x
    activate_command_window(x)
    x.set_clipboard("? 1+2\r\n? 3*4\n")
    x.key("shift+Insert")
    dump = x.wait_dump(lambda d: "(int ) 12 (0xC)" in command_rows(d), 30, "both results")
    rows = command_rows(dump)
    first = len(rows) - 1 - rows[::-1].index(">? 1+2")
    check(rows[first:first + 4] == [">? 1+2", "(int ) 3 (0x3)", ">? 3*4", "(int ) 12 (0xC)"],
          "the pasted commands: %s" % rows)

    # A long paste, and a key while it is typed: it stops before the last command ran.
    x.set_clipboard("".join("? %d\r\n" % (LONG_PASTE_BASE + n) for n in range(LONG_PASTE)))
    x.key("shift+Insert")
    x.wait_dump(lambda d: any(r.startswith(">? %d" % LONG_PASTE_BASE) for r in command_rows(d)),
                30, "the long paste begun")
    x.key("space")
    dump = stable_dump(x, lambda d: command_rows(d)[-1:] == [">"], "the paste stopped")
    rows = command_rows(dump)
    ran = [int(r[3:]) - LONG_PASTE_BASE for r in rows if re.fullmatch(r">\? \d+", r)
           and int(r[3:]) >= LONG_PASTE_BASE]
    check(ran and max(ran) < LONG_PASTE - 1, "the paste stopped before its end: %s" % rows[-6:])
    # The key that stopped it was dropped: the prompt takes a command as before.
    dump = s.command("? 5*5", lambda out: "(int ) 25 (0x19)" in out)


def stable_dump(x, predicate, what, quiet=2.0, timeout=60):
    """Waits until the dump satisfies `predicate` and its windows stay unchanged for `quiet`
    seconds; that dump."""
    return x.wait_rest(predicate, quiet, timeout, what)


def escape_while_running(s):
    """3 (Esc): a program that loops runs until Esc, which the status bar reports."""
    x = s.x
    s.command("L run_prog.elf", lambda out: "Complete" in out)
    activate_command_window(x)
    x.type_text("G")
    x.key("Return")
    x.wait_dump(lambda d: d.status["message"].startswith("ターゲット実行中"), 30, "the running target")
    s.picture("2-running")
    x.key("Escape")
    x.wait_dump(lambda d: d.status["message"] == "強制ブレーク", 30, "the break's status message")
    x.wait_dump(lambda d: "spin()" in command_rows(d), 20, "the stop in spin")


def exit_program(s):
    """12: File > Exit asks "Exit VANTREL"; Return ends the program with exit code 0."""
    x = s.x
    activate_command_window(x)
    x.key("alt+f")
    x.key("x")
    dump = x.wait_dump(lambda d: d.dialogs, 30, "the exit question")
    check(dump.dialogs[0]["title"] == "Exit VANTREL", "the question: %s" % dump.dialogs)
    s.picture("5-exit")
    question = dump.dialogs[0]
    left, top, width, _ = (int(v) for v in question["geometry"].split(","))
    x.click_until_active(left + width // 2, max(top - 8, 0), "Exit VANTREL")
    x.key("Return")
    code_ = x.exit_code(60)
    check(code_ == 0, "exit code %s\n%s" % (code_, x.log()))


def run(args):
    with xsession.work_folder("vantrel-demo-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        # A load makes the program's folder the current one: beside the project file, the
        # looping program leaves the demo's path as the run set-up has it.
        shutil.copy(os.path.join(args.source_dir, LOOPING_PROGRAM), run_dir)
        if args.artifacts:
            os.makedirs(args.artifacts, exist_ok=True)
        with xsession.XSession(work) as x:
            s = Session(x, args.artifacts)
            s.grab = args.grab
            start(s, args.program, run_dir)
            escape_while_running(s)
            command_window(s)
            menus_while_waiting(s)
            code_window(s)
            mouse(s)
            selection(s)
            window_keys(s)
            memory(s)
            break_window(s)
            watch_and_inspect(s)
            delete_watches(s)
            paste(s)
            io_window(s)
            exit_program(s)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--source-dir!", "--grab", "--artifacts"))
