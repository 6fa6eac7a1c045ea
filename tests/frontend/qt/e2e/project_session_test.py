"""End to end: the project file after a window session, and a restart that brings it back.

In one start of `vantrel` on the simulated board (a copy of run/ whose project file shows the
I/O window) a person moves the I/O splitter and switches the I/O list to titles, moves and
resizes the Memory window, maximises the frame, gives the Code window another font size,
switches the Register window to decimal values and system registers, loads the demo and sets two
breakpoints (one disabled, one with a command) and the decimal radix, docks the tool bar at the
left, hides the window bar, saves user layout 2 and exits. The project file then holds CR LF
lines, one trailing ^Z, the ten sections in table order and no temporary file beside it; "%SYS"
has the sixteen window lines in index order and in the line format, with what was changed, the
bar and option lines; "%USR2" holds the saved layout, the other layouts and the text sections
are byte for byte as before, "%BRK" lists both breakpoints and "%DIR" the real folder. A restart
shows the same placement, font, register and I/O options, the command history under Shift+F2
(which also reloads the demo and checks the radix), the same BP listing once BL has restored the
breakpoints; its exit saves the same client area and bars again.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import check  # noqa: E402
from list_windows_test import activate, last_command_output, type_in_command_window  # noqa: E402

PROJECT = "ZVNZ850UZO1C.JPJ"
SECTIONS = ["%SYS", "%USR1", "%USR2", "%USR3", "%BRK", "%OPT", "%DIR", "%PRJ", "%TRC", "%END"]
WINDOW_KEYS = ["Watch Window", "Memory Window", "Register Window", "Stack Window",
               "Local Window", "Back Trace Window", "Break Window", "Memo Window",
               "History Window", "Inspect Window", "I/O Window", "Command Window",
               "Code Window", "Code1 Window", "Frame Window", "Client Window"]
# A window line: [left,top,right,bottom],show,z-order,[colours],flag,[nine font values],face.
WINDOW_LINE = re.compile(r"^\[(-?\d+),(-?\d+),(-?\d+),(-?\d+)\],(\d+),(\d+),"
                         r"\[(-?\d+),(-?\d+),(-?\d+)\],(\d+),\[(-?\d+(?:,-?\d+){8})\],(.*)$")
TOOL_BAR_ENTRIES = "406,407,-1,411,413,414,415,416,-1,422,423,-1,419,-1,420"

# Where things lie in the frame's top-level window (Fusion style, the fonts of scripts/setup.sh):
# the menu bar's height, the height of the bars' row at the top, the width of the tool bar at
# the left, and the tool bar's side button (its last) while the bars share the top row.
MENU_BAR = 19
BAR_ROW = 31
BAR_COLUMN = 31
TOOL_BAR_SIDE_BUTTON = (293, 34)
# A child window's title bar height and its frame's width.
TITLE = 23
BORDER = 3

MEMORY_MOVED = (360, 350)
MEMORY_SIZE = (600, 250)
CODE_FACE = "IPAGothic"
CODE_PIXELS = 20
SPLIT_MOVE = -60
# The breakpoints: hanoi disabled, main with a command.
BREAKPOINT_COMMANDS = ["BP hanoi", "BP main,,R", "BD 1"]
SAVED_BREAKPOINTS = b"D hanoi,1\r\nE main,1,R\r\n"
RADIX_CHECK = "? 20"
RADIX_DECIMAL = "(int ) 20 (0x14)"
SYSTEM_REGISTERS_ITEM = "ｼｽﾃﾑﾚｼﾞｽﾀ表示(&0)"


# -- the project file --

def split_sections(data):
    """The file's sections: (header, its bytes from the header to the next header) in order."""
    found = []
    for match in re.finditer(rb"(?m)^(%[A-Z0-9]+)\r\n", data):
        if match.group(1).decode() in SECTIONS:
            found.append((match.group(1).decode(), match.start()))
    sections = []
    for i, (name, start) in enumerate(found):
        end = found[i + 1][1] if i + 1 < len(found) else len(data)
        sections.append((name, data[start:end]))
    return sections


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def section_lines(section):
    """The lines of a section's body (its bytes behind the header, without the ^Z)."""
    body = section.rstrip(b"\x1a").decode("cp932")
    return body.split("\r\n")[1:-1]


def key_values(lines):
    pairs = []
    for line in lines:
        key, _, values = line.partition("=")
        pairs.append((key, values))
    return pairs


def window_line(values):
    match = WINDOW_LINE.match(values)
    check(match is not None, "a window line in the line format: %r" % values)
    numbers = [int(v) for v in match.groups()[:10]]
    font = [int(v) for v in match.group(11).split(",")]
    return {"rect": numbers[0:4], "show": numbers[4], "z": numbers[5], "colours": numbers[6:9],
            "flag": numbers[9], "font": font, "face": match.group(12)}


def show_io_window(project):
    """The run set-up keeps the I/O window minimised: the copy shows it where its line puts it,
    in front of the others."""
    with open(project, "rb") as f:
        data = f.read()
    # The I/O window takes the Code window's place at the end of the stacking order.
    swaps = [(b"\r\nI/O Window=[760,0,1272,600],1,3,", b"\r\nI/O Window=[760,0,1272,600],0,13,"),
             (b"\r\nCode Window=[0,0,760,540],0,13,", b"\r\nCode Window=[0,0,760,540],0,3,")]
    system_end = data.index(b"\r\n%USR1\r\n")
    system, rest = data[:system_end], data[system_end:]
    for old, new in swaps:
        check(system.count(old) == 1, "the run set-up's line %r" % old)
        system = system.replace(old, new)
    with open(project, "wb") as f:
        f.write(system + rest)


# -- the frame on the screen --

class Frame:
    """The frame's top-level window: where its client area lies on the screen, from the bars'
    places in it."""

    def __init__(self, x):
        self.x = x
        ids = []

        def found():
            ids[:] = x.run_x(["xdotool", "search", "--name", "^VANTREL$"], check=False).split()
            return bool(ids)
        x.wait(found, 30, "the frame's window")
        self.id = ids[0]
        self.tool_bar_left = False
        self.bars_at_top = True

    def origin(self):
        # xdotool's own geometry query counts the window manager's frame twice: the pointer
        # moved to the window's corner tells where it is. The query follows the move on the same
        # connection, so it reads the moved pointer (a move with --sync to where the pointer
        # stands already would wait 15 seconds for a motion that never comes).
        out = self.x.run_x(["xdotool", "mousemove", "--window", self.id, "0", "0",
                            "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def height(self):
        out = self.x.run_x(["xdotool", "getwindowgeometry", self.id])
        return int(re.search(r"Geometry: \d+x(\d+)", out).group(1))

    def client(self):
        left, top = self.origin()
        return (left + (BAR_COLUMN if self.tool_bar_left else 0),
                top + MENU_BAR + (BAR_ROW if self.bars_at_top else 0))


def drag(x, start, end):
    """Presses the left button at `start`, moves in two steps to `end` and lets it go, at the
    pace of a hand (the pauses are the input: the X server delivers the press, the moves and the
    release in their order whatever the program's speed); the caller waits for what the drag
    does."""
    x.run_x(["xdotool", *x.move(*start), "mousedown", "1"])
    time.sleep(0.3)  # the hand's pause, an input
    middle = ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
    x.run_x(["xdotool", "mousemove", "--sync", str(middle[0]), str(middle[1])])
    time.sleep(0.2)  # the hand's pause, an input
    x.run_x(["xdotool", "mousemove", "--sync", str(end[0]), str(end[1])])
    time.sleep(0.3)  # the hand's pause, an input
    x.run_x(["xdotool", "mouseup", "1"])


def geometry(dump, key):
    return dump.window(key)["geometry"]


def open_dialog(x, keys, name):
    """Opens a dialog with `keys` and waits until it is the active window, so that the keys
    typed next reach it."""
    for key in keys:
        x.key(key)
    return x.wait_dialog(name, 30, "the dialog %s with the keyboard" % name)[1]


def activate_by_title(x, frame, key):
    """Clicks a window's title bar until the dump says it is the active window (a click that a
    busy screen gives the window manager before the window is up is not taken; another click
    on the title of a window that is not active does no harm)."""
    for _ in range(5):
        dump = x.dump()
        if dump.window(key)["active"]:
            return dump
        left, top = frame.client()
        wx, wy, ww, _ = geometry(dump, key)
        x.click(left + wx + ww // 2, top + wy + TITLE // 2)
        try:
            return x.wait_dump(lambda d: d.window(key)["active"], 6, key + " active")
        except TimeoutError:
            pass
    return x.wait_dump(lambda d: d.window(key)["active"], 1, key + " active")


def exit_program(x):
    """File > Exit, and Return in the question once it has the keyboard."""
    x.key("alt+f")
    x.key("x")
    dump = x.wait_dump(lambda d: any(g["title"] == "Exit VANTREL" for g in d.dialogs), 60,
                       "the close question")
    question = [g for g in dump.dialogs if g["title"] == "Exit VANTREL"][0]
    left, top, width, _ = (int(v) for v in question["geometry"].split(","))
    x.click_until_active(left + width // 2, max(top - 8, 0), "Exit VANTREL")
    x.key("Return")
    code = x.exit_code(60)
    check(code == 0, "exit code %s\n%s" % (code, x.log()))


def settled(x, read, what):
    """What `read` gives from the dump once the dump has been at rest for 0.6 s (a window may
    still be drawing its rows; the rest interval is the input)."""
    return read(x.wait_rest(lambda d: True, 0.6, 30, what + " settled"))


def placement(dump):
    return {w["key"]: (w["geometry"], w["state"]) for w in dump.windows}


# -- the session --

def first_run(x, program, run_dir):
    """Every change of the session; returns what the checks compare with."""
    x.launch(program, ["-XG"], cwd=run_dir)
    dump = x.wait_dump(lambda d: d.window("Code1 Window") is not None and
                       d.window("I/O Window")["rows"], 90, "the windows")
    frame = Frame(x)
    seen = {}

    # I/O: the splitter dragged to the left, then the list's titles from the window's menu.
    check(geometry(dump, "I/O Window") == (760, 0, 512, 600) and
          dump.window("I/O Window")["state"] == "normal", "the I/O window shown: %s"
          % (dump.window("I/O Window"),))
    short_rows = dump.window("I/O Window")["rows"]
    activate_by_title(x, frame, "I/O Window")
    left, top = frame.client()
    splitter = (left + 760 + BORDER + 200 + 2, top + TITLE + 150)
    drag(x, splitter, (splitter[0] + SPLIT_MOVE, splitter[1]))
    seen["split"] = 200 + SPLIT_MOVE + 2
    x.key("alt+i")
    x.key("t")
    x.wait_dump(lambda d: d.window("I/O Window")["rows"] != short_rows, 30,
                "the I/O list with titles")
    seen["io_rows"] = settled(x, lambda d: d.window("I/O Window")["rows"], "the I/O list")

    # Memory: its title bar dragged, then its lower right corner.
    dump = activate(x, "Memory Window", "m")
    left, top = frame.client()
    mx, my, mw, mh = geometry(dump, "Memory Window")
    drag(x, (left + mx + mw // 2, top + my + TITLE // 2),
         (left + MEMORY_MOVED[0] + mw // 2, top + MEMORY_MOVED[1] + TITLE // 2))
    dump = x.wait_dump(lambda d: geometry(d, "Memory Window")[:2] == MEMORY_MOVED, 30,
                       "the Memory window moved")
    corner = (left + MEMORY_MOVED[0] + mw - 2, top + MEMORY_MOVED[1] + mh - 2)
    drag(x, corner, (corner[0] + MEMORY_SIZE[0] - mw, corner[1] + MEMORY_SIZE[1] - mh))
    x.wait_dump(lambda d: geometry(d, "Memory Window") == MEMORY_MOVED + MEMORY_SIZE, 30,
                "the Memory window sized")

    # The frame maximised with a double click on its title bar.
    before = frame.height()
    x.run_x(["xdotool", *x.move(640, 8), "click", "--repeat", "2",
             "--delay", "80", "1"])
    x.wait(lambda: frame.height() > before, 30, "the frame maximised")

    # Code: another face and size from Settings > Font (its F is the first of two items with
    # that key: Return chooses it).
    dump = activate(x, "Code Window", "0")
    rows_before = len(dump.window("Code Window")["rows"])
    open_dialog(x, ["alt+o", "f", "Return"], "fontDialog")
    # The chooser offers the faces whose cells are fixed, full-width characters two cells wide:
    # of the fonts scripts/setup.sh installs only IPAGothic, so only the size changes.
    x.key("Tab")
    x.key("ctrl+a")
    x.type_text(str(CODE_PIXELS))
    x.key("Return")
    x.wait_dump(lambda d: not d.dialogs and len(d.window("Code Window")["rows"]) < rows_before,
                30, "the Code window in its new font")
    seen["code_rows"] = settled(x, lambda d: len(d.window("Code Window")["rows"]),
                                "the Code window's rows")

    # Register: decimal values (F9) and the system registers (its popup's 0, opened with a
    # right click: in the menu bar its R is the Run menu's too).
    dump = activate(x, "Register Window", "r")
    x.key("F9")
    dump = x.wait_dump(lambda d: d.window("Register Window")["rows"][0].endswith(")"), 30,
                       "the registers in decimal too")
    left, top = frame.client()
    rx, ry, rw, rh = geometry(dump, "Register Window")
    x.click(left + rx + rw // 2, top + ry + rh // 2, button=3)
    # The key goes to the popup once it is up; the popup closes when its item has been taken.
    x.wait_dump(lambda d: any(item.get("text") == SYSTEM_REGISTERS_ITEM for m in d.menus
                              for item in m["items"]), 30, "the Register window's popup")
    x.key("0")
    x.wait_dump(lambda d: not d.menus, 30, "the popup closed by its item")

    # The demo, two breakpoints and the decimal radix.
    type_in_command_window(x, "L demo/demo.elf", lambda out: "Complete" in out)
    for command in BREAKPOINT_COMMANDS + ["N 10"]:
        type_in_command_window(x, command)
    # A prompt may show while the rows above it are still being drawn: the waits are for the
    # whole output.
    dump = type_in_command_window(x, "BP", lambda out: len(out) == 4 and
                                  out[2].endswith(": R"))
    seen["bp"] = last_command_output(dump, "BP")
    check(" D " in seen["bp"][1] and " E " in seen["bp"][2], "BP lists both breakpoints: %s"
          % seen["bp"])
    type_in_command_window(x, RADIX_CHECK, lambda out: out[:1] == [RADIX_DECIMAL])

    # The tool bar to the left with its side button, the window bar hidden from the View menu,
    # user layout 2 saved from the Window menu.
    origin = frame.origin()
    x.click(origin[0] + TOOL_BAR_SIDE_BUTTON[0], origin[1] + TOOL_BAR_SIDE_BUTTON[1])
    x.wait_dump(lambda d: d.bars["toolBar"]["side"] == "left", 30, "the tool bar at the left")
    frame.tool_bar_left = True
    x.key("alt+v")
    x.key("w")
    x.wait_dump(lambda d: not d.bars["windowBar"]["shown"], 30, "the window bar hidden")
    frame.bars_at_top = False
    project = os.path.join(run_dir, PROJECT)
    user2 = dict(split_sections(read_bytes(project)))["%USR2"]
    x.key("alt+w")
    x.key("5")
    x.wait(lambda: dict(split_sections(read_bytes(project)))["%USR2"] != user2, 30,
           "user layout 2 saved")
    seen["placement"] = settled(x, placement, "the placement")
    seen["frame"] = (frame.origin(), frame.height())
    exit_program(x)
    return seen


def check_file(data, shipped, seen, run_dir):
    """The project file as the exit wrote it."""
    check(data.count(b"\x1a") == 1 and data.endswith(b"\x1a"), "one ^Z, at the end")
    check(b"\n" not in data.replace(b"\r\n", b"") and b"\r" not in data.replace(b"\r\n", b""),
          "CR LF throughout")
    sections = split_sections(data)
    check([name for name, _ in sections] == SECTIONS, "the sections in table order: %s"
          % [name for name, _ in sections])
    check(sections[-1][1] == b"%END\r\n\x1a", "nothing behind %%END: %r" % sections[-1][1])
    old = dict(split_sections(shipped))
    new = dict(sections)
    for name in ("%USR1", "%USR3", "%OPT", "%TRC", "%PRJ"):
        check(new[name] == old[name], "%s as it was:\n%r\n%r" % (name, new[name], old[name]))
    check(new["%BRK"] == b"%BRK\r\n" + SAVED_BREAKPOINTS, "%%BRK: %r" % new["%BRK"])
    # The load made the program's folder the project directory; the exit writes it out.
    check(new["%DIR"] == b"%DIR\r\n" + os.path.realpath(os.path.join(run_dir, "demo")).encode() +
          b"\r\n", "%%DIR: %r" % new["%DIR"])
    leftovers = [n for n in os.listdir(run_dir) if n.startswith(PROJECT + ".")]
    check(not leftovers, "no temporary file beside the project file: %s" % leftovers)

    sys_lines = key_values(section_lines(new["%SYS"]))
    check([k for k, _ in sys_lines] == WINDOW_KEYS + ["Tool Bar", "Status Bar", "ReSize Status",
                                                        "OptWin Status"],
          "%%SYS: the window lines in index order, then the bar lines: %s" % sys_lines)
    windows = {k: window_line(v) for k, v in sys_lines[:len(WINDOW_KEYS)]}
    memory = windows["Memory Window"]
    moved = [MEMORY_MOVED[0], MEMORY_MOVED[1], MEMORY_MOVED[0] + MEMORY_SIZE[0],
             MEMORY_MOVED[1] + MEMORY_SIZE[1]]
    check(memory["rect"] == moved and memory["show"] == 0, "Memory: %s" % memory)
    check(windows["Frame Window"]["show"] == 2, "the frame maximised: %s"
          % windows["Frame Window"])
    code = windows["Code Window"]
    check(code["face"] == CODE_FACE and code["font"][0] == -CODE_PIXELS, "Code: %s" % code)
    client = windows["Client Window"]["rect"]
    check(client[:2] == [0, 0] and client[2] > 1000 and client[3] > 800, "the client: %s"
          % client)
    bars = dict(sys_lines[len(WINDOW_KEYS):])
    tool_bar = bars["Tool Bar"].split(",", 1)
    options = int(tool_bar[0])
    # Bit 0 tool bar shown, 1 at the left, 2 window bar shown.
    check(options & 1 and options & 2 and not options & 4, "Tool Bar options: %s" % bars)
    check(tool_bar[1] == TOOL_BAR_ENTRIES, "the tool bar's entries: %s" % bars["Tool Bar"])
    check(bars["Status Bar"] == "1" and bars["ReSize Status"] == "[0,1]", "%s" % bars)
    opt = [int(v) for v in bars["OptWin Status"].strip("[]").split(",")]
    # Register: decimal (bit 0) and system registers (bit 8); the decimal radix; the I/O
    # list's titles (bit 15 of its mode) and the split where the drag let it go.
    check(opt[0] == 0x101 and opt[1:4] == [0, 0, 0] and opt[4] == 1, "OptWin Status: %s" % opt)
    check(opt[5] & 0x8000 and abs(opt[6] - seen["split"]) <= 3, "the I/O options: %s (split %d)"
          % (opt, seen["split"]))

    user2 = key_values(section_lines(new["%USR2"]))
    check(new["%USR2"] != old["%USR2"], "%USR2 rewritten")
    check([k for k, _ in user2] == WINDOW_KEYS, "%%USR2: the window lines: %s" % user2)
    saved = {k: window_line(v) for k, v in user2}
    check(saved["Memory Window"]["rect"] == moved and saved["Code Window"]["face"] == CODE_FACE,
          "%%USR2 holds the placement at the save: %s" % saved)
    return {"client": client, "tool_bar": bars["Tool Bar"], "opt": opt}


def restart(x, program, run_dir, seen):
    """The second start: what the first one saved comes back."""
    x.launch(program, ["-XG"], cwd=run_dir)
    dump = x.wait_dump(lambda d: d.window("Code1 Window") is not None and
                       d.window("I/O Window")["rows"], 90, "the windows again")
    def as_saved(d):
        return (placement(d) == seen["placement"] and
                len(d.window("Code Window")["rows"]) == seen["code_rows"] and
                d.window("I/O Window")["rows"] == seen["io_rows"] and
                d.window("Register Window")["rows"][0].endswith(")"))
    try:
        x.wait_dump(as_saved, 30, "the windows as the exit left them")
    except TimeoutError:
        dump = x.dump()
        check(placement(dump) == seen["placement"], "the same placement: %s\n%s"
              % (placement(dump), seen["placement"]))
        check(len(dump.window("Code Window")["rows"]) == seen["code_rows"],
              "the Code window's font")
        check(dump.window("I/O Window")["rows"] == seen["io_rows"], "the I/O list's titles")
        check(False, "the registers in decimal: %s" % dump.window("Register Window")["rows"])

    # The history, oldest first: its newest entry (the last) is the radix check, its oldest (the
    # first) the load. A click gives the frame the keyboard (the tool bar at the left now, no bar
    # at the top).
    frame = Frame(x)
    frame.tool_bar_left = True
    frame.bars_at_top = False
    # On a busy machine the window manager may maximise the frame only after its windows are in
    # place: a click is computed from the frame's corner once the frame is where the first run's
    # maximised one was.
    x.wait(lambda: (frame.origin(), frame.height()) == seen["frame"], 30,
           "the frame maximised again at %s" % (seen["frame"],))
    activate_by_title(x, frame, "Code Window")
    activate(x, "Command Window", "c")
    for row, command in (("End", RADIX_CHECK), ("Home", "L demo/demo.elf")):
        open_dialog(x, ["shift+F2"], "HistSymExtDialog")
        x.key(row)
        x.key("Return")
        x.wait_dump(lambda d: not d.dialogs and
                    d.window("Command Window")["rows"][-1] == ">" + command, 30,
                    "%s from the history" % command)
        if command == RADIX_CHECK:
            x.key("Return")
            x.wait_dump(lambda d: last_command_output(d, command) == [RADIX_DECIMAL, ">"], 30,
                        "the radix check's decimal answer")
        else:
            # The load made the demo's folder the project directory, where a relative name is
            # looked for now: the line is taken back and the name given from there.
            x.key(*["BackSpace"] * len(command))
            x.wait_dump(lambda d: d.window("Command Window")["rows"][-1] == ">", 30,
                        "the line taken back")
    type_in_command_window(x, "L demo.elf", lambda out: "Complete" in out)
    type_in_command_window(x, "BL")
    try:
        type_in_command_window(x, "BP", lambda out: out == seen["bp"])
    except TimeoutError:
        check(False, "the same BP listing: %s\n%s"
              % (last_command_output(x.dump(), "BP"), seen["bp"]))
    exit_program(x)


def run(args):
    with xsession.work_folder("vantrel-e2e-project-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        project = os.path.join(run_dir, PROJECT)
        show_io_window(project)
        with open(project, "rb") as f:
            shipped = f.read()
        with xsession.XSession(work) as x:
            seen = first_run(x, args.program, run_dir)
        with open(project, "rb") as f:
            first = check_file(f.read(), shipped, seen, run_dir)
        with xsession.XSession(work) as x:
            restart(x, args.program, run_dir, seen)
        with open(project, "rb") as f:
            data = f.read()
        bars = dict(key_values(section_lines(dict(split_sections(data))["%SYS"])))
        # The same frame and bars give the same client area, recorded at the restart's first
        # paint.
        client = window_line(bars["Client Window"])["rect"]
        check(client == first["client"], "the client area: %s, before %s"
              % (client, first["client"]))
        check(bars["Tool Bar"] == first["tool_bar"], "the bars again: %s" % bars["Tool Bar"])
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
