"""Repaint after a stop in the window program: the demo session (load the demo, a breakpoint on
`hanoi`, G) under Xvfb, with every version of the window dump read as it appears; from the dump
that first shows the stop (the Command window's stop line) to the last dump in which any
window's rows still changed, by the dump's own time line (the goal: within one heartbeat,
55 ms). Before a run counts, the stop is checked: the Command window shows the stop in hanoi and
the dumps come to rest. Printed per run: the windows whose rows changed after G and the time the
last of them took; then the best and the worst of the runs.

Usage: window_stop_bench.py [--program PATH] [--run-dir DIR] [--runs N]
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "tests", "frontend", "qt", "e2e"))
import demo_session  # noqa: E402
import xsession  # noqa: E402

HEARTBEAT_MS = 55
# The benchmark's rest interval (an input, not a wait for anything): no new dump for this long
# means the windows have come to rest.
QUIET_SECONDS = 1.5


def rows_by_window(dump):
    return {w["key"]: (tuple(w["rows"]), tuple(w["runs"])) for w in dump.windows}


def one_run(x, program, run_dir):
    """(milliseconds from the stop's dump to the last change, the windows that changed)."""
    # Every run writes the same dump file: the last run's dump must not be taken for this one's.
    if os.path.exists(x.dump_path):
        os.remove(x.dump_path)
    x.launch(program, ["-XG"], cwd=run_dir)
    try:
        x.wait_dump(lambda d: d.window("Command Window") is not None, 90, "the Command window")
        demo_session.activate_command_window(x)
        demo_session.type_command(x, "L demo/demo.elf", lambda rows: "Complete" in rows,
                                  "the load")
        demo_session.type_command(
            x, "BP hanoi", lambda rows: rows and rows[-1] == ">" and
            any(r == ">BP hanoi" for r in rows), "the breakpoint")
        # The breakpoint's own repaints come to rest before G.
        before = x.wait_rest(lambda d: True, QUIET_SECONDS, 60, "the windows after BP")
        x.type_text("G")
        x.key("Return")
        # Every version of the dump from here on, polled every millisecond.
        versions = []
        last_text = before.text
        last_new = time.monotonic()
        while time.monotonic() - last_new < QUIET_SECONDS:
            dump = x.dump()
            if dump is not None and dump.complete() and dump.text != last_text:
                versions.append(dump)
                last_text = dump.text
                last_new = time.monotonic()
            if x.program.poll() is not None:
                raise RuntimeError("The program ended with code %d before its windows came to "
                                   "rest after G.\n%s" % (x.program.returncode, x.log()))
            time.sleep(0.001)  # the poll's interval
        stopped = [d for d in versions
                   if any(r.startswith("hanoi(disks=4") for r in demo_session.command_rows(d))]
        if not stopped:
            raise RuntimeError("No dump after G showed the stop in hanoi; the last one:\n%s"
                               % (versions[-1].text if versions else before.text))
        stop = stopped[0]
        previous = rows_by_window(before)
        changed = set()
        last_change = stop.time
        for d in versions:
            now = rows_by_window(d)
            moved = {key for key in now if now[key] != previous.get(key)}
            if moved and d.time >= stop.time:
                last_change = d.time
            changed |= moved
            previous = now
        return last_change - stop.time, sorted(changed)
    finally:
        if x.program.poll() is None:
            x.program.kill()
        x.program.wait()
        x.program_log.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(TOP, "build", "release", "frontend",
                                                          "vantrel"))
    parser.add_argument("--run-dir", default=os.path.join(TOP, "run"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    missing = xsession.missing_tools()
    if missing:
        print("The window stop benchmark gives no figures: %s not installed."
              % ", ".join(missing))
        return 0
    work = tempfile.mkdtemp(prefix="vantrel-stop-bench-")
    times = []
    try:
        with xsession.XSession(work) as x:
            for number in range(args.runs):
                copy = os.path.join(work, "run%d" % number)
                shutil.copytree(args.run_dir, copy)
                ms, changed = one_run(x, args.program, copy)
                times.append(ms)
                print("run %d: the last changed rows %d ms after the stop's dump; changed: %s"
                      % (number + 1, ms, ", ".join(changed)))
    except (RuntimeError, TimeoutError) as error:
        print("The window stop benchmark gives no figures: run %d failed. %s"
              % (len(times) + 1, error))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("window stop to every changed row: %d ms best, %d ms worst of %d runs (goal: within "
          "one heartbeat, %d ms)" % (min(times), max(times), len(times), HEARTBEAT_MS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
