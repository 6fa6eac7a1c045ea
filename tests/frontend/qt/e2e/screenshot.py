"""Makes the README's screenshot: the frame after the demo session (loaded, stopped at the
breakpoint in hanoi, which main calls), the whole 1280x1024 screen saved as PNG."""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_session  # noqa: E402
import xsession  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--grab", required=True)
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    missing = xsession.missing_tools()
    if missing:
        print("screenshot: %s not installed (scripts/setup.sh installs them)" % ", ".join(missing))
        return 1
    work = tempfile.mkdtemp(prefix="vantrel-shot-")
    try:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        with xsession.XSession(work) as x:
            demo_session.run_demo_session(x, os.path.abspath(args.program), run_dir)
            # The windows repaint at the next heartbeat ticks after the stop.
            time.sleep(1)
            x.run_x([os.path.abspath(args.grab), os.path.abspath(args.output)])
        print("screenshot:", args.output)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
