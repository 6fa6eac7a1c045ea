"""End to end: `vantrel` starts in a copy of the run set-up under Xvfb, its dump lists every
fixed window with its Japanese title and the placement the project file gives, the status bar
shows the PC; closing the frame through the window manager asks "Exit VANTREL", and OK ends the
program with exit code 0 and a rewritten project file."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import check  # noqa: E402

PROJECT = "ZVNZ850UZO1C.JPJ"
# kind: (project-file key, title)
WINDOWS = {
    0: ("Watch Window", "ウォッチ"), 1: ("Memory Window", "メモリ"),
    2: ("Register Window", "レジスタ"), 3: ("Stack Window", "スタック"),
    4: ("Local Window", "ローカル"), 5: ("Back Trace Window", "バックトレース"),
    6: ("Break Window", "ブレーク"), 7: ("Memo Window", "メモ"), 8: ("History Window", "ヒストリ"),
    10: ("I/O Window", "I/O"), 11: ("Command Window", "コマンド"), 12: ("Code Window", "コード"),
    13: ("Code1 Window", "コード-1"),
}


def saved_records(path):
    """The window lines of the project file's %SYS section: key -> (rect, show)."""
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    records = {}
    section = None
    for line in text.splitlines():
        if line.startswith("%"):
            section = line.strip()
            continue
        if section != "%SYS" or "=[" not in line or not line.split("=", 1)[0].endswith("Window"):
            continue
        key, rest = line.split("=", 1)
        rect = [int(v) for v in rest[1:rest.index("]")].split(",")]
        show = int(rest[rest.index("]") + 2:].split(",")[0])
        records[key] = (rect, show)
    return records


def answer_close_question(x):
    """Closes the frame as a person would: its title bar clicked, the window manager's close
    key, then OK in the question (the box's default button once the box has the focus). Returns
    the dump that showed the question (its first dialog)."""
    # On a busy screen the window manager may not have taken the key yet, and the frame then
    # gets it as F4 (its find dialog): that dialog is closed and the key sent again.
    for _ in range(3):
        x.click_until_active(640, 8, "VANTREL")
        x.key("alt+F4")
        dump = x.wait_dump(lambda d: d.dialogs, 60, "the close question")
        question = dump.dialogs[0]
        if question["name"] != "FindDialog":
            break
        x.key("Escape")
        x.wait_dump(lambda d: not d.dialogs, 30, "the find dialog closed")
    check(question["title"] == "Exit VANTREL", "the close question: %s" % dump.dialogs)
    left, top, width, _ = (int(v) for v in question["geometry"].split(","))
    x.click_until_active(left + width // 2, max(top - 8, 0), "Exit VANTREL")
    x.key("Return")
    return dump


def check_exit_code(x):
    code = x.exit_code(60)
    check(code == 0, "exit code %s\n%s" % (code, x.log()))


def close_program(x):
    """answer_close_question, then checks that the program ends with exit code 0. Returns the
    dump that showed the question."""
    dump = answer_close_question(x)
    check_exit_code(x)
    return dump


def run(args):
    with xsession.work_folder("vantrel-e2e-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        project = os.path.join(run_dir, PROJECT)
        records = saved_records(project)
        check(len(records) >= 14, "the run set-up's project file has its window lines")
        before = os.stat(project)
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            dump = x.wait_dump(lambda d: len(d.windows) >= len(WINDOWS), 90, "every window")

            # Every fixed window, once, in kind order, with its title and saved placement.
            kinds = [w["kind"] for w in dump.windows]
            check(kinds == sorted(WINDOWS), "the windows in kind order: %s" % kinds)
            for window in dump.windows:
                key, title = WINDOWS[window["kind"]]
                check(window["key"] == key, "key of kind %d: %s" % (window["kind"], window["key"]))
                check(window["caption"] == title, "title of %s: %s" % (key, window["caption"]))
                rect, show = records[key]
                if show == 0:
                    expected = (rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1])
                    check(window["state"] == "normal" and window["geometry"] == expected,
                          "%s placed at %s (%s), saved %s" % (key, window["geometry"],
                                                              window["state"], expected))
                elif window["kind"] == 8:
                    # Without the trace feature the History window is kept hidden.
                    check(window["state"] in ("minimised", "hidden"), "%s: %s" % (key, window["state"]))
                else:
                    check(window["state"] == "minimised", "%s: %s" % (key, window["state"]))
            check(sum(w["active"] for w in dump.windows) == 1, "one active window")
            # Every window shows the program's own icon of its kind, no two kinds the same one
            # (never the widget library's badge), and the frame its own.
            icons = {w["kind"]: w["icon"] for w in dump.windows}
            check(all(icons.values()), "a window without the program's icon: %s" % icons)
            check(len(set(icons.values())) == len(icons), "two kinds share an icon: %s" % icons)
            check(dump.frame_icon == "vantrel", "the frame's icon: %r" % dump.frame_icon)
            check(any(row.startswith(">") for row in dump.window("Command Window")["rows"]),
                  "the Command window shows the prompt")

            # The status bar's PC field: the board's PC, eight hexadecimal digits.
            dump = x.wait_dump(lambda d: len(d.status["pc"]) == 8, 60, "the PC field")
            int(dump.status["pc"], 16)

            # Closing the frame as a person would: its title bar clicked, the window manager's
            # close key, OK in the question.
            question = close_program(x).dialogs[0]
            check(question["title"] == "Exit VANTREL", "the question's title: %s" % question)
            check(question["text"] == "ＶＡＴＮＲＥＬを終了します", "the question: %s" % question)
        after = os.stat(project)
        # Saved through a new file renamed over the old one.
        check((after.st_ino, after.st_mtime_ns) != (before.st_ino, before.st_mtime_ns),
              "the project file was rewritten")
        check(len(saved_records(project)) >= 14, "the rewritten project file has its window lines")
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--grab"))
