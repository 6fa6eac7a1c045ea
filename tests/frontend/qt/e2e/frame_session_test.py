"""End to end: the frame of `vantrel` under Xvfb with a window manager, as a person meets it.

Three starts and exits in a row in one folder, each from the project file the last exit wrote:
the frame opens at the place and in the size its record gives (the record holds the window's
outer rectangle, title bar and borders included), so the record and the frame's place on the
screen stay the same from start to start and the frame stays on the screen."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from first_session_test import PROJECT, close_program  # noqa: E402
from menus_session_test import rect_of, sys_lines  # noqa: E402
from xsession import check  # noqa: E402

SCREEN = (1280, 1024)
CYCLES = 3


def window_geometry(x, window):
    """A window's inner rectangle on the screen, from xwininfo (xdotool counts a reparented
    window's offset in its frame twice)."""
    fields = {}
    for line in x.run_x(["xwininfo", "-id", window]).splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def frame_on_screen(x):
    """The frame's inner rectangle on the screen (left, top, width, height), as the window
    system has it: the window manager's title bar and borders lie around it. The frame is the
    largest of the program's visible windows titled VANTREL."""
    ids = x.run_x(["xdotool", "search", "--onlyvisible", "--pid", str(x.program.pid),
                   "--name", "^VANTREL$"], check=False).split()
    check(ids, "the frame's window on the screen")
    return max((window_geometry(x, window) for window in ids), key=lambda g: g[2] * g[3])


def start_and_exit(args, x, run_dir):
    """One start: waits for every window and the PC field, reads the frame's place on the screen,
    then exits through the close question. The frame's inner rectangle."""
    # The last start's dump is not read as this one's.
    if os.path.exists(x.dump_path):
        os.remove(x.dump_path)
    x.launch(args.program, ["-XG"], cwd=run_dir)
    x.wait_dump(lambda d: d.window("Command Window") is not None and len(d.status["pc"]) == 8,
                90, "the Command window and the PC")
    inner = frame_on_screen(x)
    close_program(x)
    return inner


def frame_starts(args, work):
    run_dir = os.path.join(work, "run")
    xsession.copy_run_dir(args.run_dir, run_dir)
    project = os.path.join(run_dir, PROJECT)
    shipped = rect_of(sys_lines(project)["Frame Window"])
    left, top, right, bottom = shipped
    # The shipped record lies on the screen and leaves room for a title bar above the screen's
    # bottom: a frame that grows by one at each start leaves it in the three starts.
    check(0 <= left < right <= SCREEN[0] and 0 <= top < bottom <= SCREEN[1] - 30,
          "the shipped frame record lies on the screen: %s" % shipped)
    records, places = [], []
    with xsession.XSession(os.path.join(work, "x")) as x:
        for cycle in range(CYCLES):
            places.append(start_and_exit(args, x, run_dir))
            records.append(rect_of(sys_lines(project)["Frame Window"]))
    for cycle, (record, inner) in enumerate(zip(records, places)):
        check(record == shipped, "start %d saved the frame record %s, it opened from %s"
              % (cycle + 1, record, shipped if cycle == 0 else records[cycle - 1]))
        # The window inside the record's outer rectangle, with a decoration around it.
        x0, y0, width, height = inner
        check(left <= x0 and top < y0 and x0 + width <= right and y0 + height <= bottom,
              "start %d: the frame's window %s lies inside its record %s"
              % (cycle + 1, inner, record))
    check(all(place == places[0] for place in places),
          "the frame's place on the screen in the three starts: %s" % places)


def run(args):
    with xsession.work_folder("vantrel-frame-", args.keep) as work:
        os.mkdir(os.path.join(work, "x"))
        frame_starts(args, work)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
