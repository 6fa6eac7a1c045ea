"""End to end: a mouse drag over two rows of the Command window puts both rows on the clipboard,
each followed by CR LF. The button is pressed, held for more than four heartbeat ticks (a quicker
drag selects nothing), then the pointer moves down until the window dump shows the anchor row and
the row below it selected; after the release the clipboard (read with xclip) holds those two rows
as the dump shows them."""
import argparse
import os
import shutil
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from demo_session import type_command  # noqa: E402

SELECTED = 0x100  # the dump's mark of a cell drawn selected


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def selected_rows(dump):
    window = dump.window("Command Window")
    return sorted({run[0] for run in window["runs"] if run[3] & SELECTED}) if window else []


def run(args):
    work = tempfile.mkdtemp(prefix="vantrel-e2e-")
    try:
        run_dir = os.path.join(work, "run")
        shutil.copytree(args.run_dir, run_dir)
        with xsession.XSession(work) as x:
            x.launch(args.program, ["-XG"], cwd=run_dir)
            dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                               "the Command window")
            left, top, width, height = dump.window("Command Window")["geometry"]
            # The frame's client starts below its title bar and menu.
            px, py = left + width // 3, top + height // 2 + 40
            x.click(px, py)
            x.wait_dump(lambda d: d.window("Command Window")["active"], 30,
                        "the Command window active")
            # Lines of output to select: the memory dump fills the rows around the pointer.
            for _ in range(3):
                type_command(x, "D 0", lambda rows: rows and rows[-1] == ">", "the dump's lines")
            before = x.clipboard()

            x.run_x(["xdotool", "mousemove", "--sync", str(px), str(py), "mousedown", "1"])
            time.sleep(0.5)  # more than four ticks of 55 ms
            y = py
            dump = None
            for _ in range(20):
                y += 3
                x.run_x(["xdotool", "mousemove", "--sync", str(px), str(y)])
                time.sleep(0.15)
                dump = x.dump()
                if dump and len(selected_rows(dump)) >= 2:
                    break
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
                time.sleep(0.1)
            check(clip.endswith("\r\n") and clip.count("\r\n") == 2,
                  "two rows, each with CR LF, on the clipboard: %r" % clip)
            lines = clip.split("\r\n")[:2]
            check([line.rstrip(" ") for line in lines] == expected,
                  "the clipboard %r holds the rows %r" % (lines, expected))
            x.wait_dump(lambda d: not selected_rows(d), 10, "the highlight gone after the copy")
        return 0
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept", work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    missing = xsession.missing_tools()
    if missing:
        print("skipped: %s not installed (scripts/setup.sh installs them)" % ", ".join(missing))
        return xsession.SKIP
    try:
        return run(args)
    except (Failure, TimeoutError, RuntimeError) as error:
        traceback.print_exc()
        print("FAILED:", error)
        return 1


if __name__ == "__main__":
    sys.exit(main())
