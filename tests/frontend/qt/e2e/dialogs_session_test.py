"""End to end: the dialogs as a person uses them under Xvfb. The Break window's menu opens the
breakpoint dialog, and the breakpoint typed into it is one that BP lists; the colour dialog
opened from the Settings menu over the Code window turns that window's background red on the
screen, and the project file keeps the colour after the exit."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from list_windows_test import activate, last_command_output, type_in_command_window  # noqa: E402
from first_session_test import PROJECT, close_program  # noqa: E402
from menus_session_test import menu, sys_lines  # noqa: E402
from xsession import check  # noqa: E402


def dialog_named(dump, name):
    return [g for g in dump.dialogs if g["name"] == name]


def set_breakpoint_from_break_menu(x):
    """Break > ﾌﾞﾚｰｸ設定: the dialog, an address and a pass count typed into it, OK."""
    dump = activate(x, "Break Window", "b")
    check(dump.window("Break Window")["rows"][1].strip() == "", "no breakpoint at the start: %s"
          % dump.window("Break Window")["rows"])
    menu(x, "b", "a")
    dump, _ = x.wait_dialog("BreakPointDialog", 30, "the breakpoint dialog")
    check(dialog_named(dump, "BreakPointDialog")[0]["title"] == "ﾌﾞﾚｰｸﾎﾟｲﾝﾄの設定",
          "the dialog's title: %s" % dump.dialogs)
    x.type_text("100000")
    x.key("Tab")
    x.key("ctrl+a")
    x.type_text("3")
    x.key("Return")
    dump = x.wait_dump(lambda d: not d.dialogs and
                       d.window("Break Window")["rows"][1].startswith("  1  E"), 30,
                       "the new breakpoint in the Break window")
    dump = type_in_command_window(x, "BP")
    listed = [r for r in last_command_output(dump, "BP") if r.strip() and r != ">"]
    check(any(re.match(r"\s*1\s+E\s+00100000\s+3\s", r) for r in listed),
          "BP lists the breakpoint with its pass count: %s" % listed)


def jump_in_code_window(x):
    """Code > ｱﾄﾞﾚｽ: the address dialog over the disassembly; the address typed into it comes
    to the Code window's first row. Ctrl+Q L in the code pane asks for the same dialog."""
    activate(x, "Code Window", "0")
    menu(x, "c", "a")
    dump, _ = x.wait_dialog("CodeLineDialog", 30, "the address dialog")
    check(dialog_named(dump, "CodeLineDialog")[0]["title"] == "ｱﾄﾞﾚｽ指定",
          "the dialog's title: %s" % dump.dialogs)
    x.type_text("100040")
    x.key("Return")
    x.wait_dump(lambda d: not d.dialogs and
                d.window("Code Window")["rows"][0].startswith("00100040"), 30,
                "the Code window at 00100040")
    # The engine's own key for it: the request opens the dialog once the key has been taken.
    # The keys wait for the window manager to give the frame the focus back from the dialog.
    x.wait_active("VANTREL", 30, "the frame active again")
    x.key("ctrl+q", "ctrl+l")
    x.wait_dialog("CodeLineDialog", 30, "the address dialog again")
    x.type_text("100080")
    x.key("Return")
    x.wait_dump(lambda d: not d.dialogs and
                d.window("Code Window")["rows"][0].startswith("00100080"), 30,
                "the Code window at 00100080")


def pixels(x, grab, points):
    out = x.run_x([os.path.abspath(grab), "--pixel"] + [str(v) for p in points for v in p])
    return out.split()


def code_window_points(dump):
    """Screen positions of blank cells of the Code window: the right end of rows in the middle
    of its client (the frame's menu bar and bars lie above the client's origin)."""
    left, top, width, height = dump.window("Code Window")["geometry"]
    return [(left + width - 40, top + height // 2 + 70 + dy) for dy in (-34, 0, 34)]


def recolour_code_window(x, grab):
    """Settings > 色選択 over the active Code window: red 255, green and blue 0, OK."""
    dump = activate(x, "Code Window", "0")
    points = code_window_points(dump)
    before = pixels(x, grab, points)
    check(before == ["#ffffff"] * 3, "the Code window's background at the start: %s" % before)
    menu(x, "o", "s")
    dump, _ = x.wait_dialog("SetupColorDialog", 30, "the colour dialog")
    check(dialog_named(dump, "SetupColorDialog")[0]["title"] == "色設定",
          "the dialog's title: %s" % dump.dialogs)
    x.key("alt+r", "End", "alt+g", "Home", "alt+b", "Home", "Return")
    x.wait_dump(lambda d: not d.dialogs, 30, "the colour dialog closed")
    x.wait(lambda: pixels(x, grab, points) == ["#ff0000"] * 3, 30,
           "the Code window's background red")


def run(args):
    with xsession.work_folder("vantrel-dialogs-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                               "the Command window")
            left, top, width, height = dump.window("Command Window")["geometry"]
            x.click(left + width // 2, top + height // 2 + 40)
            x.wait_dump(lambda d: d.window("Command Window")["active"], 30,
                        "the Command window active")
            set_breakpoint_from_break_menu(x)
            jump_in_code_window(x)
            recolour_code_window(x, args.grab)
            close_program(x)
        colours = sys_lines(os.path.join(run_dir, PROJECT))["Code Window"]
        check(re.search(r"\],\d+,\d+,\[255,", colours), "Code Window=%s" % colours)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--grab"))
