"""End to end, in one start of the program: a mouse drag over two rows of the Command window puts
both rows on the clipboard, each followed by CR LF. The button is pressed, held for more than four
heartbeat ticks (a quicker drag selects nothing), then the pointer moves down until the window
dump shows the anchor row and the row below it selected; after the release the clipboard (read
with xclip) holds those two rows as the dump shows them.

Then the engine's requests that the dialogs answer, as a person uses them: F4 searches the
Command window through the find dialog and the engine shows the hit; Shift+F2 lists the command
history, Ctrl+E moves up one entry and Return puts it on the command line, Esc leaves the line as
it was; after loading the demo, F1 lists its source files and Return on the last shows it in the
Code window. Keys go to a dialog only once the dump shows it active: until the window manager
has given it the focus they reach the frame behind it, which drops them."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import check  # noqa: E402
from demo_session import activate_command_window, command_rows, type_command  # noqa: E402

SELECTED = 0x100  # the dump's mark of a cell drawn selected
CELL_HEIGHT = 17  # IPAGothic at 16 pixels


def hits(dump):
    """The Command window's cells in the search hit's attribute, as (row, text)."""
    window = dump.window("Command Window")
    return [(row, window["rows"][row][first:last + 1]) for row, first, last, attribute
            in window["runs"] if attribute == 0x20]


def command_line(dump):
    rows = [row for row in dump.window("Command Window")["rows"] if row.startswith(">")]
    return rows[-1] if rows else None


def selected_rows(dump):
    window = dump.window("Command Window")
    return sorted({run[0] for run in window["runs"] if run[3] & SELECTED}) if window else []


def run(args):
    with xsession.work_folder("vantrel-e2e-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                               "the Command window")
            activate_command_window(x)
            left, top, width, height = dump.window("Command Window")["geometry"]
            # The frame's client starts below its title bar and menu.
            px, py = left + width // 3, top + height // 2 + 40
            # Lines of output to select: the memory dump fills the rows around the pointer.
            for command in ("D 0", "D 100", "D 200"):
                type_command(x, command, lambda rows: rows and rows[-1] == ">", "the dump's lines")
            before = x.clipboard()

            # A press held for too few ticks (the heartbeat runs late on a busy machine) selects
            # nothing: the button is released and the drag made again, held longer, until the
            # dump shows two rows selected while the button is down. The pointer goes down a few
            # pixels at a time (a jump straight there may be taken as a click), and one cell's
            # height in all: from anywhere in the anchor row that is in the row below it, and no
            # further, however far the heartbeat, and so the dump, runs behind the pointer.
            dump = None
            for hold in (0.5, 1.0, 2.0):
                x.run_x(["xdotool", *x.move(px, py), "mousedown", "1"])
                time.sleep(hold)  # the input: a hold of more than four ticks of 55 ms
                for y in [*range(py + 3, py + CELL_HEIGHT, 3), py + CELL_HEIGHT]:
                    x.move_pointer(px, y)
                    time.sleep(0.15)  # the pace of the hand, an input
                try:
                    dump = x.wait_dump(lambda d: len(selected_rows(d)) >= 2, 5,
                                       "two rows selected")
                    break
                except TimeoutError:
                    dump = x.dump()
                x.run_x(["xdotool", "mouseup", "1"])
                time.sleep(0.6)  # the gap that keeps the next press from being a double click
                before = x.clipboard()  # what a failed drag may have copied
            rows = selected_rows(dump) if dump else []
            check(len(rows) == 2 and rows[1] == rows[0] + 1,
                  "two neighbouring rows selected while dragging: %s\n%s"
                  % (rows, dump.text if dump else ""))
            window = dump.window("Command Window")
            # Both rows are drawn selected across the whole window.
            for row in rows:
                runs = [r for r in window["runs"] if r[0] == row and r[3] & SELECTED]
                check(runs and runs[0][1] == 0, "row %d selected from column 0: %s" % (row, runs))
            x.run_x(["xdotool", "mouseup", "1"])
            expected = [window["rows"][row] for row in rows]
            check(any(expected), "the selected rows have text: %s" % expected)

            clip = ""
            end = time.monotonic() + 10
            while time.monotonic() < end and (not clip or clip == before):
                clip = x.clipboard()
                time.sleep(0.1)  # the poll's interval
            check(clip.endswith("\r\n") and clip.count("\r\n") == 2,
                  "two rows, each with CR LF, on the clipboard: %r" % clip)
            lines = clip.split("\r\n")[:2]
            check([line.rstrip(" ") for line in lines] == expected,
                  "the clipboard %r holds the rows %r" % (lines, expected))
            x.wait_dump(lambda d: not selected_rows(d), 10, "the highlight gone after the copy")

            # The search: F4, the find dialog, the text, Return; the hit is shown in attribute
            # 0x20 where the text stands.
            x.key("F4")
            dump, find = x.wait_dialog("FindDialog", 30, "the find dialog with the keyboard")
            check(find["title"] == "文字列検索", "its title: %s" % dump.dialogs)
            x.type_text("D 100")
            x.key("Return")
            dump = x.wait_dump(lambda d: not d.dialogs and hits(d), 30, "the hit shown")
            for row, text in hits(dump):
                check(text == "D 100", "the hit %r on row %d" % (text, row))

            # The history list: the newest entry is selected, Ctrl+E moves up, Return takes it.
            x.key("shift+F2")
            dump, history = x.wait_dialog("HistSymExtDialog", 30, "the history list")
            check(history["title"] == "ｺﾏﾝﾄﾞ履歴", "%s" % dump.dialogs)
            x.key("ctrl+e", "Return")
            dump = x.wait_dump(lambda d: not d.dialogs and command_line(d) == ">D 100", 30,
                               "the chosen entry on the command line")
            # Esc: nothing chosen, the line stays.
            x.key("shift+F2")
            x.wait_dialog("HistSymExtDialog", 30, "the history list again")
            x.key("ctrl+e", "Escape")
            x.wait_dump(lambda d: not d.dialogs and command_line(d) == ">D 100", 30,
                        "the line kept after Esc")
            x.key("Return")  # runs it
            x.wait_dump(lambda d: command_rows(d)[-1:] == [">"], 30, "the prompt again")

            # The module list after a load: End selects the last file, Return shows it.
            # F1 once the engine is back at its prompt (a key typed while it loads is not F1).
            type_command(x, "L demo/demo.elf",
                         lambda rows: "Complete" in rows and rows[-1:] == [">"], "the load", 120)
            x.key("F1")
            x.wait_dialog("ModuleDialog", 60, "the module list")
            x.key("End", "Return")
            x.wait_dump(lambda d: not d.dialogs and any(
                "The two library routines" in row for row in d.window("Code Window")["rows"]), 30,
                "mini_string.c in the Code window")
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
