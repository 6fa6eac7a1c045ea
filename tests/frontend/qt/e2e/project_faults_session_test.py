"""End to end: the project file of `vantrel` under Xvfb when the file system refuses it.

One start in a project folder of its own:
- A user layout saved while the folder is read-only, and again while the file system is full,
  shows "Can't Write ZVNZ850UZO1C.JPJ"; the file stays byte for byte as it was, no temporary
  file is left, and the Command window still answers a command. Once the folder takes writes
  again the same save goes through, so the refusals were the folder's.
- User layout 1 and the running layout (Ctrl+1, Ctrl+0) restored while the file cannot be read
  show "Can't Open ZVNZ850UZO1C.JPJ" and leave every window where it was (the dump's
  rectangles equal); once the file can be read the same restores move the windows.
- The file's %PRJ is 70,000 bytes long with a line "%END note" inside: after the saves and the
  exit it is there byte for byte.
- A second start whose exit saves into the full file system shows "Can't Write" too, then ends
  with exit code 0 and leaves the file byte for byte as it was.

How the faults are made: as root, the folder is a 1 MB tmpfs of its own, remounted read-only
for the first case and filled with a filler file for the second (root ignores the folder's
mode bits; a remount changes what the running program sees in its current folder), and the
unreadable file is a folder put in the file's place. Any other user gets the folder's write
permission taken away, a file-size limit set on the running program instead of a full file
system (with SIGXFSZ ignored, a write beyond the limit fails with EFBIG as one on a full disk
fails with ENOSPC), and the file's read permission taken away. Root where no tmpfs can be
mounted gets the file-size limit too, and the read-only case is skipped with a message.

(Saves killed at chosen moments of their writes: crash_points_session_test.py.)
"""
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from first_session_test import PROJECT, answer_close_question, check_exit_code  # noqa: E402
from list_windows_test import type_in_command_window  # noqa: E402
from menus_session_test import menu  # noqa: E402
from xsession import check  # noqa: E402

SECTIONS = ("%SYS", "%USR1", "%USR2", "%USR3", "%BRK", "%OPT", "%DIR", "%PRJ", "%TRC", "%END")
CANT_WRITE = "Can't Write " + PROJECT
CANT_OPEN = "Can't Open " + PROJECT
NOTE_BYTES = 70000
IS_ROOT = os.geteuid() == 0


# -- the project file's text --

HEADER_LINE = re.compile(rb"(?m)^(%s)\r\n" % b"|".join(h.encode() for h in SECTIONS))


def sections_of(image):
    """The file taken apart: [(header, body)] in file order; fails unless the text ends with
    exactly one ^Z behind its last line and every line ends with CR LF."""
    check(image.endswith(b"\r\n\x1a") and not image.endswith(b"\x1a\x1a"),
          "the file ends with its last line and one ^Z: %r" % image[-16:])
    text = image[:-1]
    check(text.count(b"\n") == text.count(b"\r\n") and text.count(b"\r") == text.count(b"\n"),
          "every line ends with CR LF")
    headers = list(HEADER_LINE.finditer(text))
    check(headers and headers[0].start() == 0, "the file begins with a header: %r" % text[:40])
    ends = [m.start() for m in headers[1:]] + [len(text)]
    return [(m.group(1).decode(), text[m.end():end]) for m, end in zip(headers, ends)]


def check_complete(image, what):
    """Every section once, in table order, the file ended by one ^Z. Returns header -> body."""
    parts = sections_of(image)
    headers = [header for header, _ in parts]
    check(headers == list(SECTIONS), "%s: the sections in table order: %s" % (what, headers))
    return dict(parts)


def with_section(image, header, body):
    parts = dict(sections_of(image))
    parts[header] = body
    return b"".join(h.encode() + b"\r\n" + parts[h] for h in SECTIONS) + b"\x1a"


def note_text(size, marker_at):
    """A %PRJ body of exactly `size` bytes, CR LF lines, with the line "%END note" at about
    `marker_at`."""
    lines = []
    length = 0
    n = 0
    while length < size - 64:
        line = b"%END note\r\n" if n == marker_at else \
            b"note %07d of the project, kept as it is\r\n" % n
        lines.append(line)
        length += len(line)
        n += 1
    tail = size - length - 2
    lines.append(b"x" * tail + b"\r\n")
    body = b"".join(lines)
    assert len(body) == size
    return body


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def temporary_files(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith(PROJECT + ".") and
                  n.endswith(".tmp"))


# -- the faults --

class ProjectFolder:
    """The program's folder and the faults made in it (see the module's text for how)."""

    def __init__(self, path, source):
        self.path = path
        self.mounted = False
        os.makedirs(path)
        if IS_ROOT:
            mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=755", "tmpfs",
                                    path], capture_output=True)
            self.mounted = mount.returncode == 0
            if not self.mounted:
                print("no tmpfs can be mounted here (%s): the file-size limit stands in for the "
                      "full file system" % mount.stderr.decode().strip())
        self.project = os.path.join(path, PROJECT)
        try:
            for name in os.listdir(source):
                if name in xsession.RUN_FILES_WRITTEN:
                    continue
                src = os.path.join(source, name)
                if os.path.isdir(src):
                    shutil.copytree(src, os.path.join(path, name))
                else:
                    shutil.copy(src, os.path.join(path, name))
        except BaseException:
            self.close()
            raise

    def close(self):
        if not IS_ROOT:
            os.chmod(self.path, 0o755)
            if os.path.exists(self.project):
                os.chmod(self.project, 0o644)
        if self.mounted:
            os.chdir("/")
            if subprocess.run(["umount", self.path]).returncode != 0:
                subprocess.run(["umount", "-l", self.path])
            self.mounted = False

    def launch(self, x, program):
        """Starts the program in the folder; without the tmpfs, with SIGXFSZ ignored, so that a
        write beyond the file-size limit fails instead of ending the program."""
        if self.mounted:
            return launch(x, program, self.path)
        return launch(x, "/bin/sh", self.path,
                      ["-c", 'trap "" XFSZ; exec "$0" "$@"', program, "-XG"])

    def writable(self):
        probe = os.path.join(self.path, "write-probe")
        try:
            write_bytes(probe, b"x" * 65536)
            os.remove(probe)
            return True
        except OSError:
            if os.path.exists(probe):
                os.remove(probe)
            return False

    # Each fault: a way to make it and to take it back, or None where there is none.
    def read_only_fault(self):
        if self.mounted:
            def make():
                subprocess.run(["mount", "-o", "remount,ro", self.path], check=True)
                check(not self.writable(), "the read-only mount refuses a new file")
            return make, lambda: subprocess.run(["mount", "-o", "remount,rw", self.path],
                                                check=True)
        if not IS_ROOT:
            def make():
                os.chmod(self.path, 0o555)
                check(not self.writable(), "the folder without write permission refuses a file")
            return make, lambda: os.chmod(self.path, 0o755)
        print("skipped the read-only folder: root writes into a folder without write "
              "permission, and no file system can be mounted read-only here")
        return None

    def full_fault(self, program):
        if self.mounted:
            return self.fill, lambda: os.remove(os.path.join(self.path, "filler"))
        limit = resource.getrlimit(resource.RLIMIT_FSIZE)

        def limited():
            resource.prlimit(program.pid, resource.RLIMIT_FSIZE, (16384, limit[1]))
            check(resource.prlimit(program.pid, resource.RLIMIT_FSIZE)[0] == 16384,
                  "the program's file-size limit")

        def unlimited():
            # A program that has ended meanwhile took its limit with it.
            if program.poll() is None:
                resource.prlimit(program.pid, resource.RLIMIT_FSIZE, limit)
        return limited, unlimited

    def fill(self):
        """The tmpfs filled to its last block, then a few blocks given back: the save's new
        file is made and its write fails in the middle."""
        filler = os.path.join(self.path, "filler")
        with open(filler, "wb", buffering=0) as f:
            try:
                while f.write(b"\0" * 65536):
                    pass
            except OSError:
                pass
        with open(filler, "r+b") as f:
            f.truncate(os.path.getsize(filler) - 16384)
        free = os.statvfs(self.path)
        check(free.f_bavail * free.f_frsize < len(read_bytes(self.project)),
              "the file system has less room than the project file")

    def make_unreadable(self):
        self.kept = read_bytes(self.project)
        if IS_ROOT:
            # Root reads a file without read permission: a folder in its place cannot be read.
            os.remove(self.project)
            os.mkdir(self.project)
        else:
            os.chmod(self.project, 0)
        try:
            read_bytes(self.project)
            readable = True
        except OSError:
            readable = False
        check(not readable, "the project file cannot be read")

    def make_readable_again(self):
        if IS_ROOT:
            os.rmdir(self.project)
            write_bytes(self.project, self.kept)
        else:
            os.chmod(self.project, 0o644)
        check(read_bytes(self.project) == self.kept, "the project file is back")


# -- the program --

def launch(x, program, folder, args=("-XG",)):
    if os.path.exists(x.dump_path):
        os.remove(x.dump_path)
    x.launch(program, list(args), cwd=folder)
    return x.wait_dump(lambda d: d.window("Command Window") is not None and
                       len(d.windows) >= 13, 90, "the windows")


def error_boxes(dump, text):
    return [g for g in dump.dialogs if g["title"] == "VANTREL ERROR" and g["text"] == text]


def frame_keys_until(x, keys, shown, what):
    """Sends `keys` (a function) to the frame until the dump shows what they do. A key that a
    busy X server loses leaves a menu unopened, or open without its item chosen: Escape closes
    what is open, and the keys go again."""
    for _ in range(3):
        x.click_until_active(640, 8, "VANTREL")
        keys()
        try:
            return x.wait_dump(shown, 10, what)
        except TimeoutError:
            x.key("Escape", "Escape")
    return x.wait_dump(shown, 10, what)


def dismiss_box(x, keys, text):
    """Sends `keys` (None: nothing) until the error box with `text` shows, closes the box with
    its OK (Return once the box has the keyboard) and waits until no dialog is left."""
    if keys is None:
        dump = x.wait_dump(lambda d: error_boxes(d, text), 30, "the box %r" % text)
    else:
        dump = frame_keys_until(x, keys, lambda d: error_boxes(d, text), "the box %r" % text)
    check(len(dump.dialogs) == 1, "one box only: %s" % dump.dialogs)
    left, top, width, _ = (int(v) for v in dump.dialogs[0]["geometry"].split(","))
    x.click_until_active(left + width // 2, max(top - 8, 0), "VANTREL ERROR")
    x.key("Return")
    return x.wait_dump(lambda d: not d.dialogs, 30, "the box closed")


answers = [0]


def check_answers(x):
    """The program still runs commands: an expression typed into the Command window is
    answered."""
    answers[0] += 1
    value = 100 + answers[0]
    command = "? %d+1" % (value - 1)
    type_in_command_window(x, command, lambda rows: any(str(value) in row for row in rows))


def placement(dump):
    return {w["key"]: (w["geometry"], w["state"]) for w in dump.windows}


def save_user_layout_2(x):
    menu(x, "w", "5")


# -- the runs --

def refused_saves(x, folder, original):
    """A user layout saved into a read-only folder and into a full file system."""
    faults = (("the read-only folder", folder.read_only_fault()),
              ("the full file system", folder.full_fault(x.program)))
    for name, fault in faults:
        if fault is None:
            continue
        make, undo = fault
        make()
        dismiss_box(x, lambda: save_user_layout_2(x), CANT_WRITE)
        check(read_bytes(folder.project) == original,
              "%s: the project file byte for byte as it was" % name)
        check(temporary_files(folder.path) == [], "%s: no temporary file left: %s"
              % (name, temporary_files(folder.path)))
        undo()
        check_answers(x)
    check(folder.writable(), "the folder takes writes again")
    # The same save now goes through: the refusals came from the folder.
    frame_keys_until(x, lambda: save_user_layout_2(x),
                     lambda d: read_bytes(folder.project) != original, "the saved layout")
    check(not x.dump().dialogs, "no box after a save that went through: %s" % x.dump().dialogs)
    saved = check_complete(read_bytes(folder.project), "the saved layout")
    before = check_complete(original, "the original")
    check(saved["%USR2"] != before["%USR2"], "user layout 2 rewritten")
    check(all(saved[h] == before[h] for h in SECTIONS if h != "%USR2"),
          "every other section as it was")


def unreadable_restore(x, folder):
    """A layout restored from a project file that cannot be read: user layout 1 (Ctrl+1), then
    the running layout of %SYS (Ctrl+0)."""
    for key in ("ctrl+1", "ctrl+0"):
        before = placement(x.dump())
        folder.make_unreadable()
        dump = dismiss_box(x, lambda: x.key(key), CANT_OPEN)
        check(placement(dump) == before, "%s: the windows where they were:\n%s\n%s"
              % (key, placement(dump), before))
        check_answers(x)
        folder.make_readable_again()
        # The same restore from the readable file moves the windows: user layout 1 puts the
        # Watch window elsewhere, and %SYS puts it back.
        frame_keys_until(x, lambda: x.key(key),
                         lambda d: placement(d)["Watch Window"] != before["Watch Window"],
                         "%s: the Watch window moved by the restore" % key)


def exit_program(x, box=None):
    """Closes the frame through the window manager and answers the close question with OK;
    with `box`, the exit's save then shows that error box, and its OK lets the program end."""
    answer_close_question(x)
    if box is not None:
        dismiss_box(x, None, box)
    check_exit_code(x)


def refused_exit(x, program, folder):
    """The exit's save into a full file system: the box, then the program ends as it would,
    and the file is as it was. (In a read-only folder the engine's state file fails at the exit
    too, and its box comes after the frame's last dump, where no test can wait for it.)"""
    # "@Current" in %DIR: the exit writes the real folder there (the session's exit did).
    image = with_section(read_bytes(folder.project), "%DIR", b"@Current\r\n")
    write_bytes(folder.project, image)
    folder.launch(x, program)
    make, undo = folder.full_fault(x.program)
    make()
    exit_program(x, CANT_WRITE)
    undo()
    check(read_bytes(folder.project) == image, "the project file byte for byte as it was after "
          "the exit into the full file system")
    check(temporary_files(folder.path) == [], "no temporary file left by the exit: %s"
          % temporary_files(folder.path))


def faults_session(x, program, folder, note):
    original = read_bytes(folder.project)
    folder.launch(x, program)
    check_answers(x)
    refused_saves(x, folder, original)
    unreadable_restore(x, folder)
    exit_program(x)
    saved = check_complete(read_bytes(folder.project), "after the exit")
    check(saved["%PRJ"] == note, "%%PRJ byte for byte after the session (%d bytes, %d before)"
          % (len(saved["%PRJ"]), len(note)))
    check(saved["%DIR"] not in (b"", b"@Current\r\n"), "the exit wrote the real folder into "
          "%%DIR: %r" % saved["%DIR"])
    check(temporary_files(folder.path) == [], "no temporary file after the exit")
    refused_exit(x, program, folder)


def run(args):
    work = tempfile.mkdtemp(prefix="vantrel-faults-")
    folder = None
    try:
        folder = ProjectFolder(os.path.join(work, "run"), args.run_dir)
        image = read_bytes(folder.project)
        parts = check_complete(image, "the run set-up's project file")
        note = note_text(NOTE_BYTES, 700)
        check(len(note) == NOTE_BYTES and b"\r\n%END note\r\n" in note, "the note's set-up")
        image = with_section(image, "%PRJ", note)
        # The user layouts differ from the running one: user layout 1 puts the Watch window
        # elsewhere, user layout 2 holds a single line, so that saving it changes the file.
        image = with_section(image, "%USR1", re.sub(rb"^Watch Window=\[[-\d,]+\]",
                                                    b"Watch Window=[0,0,300,200]",
                                                    parts["%USR1"], count=1))
        image = with_section(image, "%USR2", parts["%USR2"].split(b"\r\n")[0] + b"\r\n")
        write_bytes(folder.project, image)
        check(len(image) > 65536, "the project file is larger than 64 KB")
        with xsession.XSession(work) as x:
            started = time.monotonic()
            faults_session(x, args.program, folder, note)
            print("the refused saves, restores and exit: %.1f s" % (time.monotonic() - started))
        return 0
    finally:
        if folder is not None:
            folder.close()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept", work)


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
