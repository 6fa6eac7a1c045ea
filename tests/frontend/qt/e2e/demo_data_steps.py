"""The demo session's steps in the data windows, each a function of the session that
demo_session_test.py calls in the session's order: the Memory window's address and entry dialogs
change a byte of the demo's array that DB then prints; a watch on a struct opens into its
members, an inspector on it opens a second one on a member, and activating the first closes the
second; Del and F3 delete watches without an error; in the I/O window a register's help stands
above the frame; a register opened from its group and written with the pane's WR button
reaches the board, while WR pressed and released away from it writes nothing."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, check  # noqa: E402
from list_windows_test import activate, cursor_rows, last_command_output  # noqa: E402
from value_windows_test import dumped_bytes, memory_row_bytes, open_dialog  # noqa: E402
from ins_session_test import inspectors  # noqa: E402
import io_window_test  # noqa: E402

VALUES = 0x1008C8  # _values, the demo's array of six ints (X lists it)
# The array once list_demo sorted it in place, as the little-endian bytes of its first two ints.
SORTED_VALUES_START = ["01", "00", "00", "00", "02", "00", "00", "00"]
WATCHED = "*list_head"  # the demo's list: a struct item {value, next} reached by a global
IO_KEY = "I/O Window"
PM0 = 0xFFFFF420  # port mode register 0, the register written below
PANE_CELL = 0x200  # the mark of the I/O pane's cells in the dump
PANE_HIGHLIGHTED, PANE_PRESSED = 1, 2
WRITE_BUTTON_COLUMN = 22  # "WR" in the pane's data row (row 2)


def x_geometry(x, window_id):
    """An X window's placement as xdotool reports it (x, y, width, height)."""
    text = x.run_x(["xdotool", "getwindowgeometry", "--shell", window_id])
    values = dict(line.split("=", 1) for line in text.split() if "=" in line)
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def memory(s):
    """7: in the Memory window A opens the address dialog centred on the frame; the array's address
    and Return show its bytes; E, 5A, Return enter 5A at the array's first byte, Esc closes the
    dialog; the window and DB at that address show 5A."""
    x = s.x
    frame_id = x.run_x(["xdotool", "search", "--onlyvisible", "--pid", str(x.program.pid),
                        "--name", "^VANTREL$"]).split()[0]
    activate(x, "Memory Window", "m")
    open_dialog(x, "a", "MemAdrDialog", "the address dialog")
    dialog = [g for g in x.dump().dialogs if g["name"] == "MemAdrDialog"][0]
    # Both placements as X has them (the dump's dialog geometry is Qt's, without the window
    # manager's frame): the dialog the active window, its size the dump's.
    dialog_id = x.run_x(["xdotool", "getactivewindow"]).strip()
    dx, dy, dw, dh = x_geometry(x, dialog_id)
    fx, fy, fw, fh = x_geometry(x, frame_id)
    _, _, width, height = (int(v) for v in dialog["geometry"].split(","))
    check((dw, dh) == (width, height), "the active window is the dialog: %s, %s"
          % ((dx, dy, dw, dh), dialog))
    # Centred on the frame, to within the window manager's title bar.
    off_x = (dx + dw // 2) - (fx + fw // 2)
    off_y = (dy + dh // 2) - (fy + fh // 2)
    check(abs(off_x) <= 4 and abs(off_y) <= 24, "the address dialog %s centred on the frame %s"
          % ((dx, dy, dw, dh), (fx, fy, fw, fh)))
    x.type_text("%X" % VALUES)
    x.key("Return")
    x.wait_dump(lambda d: not d.dialogs and memory_row_bytes(
        d.window("Memory Window"), VALUES, 8) == SORTED_VALUES_START, 30,
        "the Memory window at the sorted array")
    open_dialog(x, "e", "MemEnterDialog", "the data-entry dialog")
    x.type_text("5A")
    x.key("Return")
    x.wait_dump(lambda d: memory_row_bytes(d.window("Memory Window"), VALUES, 8) ==
                ["5A"] + SORTED_VALUES_START[1:], 30, "5A in the Memory window")
    x.key("Escape")
    x.wait_dump(lambda d: not d.dialogs, 30, "the entry dialog closed")
    command = "DB %X" % VALUES
    dump = s.command(command, lambda out: dumped_bytes(out, VALUES, 1) == ["5A"])
    after = dumped_bytes(last_command_output(dump, command), VALUES, 8)
    check(after == ["5A"] + SORTED_VALUES_START[1:], "DB after the entry: %s" % after)
    s.picture("6-memory")


def watch_lines(dump):
    return [r for r in dump.window("Watch Window")["rows"] if r.strip()]


def move_cursor(x, key, row):
    """Moves the cursor bar of the window `key` onto `row` with Down and Up, each key sent once
    the dump shows the one before taken (a key sent before then carries the cursor past the
    row); the dump then."""
    dump = x.dump()
    while True:
        rows = cursor_rows(dump.window(key))
        if rows == [row]:
            return dump
        x.key("Down" if (rows or [0])[0] < row else "Up")
        dump = x.wait_dump(lambda d: cursor_rows(d.window(key)) != rows, 30,
                           "the cursor bar of the %s moved from %s towards row %d" % (key, rows, row))


def watch_and_inspect(s):
    """9: Ins in the Watch window with the struct's name adds its line; Enter on its '+' opens it
    into its members; F6 on it opens an inspector, I on a member a second one; a click on the
    first inspector activates it, which closes the second."""
    x = s.x
    dump = activate(x, "Watch Window", "w")
    lines = watch_lines(dump)
    check(not any(WATCHED in line for line in lines), "no watch on %s yet: %s" % (WATCHED, lines))
    x.key("Insert")
    x.wait_dialog("InsWatchString", 30, "the watch dialog active")
    x.type_text(WATCHED)
    x.key("Return")

    def added(d):
        return not d.dialogs and len(watch_lines(d)) == len(lines) + 1 and \
            re.match(r" *\d+\|\+\(struct item \)\*list_head = ", watch_lines(d)[-1])
    dump = x.wait_dump(added, 30, "the watch line of " + WATCHED)
    window = dump.window("Watch Window")
    row = window["rows"].index(watch_lines(dump)[-1])
    dump = activate(x, "Watch Window", "w") if not window["active"] else dump
    move_cursor(x, "Watch Window", row)
    x.key("Return")

    def opened(d):
        rows = d.window("Watch Window")["rows"]
        return re.match(r" *\d+\|-", rows[row]) and \
            rows[row + 1:row + 3] == ["   (int )list_head->value = 13 (0xD)",
                                      "  +(struct item *)list_head->next = *00100914"]
    x.wait_dump(opened, 30, "the members of " + WATCHED)

    # F6 on the struct's line: an inspector on it, active, its members below its header (an
    # inspector an earlier step left open stays as it is).
    earlier = len(inspectors(x.dump()))
    x.key("F6")
    dump = x.wait_dump(lambda d: len(inspectors(d)) == earlier + 1 and
                       any(w["active"] for w in inspectors(d)), 30, "the inspector")
    first = [w for w in inspectors(dump) if w["active"]][0]
    check(first["rows"][0].startswith(" (struct item )*list_head = ") and
          first["rows"][1:3] == ["  (int )value = 13 (0xD)", "  (struct item *)next = *00100914"],
          "the inspector on %s: %s" % (WATCHED, first["rows"]))
    # I on the member next: a second inspector, on what next points to.
    x.key("Down")
    x.wait_dump(lambda d: cursor_rows(active_inspector(d)) == [2], 30, "the cursor on next")
    x.key("i")
    dump = x.wait_dump(lambda d: len(inspectors(d)) == earlier + 2, 30, "the second inspector")
    second = active_inspector(dump)
    check(second["caption"] != first["caption"] and
          second["rows"][0].startswith(" (struct item *)list_head->next = *00100914"),
          "the second inspector on next: %s" % inspectors(dump))
    s.picture("7-inspectors")
    # A click on the first inspector's part that the second leaves free activates it, which
    # closes the second.
    click_window(x, first["geometry"], second["geometry"], earlier + 1)
    dump = x.dump()
    check(active_inspector(dump)["caption"] == first["caption"] and
          second["caption"] not in [w["caption"] for w in inspectors(dump)],
          "the first inspector active, the second gone: %s" % inspectors(dump))


def delete_watches(s):
    """9 (after the inspectors): Del on the first watch's line deletes that watch, F3 every watch
    left; neither answers with "win3_syscmd Error" or a beep (the refresh the deletion asks for
    comes after it)."""
    x = s.x
    dump = activate(x, "Watch Window", "w")
    lines = watch_lines(dump)
    numbered = [line for line in lines if re.match(r" *\d+\|", line)]
    check(len(numbered) >= 2 and numbered[0].startswith(" 1|"), "two watches or more: %s" % lines)
    move_cursor(x, "Watch Window", 0)
    beeps = x.dump().beeps
    x.key("Delete")
    dump = x.wait_dump(lambda d: len([line for line in watch_lines(d)
                                      if re.match(r" *\d+\|", line)]) == len(numbered) - 1, 30,
                       "the first watch deleted")
    check(watch_lines(dump)[0].startswith(" 1|") and
          watch_lines(dump)[0][3:] == numbered[1][3:],
          "the second watch is the first now: %s" % watch_lines(dump))
    check(dump.status["message"] != "win3_syscmd Error" and dump.beeps == beeps,
          "the deletion ran without an error: %s, %d beeps" % (dump.status, dump.beeps))
    x.key("F3")
    dump = x.wait_dump(lambda d: not watch_lines(d), 30, "every watch deleted")
    check(dump.status["message"] != "win3_syscmd Error" and dump.beeps == beeps,
          "the deletion of all ran without an error: %s, %d beeps" % (dump.status, dump.beeps))


def active_inspector(dump):
    shown = [w for w in inspectors(dump) if w["active"]]
    return shown[0] if shown else {"caption": None, "rows": [], "runs": []}


# The MDI client's place on the screen: below the frame's title, menu and bar row. The clicks
# below check in the dump that they took effect and try the neighbouring offsets when not.
MDI_OFFSETS = [(2, 70), (2, 64), (2, 76), (2, 58), (2, 82)]


def click_mdi(x, point, done, what):
    """Clicks at `point` (MDI client coordinates) until the dump passes `done`; the dump then.
    The offset that worked is tried first from then on."""
    for offset in list(MDI_OFFSETS):
        x.click(point[0] + offset[0], point[1] + offset[1])
        try:
            dump = x.wait_dump(done, 3, what)
        except TimeoutError:
            time.sleep(0.6)  # the gap that keeps the next click from being a double click
            continue
        MDI_OFFSETS.remove(offset)
        MDI_OFFSETS.insert(0, offset)
        return dump
    raise Failure("no click made %s" % what)


def screen_rectangle(window):
    """A child window's rectangle on the screen, by the MDI client's offset last found."""
    left, top, width, height = window["geometry"]
    return left + MDI_OFFSETS[0][0], top + MDI_OFFSETS[0][1], width, height


def click_window(x, geometry, covered, inspectors_left):
    """Clicks into a child window at `geometry` in the middle of its part above `covered` (the
    window lying over its lower part) until `inspectors_left` inspectors are left."""
    left, top, width, height = geometry
    bottom = min(top + height, covered[1])
    return click_mdi(x, (left + width // 2, (top + 24 + bottom) // 2),
                     lambda d: len(inspectors(d)) == inspectors_left, "the second inspector closed")


def io_rows(window):
    """The I/O window's list rows and its pane's rows (the dump marks the pane's cells)."""
    pane = {run[0] for run in window["runs"] if run[3] & PANE_CELL}
    return ([r for n, r in enumerate(window["rows"]) if n not in pane],
            [n for n in range(len(window["rows"])) if n in pane])


def pane_row(window, number):
    """Row `number` of the pane: its text and its cells' pane attributes by column."""
    _, pane = io_rows(window)
    row = pane[number]
    cells = {}
    for at, first, last, attribute in window["runs"]:
        if at == row:
            for column in range(first, last + 1):
                cells[column] = attribute & 0xFF
    return window["rows"][row], cells


def write_button(dump):
    text, cells = pane_row(dump.window(IO_KEY), 2)
    check(text[WRITE_BUTTON_COLUMN:WRITE_BUTTON_COLUMN + 2] == "WR", "the data row: %r" % text)
    return cells.get(WRITE_BUTTON_COLUMN), cells.get(WRITE_BUTTON_COLUMN + 1)


def port_value(s, address):
    """The register's value as the port command reads it from the board."""
    command = "PI %X" % address
    dump = s.command(command, lambda out: any(r.startswith("%08X " % address) for r in out))
    rows = [r for r in last_command_output(dump, command) if r.startswith("%08X " % address)]
    return rows[-1].split()[1]


def change_field(x, value):
    """In the pane, which has the keys: Right on the selected field offers its change, C opens
    the input dialog over its value, `value` and Return deposit it. The dialog's geometry."""
    x.key("Right")
    io_window_test.wait_menu(x, io_window_test.CHANGE_VALUE, "the field's popup")
    x.key("c")
    dump = x.wait_dump(lambda d: not d.menus and
                       any(g["name"] == "IOinputDialog" for g in d.dialogs), 30, "the input dialog")
    dialog = [g for g in dump.dialogs if g["name"] == "IOinputDialog"][0]
    x.type_text(value)
    x.key("Return")
    x.wait_dump(lambda d: not d.dialogs and
                pane_row(d.window(IO_KEY), 2)[0].startswith(" Data    : " + value), 30,
                "the pane's data %s" % value)
    return tuple(int(v) for v in dialog["geometry"].split(","))


def show_register(x):
    """Restores the I/O window from its icon, opens PORT and PORT0 with double clicks (the clicks
    find the rows first) and moves the cursor down onto PM0, which the pane then shows; the
    dump."""
    window = x.dump().window(IO_KEY)
    if window["state"] == "minimised":
        # The restore button of its icon, the first of the three at the icon's right.
        left, top, width, height = window["geometry"]
        click_mdi(x, (left + width - 54, top + height // 2),
                  lambda d: d.window(IO_KEY)["state"] == "normal", "the I/O window restored")
    dump = x.wait_dump(lambda d: d.window(IO_KEY)["state"] == "normal" and
                       d.window(IO_KEY)["active"], 30, "the I/O window active")
    rows, _ = io_rows(dump.window(IO_KEY))
    check(rows[0] == " + PORT", "the top-level groups: %s" % rows)
    # A double click on PORT opens it, one on PORT0 that (the clicks find the rows first).
    dump, at = io_window_test.click_row(x, dump, 3)
    row_height = io_window_test.CELL_HEIGHT
    dump, at = io_window_test.click_row(x, dump, 0, (at[0], at[1] - 3 * row_height))
    x.run_x(["xdotool", *x.move(*at), "click", "--repeat", "2", "--delay", "80", "1"])
    dump = x.wait_dump(lambda d: d.window(IO_KEY)["rows"][:2] == [" - PORT", "   + PORT0"], 30,
                       "PORT opened")
    dump, at = io_window_test.click_row(x, dump, 1, (at[0], at[1] + row_height))
    x.run_x(["xdotool", *x.move(*at), "click", "--repeat", "2", "--delay", "80", "1"])
    dump = x.wait_dump(lambda d: d.window(IO_KEY)["rows"][1:4] ==
                       ["   - PORT0", "      *P0", "       PM0"], 30, "PORT0 opened")
    for row in (2, 3):
        x.key("Down")
        dump = x.wait_dump(lambda d: io_window_test.cursor_row(d) == row, 30, "the cursor down")
    check(pane_row(dump.window(IO_KEY), 1)[0].startswith(" Address : %08X" % PM0),
          "the pane shows PM0: %s" % pane_row(dump.window(IO_KEY), 1)[0])
    return dump


def io_window(s):
    """11: the I/O window restored from its icon; a double click opens a group; Tab gives the
    keys to the pane, a register's value changed there and WR clicked writes it (the port command
    reads it back); WR pressed and released away from it writes nothing."""
    x = s.x
    check(port_value(s, PM0) != "5A", "PM0 holds another value first")
    show_register(x)
    # P0, above PM0, has help: it stands above the frame, which keeps the keys; its close box
    # hides it.
    x.key("Up")
    x.wait_dump(lambda d: io_window_test.cursor_row(d) == 2, 30, "the cursor on P0")
    io_window_test.show_help_of_p0(x)
    io_window_test.close_help(x)
    x.key("Down")
    x.wait_dump(lambda d: io_window_test.cursor_row(d) == 3, 30, "the cursor on PM0 again")
    # Tab: the keys go to the pane, whose selected field is PM0's whole value.
    x.key("Tab")
    dialog = change_field(x, "5A")
    # The input dialog stood over the field's value cell (one pixel outside a cell three pixels
    # up and left of it): WR is found from there, on the data row (2), in the pane's cells.
    window = x.dump().window(IO_KEY)
    _, pane = io_rows(window)
    field = [n for n in range(len(pane)) if pane_row(window, n)[1].get(2) == PANE_HIGHLIGHTED]
    check(field, "the selected field's name highlighted: %s" % window["runs"])
    text = pane_row(window, field[0])[0]
    value_column = text.index(": ", 2) + 2
    cell_width = (dialog[2] - 2) // 3  # the dialog spans the value's two digits and one more
    cell_height = dialog[3] - 2
    at = (dialog[0] + 4 + (WRITE_BUTTON_COLUMN + 1 - value_column) * cell_width,
          dialog[1] + 4 - (field[0] - 2) * cell_height + cell_height // 2)
    x.run_x(["xdotool", *x.move(*at), "click", "1"])
    # Another value, and WR held down (the dump shows it pressed), moved off and released.
    time.sleep(0.6)  # the gap that keeps the next press from being a double click
    change_field(x, "A5")
    x.run_x(["xdotool", *x.move(*at), "mousedown", "1"])
    x.wait_dump(lambda d: write_button(d) == (PANE_PRESSED, PANE_PRESSED), 30, "WR pressed")
    x.run_x(["xdotool", *x.move(at[0], at[1] + 4 * cell_height), "mouseup", "1"])
    x.wait_dump(lambda d: write_button(d) == (PANE_HIGHLIGHTED, PANE_HIGHLIGHTED), 30,
                "WR up again")
    s.picture("8-io-register")
    # The board holds what the click on WR wrote, not the value released away from it.
    value = port_value(s, PM0)
    check(value == "5A", "PI reads what WR wrote, 5A: %s" % value)
