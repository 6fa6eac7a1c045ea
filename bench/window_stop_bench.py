"""Repaint after a stop in the window program: the demo session (load the demo, a breakpoint on
`hanoi`, G) under Xvfb, with every version of the window dump read as it appears; from the dump
that first shows the stop (the Command window's stop line) to the last dump in which any
window's rows still changed, by the dump's own time line (the goal: within one heartbeat,
55 ms). The dump is written once per heartbeat tick, so that time is 0 or a tick or more: each
window is therefore also counted by the dump in which it came to show its rows as at rest,
either the stop's own dump or a later one (the goal: every window in the stop's dump). Before a
run counts, the stop is checked: the Command window shows the stop in hanoi and the dumps come
to rest. Printed per run: the windows whose rows changed after G, those that came to rest after
the stop's dump with their delay, and the time the last of them took; then per program the best
and the worst of the runs and how many runs had every window in the stop's dump. Several
programs (--program, repeated) run in turn, run by run; the machine's load (/proc/loadavg) is
printed at the start and the end.

Usage: window_stop_bench.py [--program PATH ...] [--run-dir DIR] [--runs N]
"""
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "tests", "frontend", "qt", "e2e"))
import demo_session  # noqa: E402
import window_bench_runs  # noqa: E402
import xsession  # noqa: E402

HEARTBEAT_MS = 55
# The benchmark's rest interval (an input, not a wait for anything): no new dump for this long
# means the windows have come to rest.
QUIET_SECONDS = 1.5


def rows_by_window(dump):
    return {w["key"]: (tuple(w["rows"]), tuple(w["runs"])) for w in dump.windows}


def late_windows(versions, stop):
    """{window: ms after the stop's dump} of the windows whose rows came to rest (as in the last
    version) only in a dump after the stop's."""
    final = rows_by_window(versions[-1])
    late = {}
    for key, rows in final.items():
        settled = None
        for d in versions:
            if rows_by_window(d).get(key) != rows:
                settled = None
            elif settled is None:
                settled = d
        if settled is not None and settled.time > stop.time:
            late[key] = settled.time - stop.time
    return late


def one_run(x, program, run_dir):
    """(milliseconds from the stop's dump to the last change, the windows that changed, the
    windows that came to rest after the stop's dump with their delays in ms)."""
    window_bench_runs.launch(x, program, run_dir)
    try:
        window_bench_runs.load_demo_with_a_breakpoint(x)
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
        return last_change - stop.time, sorted(changed), late_windows(versions, stop)
    finally:
        window_bench_runs.end_program(x)


def options(parser):
    parser.add_argument("--runs", type=int, default=3)


def main():
    args, programs = window_bench_runs.parse_arguments(options)
    if window_bench_runs.tools_missing("window stop"):
        return 0
    print("load at the start: %s (%d cores)" % (window_bench_runs.load(), os.cpu_count()))
    work = tempfile.mkdtemp(prefix="vantrel-stop-bench-")
    times = {p: [] for p in programs}
    in_stop_dump = {p: 0 for p in programs}
    try:
        with xsession.XSession(work) as x:
            for number, program, copy in window_bench_runs.program_runs(work, args.run_dir,
                                                                        args.runs, programs):
                ms, changed, late = one_run(x, program, copy)
                times[program].append(ms)
                if not late:
                    in_stop_dump[program] += 1
                print("run %d, %s: the last changed rows %d ms after the stop's dump; "
                      "changed: %s; after the stop's dump: %s"
                      % (number, program, ms, ", ".join(changed),
                         ", ".join("%s (+%d ms)" % (k, v) for k, v in sorted(late.items()))
                         or "none"), flush=True)
    except (RuntimeError, TimeoutError) as error:
        print("The window stop benchmark gives no figures: %s" % error)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for program in programs:
        print("%s: window stop to every changed row: %d ms best, %d ms worst of %d runs; every "
              "window in the stop's dump in %d of them (goal: within one heartbeat, %d ms, every "
              "window in the stop's dump)"
              % (program, min(times[program]), max(times[program]), len(times[program]),
                 in_stop_dump[program], HEARTBEAT_MS))
    print("load at the end: %s" % window_bench_runs.load())
    return 0


if __name__ == "__main__":
    sys.exit(main())
