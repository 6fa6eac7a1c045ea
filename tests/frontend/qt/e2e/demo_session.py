"""The README's demo session in the window program: load the demo, set a breakpoint on `hanoi`
(called from main) and run to it, typed into the Command window as a person would."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402


def command_rows(dump):
    window = dump.window("Command Window")
    return window["rows"] if window else []


def type_command(x, text, done, what, timeout=60):
    x.type_text(text)
    x.key("Return")
    return x.wait_dump(lambda d: done(command_rows(d)), timeout, what)


def activate_command_window(x):
    """Clicks into the Command window until the dump says it is the active window. The first click
    waits for the frame on the screen: the dump is written from the program's first heartbeat on,
    which can come before the window manager has mapped the frame, and a click then hits no
    window. Another click follows only while the dump shows the window still not active (a click
    on a busy screen may come before the window manager has given the frame the focus); a click
    on the Command window does nothing else."""
    x.wait(lambda: x.program_window() is not None, 30, "the frame on the screen")

    def active():
        dump = x.dump()
        if dump is None or dump.window("Command Window") is None:
            return False
        window = dump.window("Command Window")
        if window["active"]:
            return True
        left, top, width, height = window["geometry"]
        x.click(left + width // 2, top + height // 2 + 60)
        time.sleep(0.6)
        return False
    x.wait(active, 30, "the Command window active")


def run_demo_session(x, program, run_dir):
    """Starts the program in `run_dir` and stops it at the breakpoint in hanoi; returns the
    dump then."""
    x.launch(program, ["-XG"], cwd=run_dir)
    x.wait_dump(lambda d: d.window("Command Window") is not None, 90, "the Command window")
    activate_command_window(x)
    type_command(x, "L demo/demo.elf", lambda rows: "Complete" in rows, "the load")
    type_command(x, "BP hanoi", lambda rows: rows and rows[-1] == ">" and
                 any(r == ">BP hanoi" for r in rows), "the breakpoint")
    return type_command(x, "G", lambda rows: any(r.startswith("hanoi(disks=4") for r in rows),
                        "the stop in hanoi")
