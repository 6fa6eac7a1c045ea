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
    """Clicks into the Command window until the dump says it is the active window; that dump.
    The first click waits for the frame on the screen: the dump is written from the program's
    first heartbeat on, which can come before the window manager has mapped the frame, and a
    click then hits no window. Another click follows only once the dump has shown the window
    still not active for a few seconds (a click on a busy screen may come before the window
    manager has given the frame the focus; the seconds between two clicks also keep them from
    being a double click); a click on the Command window does nothing else."""
    x.wait(lambda: x.program_window() is not None, 30, "the frame on the screen")

    def active(dump):
        return dump.window("Command Window")["active"]
    for _ in range(10):
        dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 30,
                           "the Command window")
        if active(dump):
            return dump
        left, top, width, height = dump.window("Command Window")["geometry"]
        x.click(left + width // 2, top + height // 2 + 60)
        try:
            dump = x.wait_dump(active, 3, "the Command window active after a click")
        except TimeoutError:
            continue
        # The gap that keeps the caller's next click from being a double click with this one.
        time.sleep(0.6)
        return dump
    return x.wait_dump(active, 1, "the Command window active")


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
