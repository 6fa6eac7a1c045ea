"""End to end: `vantrel` under Xvfb killed at chosen moments of its saves, the moment part of the
set-up: VANTREL_CRASH_POINT makes the file layer end the program with SIGKILL before the first
byte of the save's new file, after its first byte, its middle byte and all but its last byte,
once the new file is complete before its rename, and after the rename. Two saves of the window
program are killed so: user layout 1 saved into the project file (Window menu), and the memo
saved at the exit (the text typed into the Memo window). After each kill the file is the old
one or the new one, whole, and the next start removes the new file a kill left beside it. A
last start without a kill ends as it should (exit code 0).

(The console program's saves of the project file, the state file and a WR image are killed at
the same points by tests/frontend/console/crash_points_test.cpp.)
"""
import os
import re
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from first_session_test import PROJECT, answer_close_question, close_program  # noqa: E402
from list_windows_test import activate  # noqa: E402
from menus_session_test import menu  # noqa: E402
from project_faults_session_test import (check_complete, read_bytes, sections_of,  # noqa: E402
                                         with_section, write_bytes)
from xsession import check  # noqa: E402

MEMO = "Memo.VN"
# The memo's text before the session: lines enough that a save has a middle.
MEMO_LINES = ["note %02d of the memo, kept as it is" % n for n in range(40)]
MEMO_BYTES = "".join(line + "\r\n" for line in MEMO_LINES).encode("ascii")


def left_overs(folder, name):
    """The new files of saves of `name` left beside it ("<name>.<pid>.<serial>.tmp")."""
    return sorted(n for n in os.listdir(folder) if n.startswith(name + ".") and
                  n.endswith(".tmp"))


def launch(x, program, folder, crash=None):
    """Starts the program in `folder` (with the crash point `crash`) and waits for its windows;
    the dump file of the last start is removed first, so that no dump of it is taken for one of
    this start."""
    if os.path.exists(x.dump_path):
        os.remove(x.dump_path)
    x.launch(program, ["-XG"], cwd=folder,
             extra_env={"VANTREL_CRASH_POINT": crash} if crash else None)
    return x.wait_dump(lambda d: d.window("Command Window") is not None and
                       d.window("Memo Window") is not None and len(d.windows) >= 13, 90,
                       "the windows")


def wait_killed(x, timeout, what):
    """Waits until the program has ended; True when it ended by SIGKILL, False when it still
    runs after `timeout` seconds; a failure when it ended otherwise."""
    try:
        x.wait(lambda: x.program.poll() is not None, timeout, what)
    except TimeoutError:
        return False
    check(x.program.returncode == -signal.SIGKILL, "%s: the program ended with %s, not by "
          "SIGKILL\n%s" % (what, x.program.returncode, x.log()))
    return True


def save_layout_1(x):
    """Window > save user layout 1, killed by the crash point in the save. A menu key that a busy
    X server loses leaves the menu unopened (or open without its item chosen): while the program
    still runs, Escape closes what is open and the menu is asked again (a save that was chosen
    has ended the program)."""
    for _ in range(3):
        x.click_until_active(640, 8, "VANTREL")
        menu(x, "w", "4")
        if wait_killed(x, 15, "the kill in the layout save"):
            return
        x.key("Escape", "Escape")
    check(False, "the layout save was killed\nlast dump:\n%s" % x.dump().text)


def type_into_memo(x):
    """An "x" typed at the start of the memo, once the dump shows the Memo window active."""
    activate(x, "Memo Window", "e")
    x.type_text("x")
    x.wait_dump(lambda d: d.window("Memo Window")["rows"][:1] == ["x" + MEMO_LINES[0]], 30,
                "the x typed into the memo")


def exit_killed(x):
    """The exit (closing the frame, OK in the question), killed by the crash point in the memo's
    save."""
    answer_close_question(x)
    check(wait_killed(x, 60, "the kill in the memo's save"), "the memo's save was killed at the "
          "exit\nlast dump:\n%s" % (x.dump().text if x.dump() else "none"))


class Kind:
    """One save: its file, the old bytes put there before each start, and what the session does
    to change the file and save it."""

    def __init__(self, what, name, old_bytes, change_and_save):
        self.what = what
        self.name = name
        self.old_bytes = old_bytes
        self.change_and_save = change_and_save
        self.landed = {"before": 0, "inside": 0, "written": 0, "after": 0}


def kill_at(x, program, folder, kind, point):
    """Starts the program with the crash point `point` in the kind's save, makes the save and
    returns what the kill left: the file's bytes and the left-over new file's bytes (None when
    there is none)."""
    path = os.path.join(folder, kind.name)
    write_bytes(path, kind.old_bytes)
    launch(x, program, folder, "%s@%s" % (kind.name, point))
    # The start took away the new file the last kill left.
    check(left_overs(folder, kind.name) == [], "%s, start before the kill at %s: the last kill's "
          "new file removed: %s" % (kind.what, point, left_overs(folder, kind.name)))
    kind.change_and_save(x)
    left = left_overs(folder, kind.name)
    check(len(left) <= 1, "%s, kill at %s: one new file at most: %s" % (kind.what, point, left))
    return read_bytes(path), read_bytes(os.path.join(folder, left[0])) if left else None


def crash_points(x, program, folder, kind):
    """The kind's save killed at each point: first after the rename, which gives the new file
    whole, then before its first byte, after its first byte, its middle one and all but its last
    one, and with the new file complete before the rename."""
    after, left = kill_at(x, program, folder, kind, "renamed")
    check(left is None and after != kind.old_bytes, "%s, kill after the rename: the new file in "
          "the old one's place, nothing beside it" % kind.what)
    new_bytes = after
    kind.landed["after"] += 1
    size = len(new_bytes)
    check(size >= 3, "%s: the new file has a middle: %d bytes" % (kind.what, size))
    for point, written in (("0", 0), ("1", 1), (str(size // 2), size // 2),
                           (str(size - 1), size - 1), ("synced", size)):
        after, left = kill_at(x, program, folder, kind, point)
        check(after == kind.old_bytes, "%s, kill at %s: the old file whole" % (kind.what, point))
        check(left is not None, "%s, kill at %s: the new file left beside it" % (kind.what, point))
        check(left == new_bytes[:written], "%s, kill at %s: the new file holds its first %d bytes, "
              "not %d" % (kind.what, point, written, len(left)))
        landing = ("before" if len(left) == 0 else "inside" if len(left) < size else "written")
        kind.landed[landing] += 1
    return new_bytes


def run(args):
    with xsession.work_folder("vantrel-crash-", args.keep) as work:
        folder = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, folder)
        image = read_bytes(os.path.join(folder, PROJECT))
        before = check_complete(image, "the run set-up's project file")
        # User layout 1 puts the Watch window elsewhere than the running layout does, so that
        # saving it changes the file.
        usr1 = re.sub(rb"^Watch Window=\[[-\d,]+\]", b"Watch Window=[0,0,300,200]",
                      before["%USR1"], count=1)
        check(usr1 != before["%USR1"], "user layout 1 changed")
        project = with_section(image, "%USR1", usr1)
        kinds = (Kind("the project file (user layout 1)", PROJECT, project, save_layout_1),
                 Kind("the memo (at the exit)", MEMO, MEMO_BYTES,
                      lambda x: (type_into_memo(x), exit_killed(x))))
        with xsession.XSession(work) as x:
            for kind in kinds:
                new_bytes = crash_points(x, program=args.program, folder=folder, kind=kind)
                if kind.name == PROJECT:
                    saved = dict(sections_of(new_bytes))
                    check(saved["%USR1"] != usr1 and
                          all(saved[h] == before[h] for h in before if h != "%USR1"),
                          "the new project file differs in user layout 1 only")
                else:
                    check(new_bytes == b"x" + MEMO_BYTES, "the new memo: %r" % new_bytes[:40])
            # A start without a kill takes the last kill's new file away and ends as it should.
            write_bytes(os.path.join(folder, MEMO), MEMO_BYTES)
            launch(x, args.program, folder)
            for kind in kinds:
                check(left_overs(folder, kind.name) == [], "the last start removed %s's new file"
                      % kind.name)
            close_program(x)
        for kind in kinds:
            print("%s: %d kills, %d before the first byte, %d inside the write, %d with the new "
                  "file written before its rename, %d after the rename"
                  % (kind.what, sum(kind.landed.values()), kind.landed["before"],
                     kind.landed["inside"], kind.landed["written"], kind.landed["after"]))
            check(kind.landed == {"before": 1, "inside": 3, "written": 1, "after": 1},
                  "%s: every planned point hit: %s" % (kind.what, kind.landed))
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
