"""The README's demo session in the window program: load the demo, set a breakpoint on `hanoi`
(called from main) and run to it, typed into the Command window as a person would."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402


def command_rows(dump):
    window = dump.window("Command Window")
    return window["rows"] if window else []


def type_command(x, text, done, what, timeout=60):
    x.type_text(text)
    x.key("Return")
    return x.wait_dump(lambda d: done(command_rows(d)), timeout, what)


def run_demo_session(x, program, run_dir):
    """Starts the program in `run_dir` and stops it at the breakpoint in hanoi; returns the
    dump then."""
    x.launch(program, ["-XG"], cwd=run_dir)
    dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 90, "the Command window")
    left, top, width, height = dump.window("Command Window")["geometry"]
    # A click into the Command window gives it the focus (the frame's client starts below the
    # frame's title bar and its menu).
    x.click(left + width // 2, top + height // 2 + 40)
    x.wait_dump(lambda d: d.window("Command Window")["active"], 30, "the Command window active")
    type_command(x, "L demo/demo.elf", lambda rows: "Complete" in rows, "the load")
    type_command(x, "BP hanoi", lambda rows: rows and rows[-1] == ">" and
                 any(r == ">BP hanoi" for r in rows), "the breakpoint")
    return type_command(x, "G", lambda rows: any(r.startswith("hanoi(disks=4") for r in rows),
                        "the stop in hanoi")
