"""End to end: a person drives `vantrel` from its menus under Xvfb. File > Load opens the load
dialog, the demo program typed into it loads; Run > Go (Alt+G, G) runs to a breakpoint as F5 would; Window >
Tile arranges the windows in the program's own columns; View > window bar hides the window bar;
the exit then writes the bars' state and the tiled placement into the project file."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from demo_session import activate_command_window  # noqa: E402
from first_session_test import PROJECT, close_program  # noqa: E402
from xsession import check  # noqa: E402


def command_rows(dump):
    window = dump.window("Command Window")
    return window["rows"] if window else []


def sys_lines(path):
    """The lines of the project file's %SYS section: key -> the values behind "="."""
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    lines = {}
    section = None
    for line in text.split("\r\n"):
        if line.startswith("%"):
            section = line
        elif section == "%SYS" and "=" in line:
            key, values = line.split("=", 1)
            lines[key] = values
    return lines


def rect_of(values):
    return [int(v) for v in values[1:values.index("]")].split(",")]


def menu(x, popup_key, item_key, click_at=None):
    """Opens a popup of the menu bar by its access key and, once the dump shows it open, chooses
    an item by its own key (sent before then, the item's key reaches the window behind).
    `click_at`, a screen point in the active child window, is clicked before the access key is
    sent again (see below)."""
    # An access key that the program did not take opens nothing: it is sent again only while
    # the dump still shows no popup open, since a second press with the popup open would close
    # it. On a busy machine the window system's focus events around a dialog's end can leave the
    # program taking its frame for inactive (typed keys still arrive, the menu's keys do not);
    # a click into the active child window, harmless there, makes the frame active again.
    for _ in range(3):
        x.key("alt+" + popup_key)
        try:
            x.wait_dump(lambda d: d.menus, 10, "the popup of Alt+" + popup_key)
            break
        except TimeoutError:
            if x.dump().menus:
                break
            if click_at:
                x.click(*click_at)
    else:
        x.wait_dump(lambda d: d.menus, 1, "the popup of Alt+" + popup_key)
    x.key(item_key)


def run(args):
    with xsession.work_folder("vantrel-e2e-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        project = os.path.join(run_dir, PROJECT)
        check(sys_lines(project)["Tool Bar"].startswith("5,"),
              "the run set-up shows both bars at the top")
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                               "the Command window")
            left, top, width, height = dump.window("Command Window")["geometry"]
            # Below the frame's title bar, its menu bar and the tool bar.
            command_point = (left + width // 2, top + height // 2 + 70)
            activate_command_window(x)

            # File > Load: the load dialog; the demo typed into it is loaded.
            code_before = dump.window("Code Window")["rows"]
            menu(x, "f", "l")
            dump, load = x.wait_dialog("loadDialog", 30, "the load dialog with the keyboard")
            check(load["title"] == "ﾛｰﾄﾞ", "the dialog's title: %s" % dump.dialogs)
            x.type_text("demo/demo.elf")
            x.key("Return")
            dump = x.wait_dump(lambda d: not d.dialogs and
                               d.window("Code Window")["rows"] != code_before, 60,
                               "the loaded program in the Code window")

            # A breakpoint typed, then Run > Go: the menu's Go is the code window's F5. Once the
            # window manager has given the frame the focus back from the dialog, a click into the
            # Command window makes it the program's active window too (on a busy machine the
            # window system's focus events around the dialog's end can leave the program taking
            # its frame for inactive: keys still arrive, but no menu opens from the keyboard).
            # A click the program did not take is followed by another while the dump shows the
            # Command window still inactive.
            x.wait_active("VANTREL", 30, "the frame active again")
            activate_command_window(x)
            x.type_text("BP hanoi")
            x.key("Return")
            x.wait_dump(lambda d: any(r == ">BP hanoi" for r in command_rows(d)), 30,
                        "the breakpoint")
            menu(x, "g", "g", command_point)
            x.wait_dump(lambda d: any(r.startswith("hanoi(disks=4") for r in command_rows(d)),
                        60, "the stop in hanoi")

            # Window > Tile: the Code window takes the first column's top row with the Watch
            # window below it, the Register window starts the second column.
            def tiled_now(d):
                code_x, code_y, code_w, _ = d.window("Code Window")["geometry"]
                return (code_x, code_y) == (0, 0) and \
                    d.window("Watch Window")["geometry"][0] == 0 and \
                    d.window("Register Window")["geometry"][:2] == (code_w, 0)
            check(not tiled_now(dump), "the windows are not tiled at the start")
            menu(x, "w", "t", command_point)
            dump = x.wait_dump(tiled_now, 30, "the tiled windows")
            tiled = {w["key"]: w["geometry"] for w in dump.windows if w["state"] == "normal"}
            cleft, ctop, cwidth, cheight = tiled["Command Window"]
            command_point = (cleft + cwidth // 2, ctop + cheight // 2 + 70)

            # View > window bar: hidden, and its menu closed before the close key.
            check(dump.bars["windowBar"]["shown"], "the window bar is shown before: %s" % dump.bars)
            menu(x, "v", "w", command_point)
            x.wait_dump(lambda d: not d.bars["windowBar"]["shown"] and not d.menus, 30,
                        "the window bar hidden")

            close_program(x)

        lines = sys_lines(project)
        # The tool bar still shown at the top, the window bar hidden.
        check(lines["Tool Bar"].startswith("1,406,407,-1,411,"), "Tool Bar=%s" % lines["Tool Bar"])
        # Tile's columns over the usable area the client recorded: Code, Command, Watch and
        # Memory are the main windows of the first column, 2W'/3 - 15 wide, the Code window
        # 2H'/5 high; Register, Local and Break share the second.
        client = rect_of(lines["Client Window"])
        usable_w, usable_h = client[2], client[3]
        first = 2 * usable_w // 3
        first = first - 15 if first > 100 else first
        code_h = 2 * usable_h // 5
        check(rect_of(lines["Code Window"]) == [0, 0, first, code_h],
              "Code Window=%s, client %s" % (lines["Code Window"], client))
        check(rect_of(lines["Register Window"])[0] == first,
              "Register Window=%s" % lines["Register Window"])
        code = tiled["Code Window"]
        check(code == (0, 0, first, code_h), "the tiled Code window on screen: %s" % (code,))
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
