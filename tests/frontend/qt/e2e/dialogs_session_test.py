"""End to end: the dialogs as a person uses them under Xvfb. The Break window's menu opens the
breakpoint dialog, and the breakpoint typed into it is one that BP lists."""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from list_windows_test import activate, last_command_output, type_in_command_window  # noqa: E402
from menus_session_test import menu  # noqa: E402
from xsession import check  # noqa: E402


def dialog_named(dump, name):
    return [g for g in dump.dialogs if g["name"] == name]


def set_breakpoint_from_break_menu(x):
    """Break > ﾌﾞﾚｰｸ設定: the dialog, an address and a pass count typed into it, OK."""
    dump = activate(x, "Break Window", "b")
    check(dump.window("Break Window")["rows"][1].strip() == "", "no breakpoint at the start: %s"
          % dump.window("Break Window")["rows"])
    menu(x, "b", "a")
    dump = x.wait_dump(lambda d: dialog_named(d, "BreakPointDialog"), 30, "the breakpoint dialog")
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


def run(args):
    work = tempfile.mkdtemp(prefix="vantrel-dialogs-")
    try:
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
        return 0
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept", work)


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--grab"))
