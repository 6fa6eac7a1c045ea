"""End to end: the I/O register window on the simulated board under Xvfb, as a person uses it,
read back through the window dump. The window opens with the chip's top-level groups collapsed;
a double click on a group opens it, and the cursor moved down onto a register makes that
register the current item. The help of a register stands above the frame, and a long title
runs on under the pane's mask rows without garbling them. In the detail pane a value typed with
the keys and written with the pane's "書き込み(&W)" reaches the board: the port command in the
Command window reads it."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from menus_session_test import menu  # noqa: E402
from xsession import check  # noqa: E402

PROJECT = "ZVNZ850UZO1C.JPJ"
KEY = "I/O Window"
CELL_HEIGHT = 17  # IPAGothic at 16 pixels; the clicks below correct themselves anyway
CURSOR = 0x70     # the cursor bar's attribute
# The pane's popup entries the session chooses by their letters.
CHANGE_VALUE = "値の変更(&C).."
WRITE = "書き込み(&W)"


def show_io_window_in_front(project):
    """The run set-up keeps the I/O window minimised: the copy shows it, in front of the other
    windows (last in the stacking order, where the Code window was)."""
    with open(project, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    for n, line in enumerate(lines):
        key, _, rest = line.partition("=")
        if key not in (KEY, "Code Window"):
            continue
        rect, tail = rest[:rest.index("]") + 1], rest[rest.index("]") + 2:].split(",")
        if key == KEY:
            rect, tail[0], tail[1] = "[0,0,760,540]", "0", "13"
        else:
            tail[1] = "3"
        lines[n] = "%s=%s,%s" % (key, rect, ",".join(tail))
    with open(project, "wb") as f:
        f.write("\r\n".join(lines).encode("cp932"))


def io_window(dump):
    return dump.window(KEY)


def pane_row_numbers(window):
    """The rows of the I/O window that are its pane's: the dump marks the pane's cells."""
    return {run[0] for run in window["runs"] if run[3] & 0x200}


def list_rows(dump):
    """The list's rows of the I/O window: the dump marks the rows of the pane after them."""
    pane = pane_row_numbers(io_window(dump))
    return [r for n, r in enumerate(io_window(dump)["rows"]) if n not in pane]


def pane_rows(dump):
    """The rows of the I/O window's detail pane."""
    pane = pane_row_numbers(io_window(dump))
    return [r for n, r in enumerate(io_window(dump)["rows"]) if n in pane]


def wait_menu(x, item, what):
    """Waits until a popup menu with the enabled item `item` is open; the dump then."""
    return x.wait_dump(lambda d: any(i["text"] == item and i["enabled"]
                                     for m in d.menus for i in m["items"] if not i["separator"]),
                       30, what)


def cursor_row(dump):
    rows = [run[0] for run in io_window(dump)["runs"] if run[3] == CURSOR and run[1] == 0]
    return rows[0] if rows else None


def click_row(x, dump, target, start=None):
    """Puts the list cursor on row `target` (not the cursor's row) with a click, and corrects
    the click when it missed (the MDI client and the window's title lie above the rows, about
    five rows). Returns the dump and the point clicked."""
    left, top, _, _ = io_window(dump)["geometry"]
    x_pos, y_pos = start or (left + 6 * 8, top + (target + 5) * CELL_HEIGHT + CELL_HEIGHT // 2)
    before = cursor_row(dump)
    check(before != target, "the cursor is not on row %d already" % target)
    for _ in range(6):
        was_active = io_window(dump)["active"]
        x.click(x_pos, y_pos)
        # The click has landed once the dump shows the cursor moved, or the window it activated
        # active; one that changes neither for a few seconds missed the rows (above them: the
        # title).
        try:
            dump = x.wait_dump(lambda d: cursor_row(d) not in (None, before) or
                               (not was_active and io_window(d)["active"]), 5,
                               "the click on the list taken")
        except TimeoutError:
            pass
        # The cursor bar shows once the window is active.
        dump = x.wait_dump(lambda d: cursor_row(d) is not None, 20, "the list cursor")
        # The gap that keeps the next click (here or the caller's) from being a double click.
        time.sleep(0.6)
        got = cursor_row(dump)
        if got == target:
            return dump, (x_pos, y_pos)
        if got == before and not was_active:
            continue  # the click that activates the window only activates it
        # A click that left the cursor where it was missed the rows (above them: the title).
        y_pos += (target - got) * CELL_HEIGHT if got != before else CELL_HEIGHT
        before = got
    raise xsession.Failure("the list cursor did not reach row %d: %s"
                           % (target, io_window(dump)["runs"]))


def double_click(x, at):
    x.run_x(["xdotool", *x.move(*at), "click", "--repeat", "2", "--delay", "80", "1"])


def activate(x, key, letter):
    """Brings a window forward with its hot key, sent again only while the window is still not
    active (a press on the active window would minimise it)."""
    def shown(d):
        return d.window(key)["active"] and d.window(key)["state"] == "normal"
    for _ in range(5):
        if not x.dump().window(key)["active"]:
            x.key("ctrl+alt+" + letter)
        try:
            return x.wait_dump(shown, 6, key + " active")
        except TimeoutError:
            pass
    return x.wait_dump(shown, 1, key + " active")


def show_help_of_p0(x):
    """P0 has help: the I/O menu's "説明文の表示(&H)" shows it in the help window, captioned with
    the register's name. The frame owns that window, so the window manager stacks it above the
    frame; the I/O window stays the active window and keeps the keys."""
    menu(x, "i", "h")
    dump = x.wait_dump(lambda d: not d.menus and any(g["name"] == "ioHelp" for g in d.dialogs),
                       30, "the help window")
    help_window = [g for g in dump.dialogs if g["name"] == "ioHelp"][0]
    check(help_window["title"] == "P0" and not help_window["active"],
          "the help window, shown without the focus: %s" % help_window)
    check(io_window(dump)["active"], "the I/O window active: %s" % io_window(dump))
    x.wait(lambda: x.stacking()[-1:] == ["P0"], 30, "the help window on top of the frame")
    stacking = x.stacking()
    check("VANTREL" in stacking and stacking.index("VANTREL") < stacking.index("P0"),
          "the help window above the frame: %s" % stacking)
    check(x.active_window_name() == "VANTREL", "the frame keeps the focus: %s"
          % x.active_window_name())


def close_help(x, caption="P0"):
    """Closes the help window as the window manager's close does (Alt+F4 on it): the window
    hides, and the frame takes the focus back."""
    ids = x.run_x(["xdotool", "search", "--onlyvisible", "--pid", str(x.program.pid),
                   "--name", "^%s$" % caption]).split()
    help_id = [w for w in ids
               if x.run_x(["xdotool", "getwindowname", w], check=False).strip() == caption][0]
    x.run_x(["xdotool", "windowactivate", "--sync", help_id])
    x.wait_active(caption, 30, "the help window active")
    x.key("alt+F4")
    x.wait_dump(lambda d: not any(g["name"] == "ioHelp" for g in d.dialogs), 30,
                "the help window hidden")
    x.wait_active("VANTREL", 30, "the frame active again")


def check_long_title_under_the_mask(x):
    """PFC0's title ("ポート0ファンクション・コントロール・レジスタ", 45 bytes from column 1) runs on
    under the read mask (columns 37 to 45): the mask's groups have their blank between them, and
    the "・" that the mask cuts (its first byte in column 36) leaves a blank; the name follows."""
    for row, name in ((3, "PM0"), (4, "PMC0"), (5, "PFC0")):
        x.key("Down")
        x.wait_dump(lambda d: cursor_row(d) == row, 30, "the cursor on " + name)
    expected = " ポート0ファンクション・コントロール RRRR ---- (PFC0)"
    dump = x.wait_dump(lambda d: pane_rows(d) and pane_rows(d)[0].rstrip() == expected, 30,
                       "PFC0's title and read mask in the pane")
    check(pane_rows(dump)[1].rstrip().endswith("WWWW ----"), "the write mask: %s"
          % pane_rows(dump)[1])


def run(args):
    with xsession.work_folder("vantrel-e2e-io-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        show_io_window_in_front(os.path.join(run_dir, PROJECT))
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            dump = x.wait_dump(lambda d: io_window(d) is not None and io_window(d)["rows"], 90,
                               "the I/O window")
            check(io_window(dump)["state"] == "normal", "the I/O window shown: %s"
                  % io_window(dump))
            # The chip's top-level groups, collapsed; the first one carries the cursor.
            rows = [r for r in list_rows(dump) if r.strip()]
            check(rows[0] == " + PORT" and all(r.startswith(" + ") or r.startswith("   ")
                                               for r in rows),
                  "the top-level items: %s" % rows)
            top_level = len(rows)

            # A double click on PORT opens it: its sub-groups follow it, one level in.
            # The rows are found with a click on the fourth row, then PORT's is three above.
            dump, at = click_row(x, dump, 3)
            check(io_window(dump)["active"], "the click activated the I/O window")
            dump, at = click_row(x, dump, 0, (at[0], at[1] - 3 * CELL_HEIGHT))
            double_click(x, at)
            dump = x.wait_dump(lambda d: io_window(d)["rows"][0] == " - PORT", 30,
                               "PORT opened")
            rows = [r for r in list_rows(dump) if r.strip()]
            check(rows[1] == "   + PORT0" and len(rows) > top_level,
                  "PORT's groups below it: %s" % rows)
            # And one on PORT0 opens that: its registers, two levels in, P0 with its help mark.
            dump, at = click_row(x, dump, 1)
            double_click(x, at)
            dump = x.wait_dump(lambda d: io_window(d)["rows"][1] == "   - PORT0", 30,
                               "PORT0 opened")
            rows = io_window(dump)["rows"]
            check(rows[2] == "      *P0" and rows[3] == "       PM0", "PORT0's registers: %s"
                  % rows[:6])

            # Down moves the cursor onto P0.
            x.key("Down")
            x.wait_dump(lambda d: cursor_row(d) == 2, 30, "the cursor on P0")
            show_help_of_p0(x)
            close_help(x)
            # PFC0, three rows further, has a title that runs on under the pane's read mask.
            check_long_title_under_the_mask(x)
            # Up, up: the cursor on PM0.
            x.key("Up")
            x.wait_dump(lambda d: cursor_row(d) == 4, 30, "the cursor on PMC0")
            x.key("Up")
            dump = x.wait_dump(lambda d: cursor_row(d) == 3, 30, "the cursor on PM0")
            check(io_window(dump)["rows"][3] == "       PM0", "the cursor line: %s"
                  % io_window(dump)["rows"][3])
            # The pane: Tab gives it the keys; PM0's first field (the whole value, typed in
            # hexadecimal) takes Right, which offers "値の変更(&C).."; its C opens the input
            # dialog over the value, 5A and Return deposit it, and the context menu's
            # "書き込み(&W)" writes the register.
            x.key("Tab")
            x.key("Right")
            # Each popup takes the keys once it is open: its letter is typed only then.
            wait_menu(x, CHANGE_VALUE, "the field's popup")
            x.key("c")
            dump = x.wait_dump(lambda d: not d.menus and any(g["name"] == "IOinputDialog"
                                                             for g in d.dialogs), 30,
                               "the input dialog")
            x.type_text("5A")
            x.key("Return")
            x.wait_dump(lambda d: not any(g["name"] == "IOinputDialog" for g in d.dialogs) and
                        any(r.startswith(" Data    : 5A") for r in pane_rows(d)[2:3]), 30,
                        "the input dialog closed, the pane's data 5A")
            left, top, width, height = io_window(dump)["geometry"]
            x.click(left + width - 80, top + height // 2, button=3)
            wait_menu(x, WRITE, "the context menu")
            x.key("w")
            # The register is written before the menu's command returns.
            x.wait_dump(lambda d: not d.menus, 30, "the context menu closed")

            # The port command reads the new value from the board.
            dump = activate(x, "Command Window", "c")
            x.type_text("PI FFFFF420")
            x.key("Return")
            dump = x.wait_dump(lambda d: any(r.startswith("FFFFF420 ")
                                             for r in d.window("Command Window")["rows"]),
                               30, "PI's output")
            rows = [r for r in dump.window("Command Window")["rows"] if r.startswith("FFFFF420 ")]
            check(rows[-1].split() == ["FFFFF420", "5A", "0101", "1010"],
                  "PI reads what WR wrote: %s" % rows)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
