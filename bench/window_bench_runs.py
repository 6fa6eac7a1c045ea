"""What the window benchmarks share: the programs named on the command line (--program, given
more than once to measure several builds in turn in one run), a program's launch under the
session without the paint check, the demo loaded with a breakpoint on hanoi, the program's end,
and the machine's load as /proc/loadavg gives it."""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "tests", "frontend", "qt", "e2e"))
import demo_session  # noqa: E402
import xsession  # noqa: E402


def parse_arguments(add_options):
    """(the parsed arguments, the programs' absolute paths): --program (repeated; the release
    build's program when none), --run-dir and the benchmark's own options (`add_options`
    (parser))."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", action="append")
    parser.add_argument("--run-dir", default=os.path.join(TOP, "run"))
    add_options(parser)
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in
                args.program or [os.path.join(TOP, "build", "release", "frontend", "vantrel")]]
    return args, programs


def tools_missing(benchmark):
    """True, having said so, when the X tools are missing."""
    missing = xsession.missing_tools()
    if missing:
        print("The %s benchmark gives no figures: %s not installed."
              % (benchmark, ", ".join(missing)))
    return bool(missing)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def program_runs(work, run_dir, rounds, programs):
    """Round by round, each program in turn: (the round, from 1; the program; a fresh copy of the
    run set-up in `work`), with the load said at the start of each."""
    for number in range(rounds):
        for index, program in enumerate(programs):
            copy = os.path.join(work, "run%d-%d" % (number, index))
            xsession.copy_run_dir(run_dir, copy)
            print("round %d, %s: starts (load %s)" % (number + 1, program, load()), flush=True)
            yield number + 1, program, copy


def launch(x, program, run_dir):
    """Starts `program` in `run_dir` with a fresh dump file. Without the paint check: it compares
    the engine windows with the screen after every yield, which is the test sessions' cost, not
    the program's."""
    # Every run writes the same dump file: the last run's dump must not be taken for this one's.
    if os.path.exists(x.dump_path):
        os.remove(x.dump_path)
    x.launch(program, ["-XG"], cwd=run_dir, extra_env={"VANTREL_PAINT_CHECK": ""})


def load_demo_with_a_breakpoint(x):
    """Types the demo session's first commands into the started program, as a person would: the
    load of the demo and a breakpoint on hanoi."""
    x.wait_dump(lambda d: d.window("Command Window") is not None, 90, "the Command window")
    demo_session.activate_command_window(x)
    demo_session.type_command(x, "L demo/demo.elf", lambda rows: "Complete" in rows, "the load")
    demo_session.type_command(
        x, "BP hanoi", lambda rows: rows and rows[-1] == ">" and
        any(r == ">BP hanoi" for r in rows), "the breakpoint")


def end_program(x):
    if x.program.poll() is None:
        x.program.kill()
    x.program.wait()
    x.program_log.close()
