"""End to end: a person writes a note in the Memo window of `vantrel` under Xvfb. Ctrl+Alt+E
brings the memo forward, a line of Japanese is typed into it (xdotool types the characters
with keys the test gives them in the X server's key map), and the exit, which asks only its own question, leaves
Memo.VN holding that line in CP932 with CR LF. On the simulated board, which has no real-time
trace, the History window stays hidden and the trace commands answer as unsupported."""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from first_session_test import close_program  # noqa: E402
from list_windows_test import activate  # noqa: E402
from xsession import check  # noqa: E402

LINE = "日本語のメモ"


def map_keys(x, text, work):
    """Gives every character of `text` a key of its own in the X server's key map (key codes
    249 on, which carry rarely used function keys), so that xdotool types each with its key.
    Left to itself xdotool maps a character to a spare key only while it types it and takes the
    mapping back at once; a program that reads the key map after that sees no character."""
    shown = os.path.join(work, "keymap.xkb")
    x.run_x(["xkbcomp", "-xkb", x.display, shown])
    with open(shown) as f:
        keymap = f.read()
    characters = sorted(set(text))
    check(len(characters) <= 7, "at most seven characters get keys")
    for code, character in zip(range(249, 256), characters):
        keymap, found = re.subn(r"key <I%d> \{[^}]*\};" % code,
                                "key <I%d> { [ U%04X ] };" % (code, ord(character)), keymap)
        check(found == 1, "the key map has key <I%d>" % code)
    mapped = os.path.join(work, "keymap-mapped.xkb")
    with open(mapped, "w") as f:
        f.write(keymap)
    # The X server tells its clients of the new map before any key pressed after it, so the
    # program reads the map again before it takes the first of the characters.
    x.run_x(["xkbcomp", "-w", "0", mapped, x.display])


def command_rows(dump):
    window = dump.window("Command Window")
    return window["rows"] if window else []


def run(args):
    if shutil.which("xkbcomp") is None:
        print("skipped: xkbcomp not installed (the xvfb package brings it)")
        return xsession.SKIP
    with xsession.work_folder("vantrel-e2e-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        memo = os.path.join(run_dir, "Memo.VN")
        check(not os.path.exists(memo), "the session starts without a memo file")
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            dump = x.wait_dump(lambda d: d.window("Memo Window") is not None and
                               d.window("Command Window") is not None, 90, "the windows")
            check(os.path.exists(memo), "the engine made the empty memo file at its start")
            history = dump.window("History Window")
            check(history is not None and history["state"] == "hidden",
                  "the History window is hidden: %s" % (history and history["state"]))

            # The trace commands are refused in the window program.
            left, top, width, height = dump.window("Command Window")["geometry"]
            x.click(left + width // 2, top + height // 2 + 70)
            x.wait_dump(lambda d: d.window("Command Window")["active"], 30,
                        "the Command window active")
            x.type_text("TD")
            x.key("Return")
            def refused(d):
                rows = command_rows(d)
                return ">TD" in rows and any("コマンド エラー" in row
                                             for row in rows[rows.index(">TD") + 1:])
            x.wait_dump(refused, 30, "TD answered as unsupported")

            # The memo brought forward by its hot key; the line typed into it.
            activate(x, "Memo Window", "e")
            map_keys(x, LINE, work)
            x.type_text(LINE)
            x.key("Return")
            x.wait_dump(lambda d: d.window("Memo Window")["rows"][:2] == [LINE, ""], 30,
                        "the line in the memo")
            # The memo is in the editor only until the exit writes it.
            with open(memo, "rb") as f:
                check(f.read() == b"", "nothing is written before the exit")

            dump = close_program(x)
            check([g["title"] for g in dump.dialogs] == ["Exit VANTREL"],
                  "only the exit question is asked: %s" % dump.dialogs)

        with open(memo, "rb") as f:
            saved = f.read()
        check(saved == LINE.encode("cp932") + b"\r\n", "Memo.VN holds %r" % saved)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
