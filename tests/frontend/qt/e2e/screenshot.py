"""Makes the README's screenshots: the frame after the demo session (loaded, stopped at the
breakpoint in hanoi, which main calls), the whole 1280x1024 screen saved as PNG; with --io-output
then also the I/O window restored from its icon with the register PM0 opened, that window's
part of the screen."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_data_steps  # noqa: E402
import demo_session  # noqa: E402
import xsession  # noqa: E402


# The windows that must show rows at the breakpoint for the picture to show the session.
WINDOWS_WITH_ROWS = ("Register Window", "Local Window", "Break Window")


def picture_faults(dump):
    """What keeps the dump from being the README's picture: a menu bar or tool bar that is not
    shown, or one of WINDOWS_WITH_ROWS missing or without a row of text. Empty when none."""
    faults = []
    if not dump.menu_bar or not dump.menu_bar["shown"] or not dump.menu_bar["titles"]:
        faults.append("no menu bar")
    tool_bar = dump.bars.get("toolBar")
    if not tool_bar or not tool_bar["shown"] or not tool_bar["buttons"]:
        faults.append("no tool bar")
    for key in WINDOWS_WITH_ROWS:
        window = dump.window(key)
        if window is None:
            faults.append("no %s" % key)
        elif not any(row.strip() for row in window["rows"]):
            faults.append("%s without rows" % key)
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--grab", required=True)
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--io-output")
    args = parser.parse_args()
    missing = xsession.missing_tools()
    if missing:
        print("screenshot: %s not installed (scripts/setup.sh installs them)" % ", ".join(missing))
        return 1
    with xsession.work_folder("vantrel-shot-", keep=False) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        with xsession.XSession(work) as x:
            demo_session.run_demo_session(x, os.path.abspath(args.program), run_dir)
            # The windows repaint at the next heartbeat ticks after the stop: the picture is
            # taken once the dump has been at rest for a second (the rest interval is the input).
            dump = x.wait_rest(lambda d: True, 1, 60, "the windows after the stop")
            faults = picture_faults(dump)
            if faults:
                print("screenshot: no picture written: %s" % "; ".join(faults))
                return 1
            x.run_x([os.path.abspath(args.grab), os.path.abspath(args.output)])
            print("screenshot:", args.output)
            if args.io_output:
                demo_data_steps.show_register(x)
                dump = x.wait_rest(lambda d: True, 1, 60, "the I/O window with the register")
                # The window with its title bar and frame.
                left, top, width, height = demo_data_steps.screen_rectangle(
                    dump.window(demo_data_steps.IO_KEY))
                x.run_x([os.path.abspath(args.grab), "--rect", str(left - 2), str(top - 2),
                         str(width + 4), str(height + 4), os.path.abspath(args.io_output)])
                print("screenshot:", args.io_output)
        return 0


if __name__ == "__main__":
    sys.exit(main())
