"""Start-up time of the window program: from its start as a process to the first window dump
that shows the frame with every fixed child window painted and the status bar, under Xvfb, in a
fresh copy of the run set-up on the built-in board (the goal: at most 0.3 s). Each start is
checked before it counts: every fixed window once, in kind order, with its title. Printed: the
time seen from outside (the process's start to the dump's appearance, polled every millisecond)
and the dump's own time line (milliseconds since the window side started), best and median of
the starts.

Usage: window_start_bench.py [--program PATH] [--run-dir DIR] [--starts N]
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "tests", "frontend", "qt", "e2e"))
import xsession  # noqa: E402

# kind: title of every fixed window (the inspector, kind 9, opens only on request).
TITLES = {
    0: "ウォッチ", 1: "メモリ", 2: "レジスタ", 3: "スタック", 4: "ローカル",
    5: "バックトレース", 6: "ブレーク", 7: "メモ", 8: "ヒストリ", 10: "I/O",
    11: "コマンド", 12: "コード", 13: "コード-1",
}


def painted(dump):
    """True when the dump shows every fixed window and the status bar."""
    return dump is not None and dump.complete() and \
        sorted(w["kind"] for w in dump.windows) == sorted(TITLES)


def check(dump):
    kinds = [w["kind"] for w in dump.windows]
    if kinds != sorted(TITLES):
        return "the windows in kind order: %s" % kinds
    for window in dump.windows:
        if window["caption"] != TITLES[window["kind"]]:
            return "title of kind %d: %s" % (window["kind"], window["caption"])
    return None


def one_start(x, program, run_dir, work, number):
    """(seconds seen from outside, the dump's time line in ms) of one start."""
    copy = os.path.join(work, "run%d" % number)
    shutil.copytree(run_dir, copy)
    if os.path.exists(x.dump_path):
        os.remove(x.dump_path)
    start = time.monotonic()
    x.launch(program, ["-XG"], cwd=copy)
    try:
        deadline = start + 30
        while time.monotonic() < deadline:
            dump = x.dump()
            if painted(dump):
                seen = time.monotonic() - start
                problem = check(dump)
                if problem:
                    raise RuntimeError("The first dump with every window is wrong: %s." % problem)
                return seen, dump.time
            if x.program.poll() is not None:
                raise RuntimeError("The program ended with code %d before a dump showed every "
                                   "window.\n%s" % (x.program.returncode, x.log()))
            time.sleep(0.001)  # the poll's interval
        dump = x.dump()
        raise RuntimeError("No dump showed every window within 30 s; the last one:\n%s"
                           % (dump.text if dump else "none"))
    finally:
        x.program.kill()
        x.program.wait()
        x.program_log.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(TOP, "build", "release", "frontend",
                                                          "vantrel"))
    parser.add_argument("--run-dir", default=os.path.join(TOP, "run"))
    parser.add_argument("--starts", type=int, default=9)
    args = parser.parse_args()
    missing = xsession.missing_tools()
    if missing:
        print("The window start benchmark gives no figures: %s not installed."
              % ", ".join(missing))
        return 0
    work = tempfile.mkdtemp(prefix="vantrel-start-bench-")
    seen, own = [], []
    try:
        with xsession.XSession(work) as x:
            for number in range(args.starts):
                s, t = one_start(x, args.program, args.run_dir, work, number)
                seen.append(s)
                own.append(t)
    except RuntimeError as error:
        print("The window start benchmark gives no figures: start %d failed. %s"
              % (len(seen) + 1, error))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("window start to every window painted: %.0f ms best, %.0f ms median, %.0f ms worst "
          "seen from outside (goal: at most 300 ms); dump time line %d ms best, %d ms median "
          "(%d starts)" % (1e3 * min(seen), 1e3 * statistics.median(seen), 1e3 * max(seen),
                           min(own), statistics.median(own), len(seen)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
