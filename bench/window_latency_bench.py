"""Latency of the window program as a person sees it: the demo stopped in `hanoi` (load, a
breakpoint, G) under Xvfb with a window manager, then keys sent to the Command window and the
screen's pixels polled until they come to rest. Measured, each from the key's sending:
  key     one typed character at the prompt, to its changed pixels;
  F8, F10 a trace and a step, to the last changed pixels;
  burst   54 characters sent at once, to the last changed pixels (the whole line echoed);
  burst maximised  the same with the Command window maximised (Ctrl+F1).
Pixels give only the time of a change, never what it shows; each measure is checked in the
window dump once the screen is at rest (the typed text on the prompt's row, the step's new PC),
and the line is wiped again before the next one. The timed keys go through the XTest extension
from this process, so that a key's time starts when it is sent (an xdotool process takes 10 ms
and more to start on a busy machine); the session itself is driven by xdotool.

Several programs (--program, repeated; e.g. a build of an earlier commit beside this one) are
measured in turn, one session each, in rounds (--rounds), so that the machine's load falls on
each alike. Printed per program and measure: the first and the last change, median and best
over every key of every round; the machine's load (/proc/loadavg) at the start and the end.

Usage: window_latency_bench.py [--program PATH ...] [--run-dir DIR] [--rounds N] [--keys N]
"""
import ctypes
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "tests", "frontend", "qt", "e2e"))
import demo_session  # noqa: E402
import window_bench_runs  # noqa: E402
import xsession  # noqa: E402

BURST = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqr"
assert len(BURST) == 54
# The benchmark's rest interval (an input, not a wait for anything): pixels unchanged this long
# after a key mean the screen has come to rest.
QUIET_SECONDS = 0.5
# A key whose pixels have not come to rest by then fails the run.
LIMIT_SECONDS = 20


class Keys:
    """Key presses and releases sent to the X server through XTest, as from the keyboard."""

    def __init__(self, display):
        self._x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self._xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XStringToKeysym.restype = ctypes.c_ulong
        self._x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self._x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x11.XFlush.argtypes = [ctypes.c_void_p]
        self._x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self._connection = self._x11.XOpenDisplay(display.encode())
        if not self._connection:
            raise RuntimeError("cannot open the display %s" % display)

    def code(self, name):
        keysym = self._x11.XStringToKeysym(name.encode())
        code = self._x11.XKeysymToKeycode(self._connection, keysym) if keysym else 0
        if not code:
            raise RuntimeError("no key for %r" % name)
        return code

    def send(self, names):
        """Presses and releases each key in turn, all in one flush."""
        codes = [self.code(n) for n in names]
        for code in codes:
            self._xtst.XTestFakeKeyEvent(self._connection, code, 1, 0)
            self._xtst.XTestFakeKeyEvent(self._connection, code, 0, 0)
        self._x11.XFlush(self._connection)

    def sync(self):
        self._x11.XSync(self._connection, 0)

    def close(self):
        if self._connection:
            self._x11.XCloseDisplay(self._connection)
            self._connection = None


def at_rest(x, screen):
    """The screen's pixels once they have stayed the same for the rest interval."""
    image, since = screen.grab(), time.monotonic()
    end = since + LIMIT_SECONDS
    while time.monotonic() - since < QUIET_SECONDS:
        if time.monotonic() > end:
            raise RuntimeError("the screen did not come to rest within %d s" % LIMIT_SECONDS)
        now = screen.grab()
        if now != image:
            image, since = now, time.monotonic()
        time.sleep(0.005)  # the poll's interval
    return image


def timed(x, screen, keys, names, done, what):
    """(ms to the first changed pixels, ms to the last) after sending `names`: the pixels are
    polled until they have rested for the rest interval and the dump shows what the keys do
    (`done`), so that a pause of the program in the middle is not taken for the end."""
    keys.sync()
    before = at_rest(x, screen)
    start = time.monotonic()
    keys.send(names)
    first = last = None
    previous = before
    while True:
        now = time.monotonic()
        image = screen.grab()
        if image != previous:
            if first is None:
                first = now
            last = now
            previous = image
        elif last is not None and now - last >= QUIET_SECONDS:
            dump = x.dump()
            if dump is not None and dump.complete() and done(dump):
                break
        if now - start > LIMIT_SECONDS:
            raise RuntimeError("the screen did not come to rest showing %s within %d s"
                               % (what, LIMIT_SECONDS))
        if x.program.poll() is not None:
            raise RuntimeError("the program ended with code %d\n%s"
                               % (x.program.returncode, x.log()))
    return (first - start) * 1000, (last - start) * 1000


def prompt_row(dump):
    """The Command window's last row that shows anything (a maximised window has blank rows
    below it)."""
    rows = [r for r in demo_session.command_rows(dump) if r]
    return rows[-1] if rows else ""


def wipe_line(x, keys, count):
    keys.send(["BackSpace"] * count)
    x.wait_dump(lambda d: prompt_row(d) == ">", 30, "the prompt's row wiped")


def typed(x, screen, keys, text, what):
    times = timed(x, screen, keys, list(text), lambda d: prompt_row(d) == ">" + text, what)
    wipe_line(x, keys, len(text))
    return times


def stepped(x, screen, keys, key):
    before = x.wait_dump(lambda d: True, 30, "the dump")
    times = timed(x, screen, keys, [key], lambda d: d.status["pc"] != before.status["pc"],
                  "the %s step's new PC" % key)
    after = x.dump()
    print("  %s: PC %s to %s, %.1f / %.1f ms" % (key, before.status["pc"], after.status["pc"],
                                                 *times), flush=True)
    return times


def session(x, program, run_dir, count, results):
    """One session of `program`: every measure `count` times, into `results` (measure: list of
    (first, last) in ms)."""
    window_bench_runs.launch(x, program, run_dir)
    try:
        window_bench_runs.load_demo_with_a_breakpoint(x)
        demo_session.type_command(x, "G", lambda rows: rows and rows[-1] == ">" and
                                  any(r.startswith("hanoi(disks=4") for r in rows),
                                  "the stop in hanoi")
        x.wait_rest(lambda d: True, QUIET_SECONDS, 60, "the windows after the stop")
        with xsession.ScreenReader(x.display) as screen:
            keys = Keys(x.display)
            try:
                for _ in range(count):
                    results["key"].append(typed(x, screen, keys, "x", "the typed key"))
                for _ in range(count):
                    results["burst"].append(typed(x, screen, keys, BURST, "the burst"))
                for key in ("F8", "F10"):
                    for _ in range(count):
                        results[key].append(stepped(x, screen, keys, key))
                x.key("ctrl+F1")
                x.wait_rest(lambda d: d.window("Command Window")["state"] == "maximised",
                            QUIET_SECONDS, 30, "the Command window maximised")
                for _ in range(count):
                    results["burst maximised"].append(
                        typed(x, screen, keys, BURST, "the burst, maximised"))
            finally:
                keys.close()
    finally:
        window_bench_runs.end_program(x)


MEASURES = ("key", "burst", "burst maximised", "F8", "F10")


def options(parser):
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--keys", type=int, default=5, help="keys of each measure per session")


def main():
    args, programs = window_bench_runs.parse_arguments(options)
    if window_bench_runs.tools_missing("window latency"):
        return 0
    print("load at the start: %s (%d cores)" % (window_bench_runs.load(), os.cpu_count()))
    results = {p: {m: [] for m in MEASURES} for p in programs}
    work = tempfile.mkdtemp(prefix="vantrel-latency-bench-")
    try:
        with xsession.XSession(work) as x:
            for _, program, copy in window_bench_runs.program_runs(work, args.run_dir,
                                                                   args.rounds, programs):
                session(x, program, copy, args.keys, results[program])
    except (RuntimeError, TimeoutError) as error:
        print("The window latency benchmark gives no figures: %s" % error)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for program in programs:
        print(program)
        for measure in MEASURES:
            runs = results[program][measure]
            firsts = [f for f, _ in runs]
            lasts = [l for _, l in runs]
            print("  %-16s first change %6.1f ms median %6.1f best; last change %6.1f ms "
                  "median %6.1f best (%d keys)"
                  % (measure, statistics.median(firsts), min(firsts), statistics.median(lasts),
                     min(lasts), len(runs)))
    print("load at the end: %s" % window_bench_runs.load())
    return 0


if __name__ == "__main__":
    sys.exit(main())
