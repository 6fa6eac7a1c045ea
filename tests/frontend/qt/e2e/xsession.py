"""A virtual X session for the window program's end-to-end tests and the README's screenshot.

Starts Xvfb (1280x1024x24, keys without auto-repeat) on a display number it picks itself,
openbox on it (focus follows clicks and window-manager keys as on a desktop), and the program
in a copy of the run set-up; drives it with xdotool as a person would, reads the clipboard with
xclip, the window manager's stacking order with xprop and what the windows show through the
window dump (VANTREL_WINDOW_DUMP). Pixels are read by the grab tool, for colours at cell
centres, and by `ScreenReader` (the benchmarks' clock: when pixels change, never what they show).
"""
import argparse
import contextlib
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time
import traceback

SKIP = 77  # CTest's skip code (SKIP_RETURN_CODE)
TOOLS = ("Xvfb", "openbox", "xdotool", "xclip", "xprop")


# What the program writes into its folder as it runs (the state file with the command
# history, the memo, the link logs). A session starts from the shipped run set-up without them,
# so that a developer's own run of the program in run/ cannot change what a test sees.
RUN_FILES_WRITTEN = ("ZVNZ850UZO1C.DAT", "Memo.VN", "ZvnMon.log", "ZvnMon.err")


def copy_run_dir(source, target):
    shutil.copytree(source, target, ignore=shutil.ignore_patterns(*RUN_FILES_WRITTEN))


class Failure(Exception):
    pass


def window_manager_running(display):
    """True once a window manager has taken the screen of `display`: its root window names the
    manager's supporting window in _NET_SUPPORTING_WM_CHECK, which a manager of the desktop
    standard sets once it has taken the screen's windows over (openbox does so at its start).
    Read through libX11, which the X tools bring."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        return False
    try:
        atom = x11.XInternAtom(connection, b"_NET_SUPPORTING_WM_CHECK", 1)  # only if it exists
        if atom == 0:
            return False
        kind, size, items, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), \
            ctypes.c_ulong()
        data = ctypes.c_void_p()
        window_type = 33  # XA_WINDOW
        status = x11.XGetWindowProperty(connection, x11.XDefaultRootWindow(connection), atom, 0,
                                        1, 0, window_type, ctypes.byref(kind), ctypes.byref(size),
                                        ctypes.byref(items), ctypes.byref(after),
                                        ctypes.byref(data))
        if data.value:
            x11.XFree(data)
        return status == 0 and kind.value == window_type and items.value == 1
    finally:
        x11.XCloseDisplay(connection)


class ScreenReader:
    """The pixels of a rectangle of the screen of `display`, read through the X server's shared
    memory extension into one segment (a read of the whole screen takes about a millisecond), so
    that a benchmark can poll for the moment the screen changes. `grab()` gives the rectangle's
    pixels as bytes, `rows` bytes per pixel row (`changed_rows` says which rows of two grabs
    differ). Only for timing: what the pixels show is never read."""

    class _Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                    ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    class _Segment(ctypes.Structure):
        _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int),
                    ("shmaddr", ctypes.c_void_p), ("readOnly", ctypes.c_int)]

    def __init__(self, display, rect=None):
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        xext = ctypes.cdll.LoadLibrary("libXext.so.6")
        libc = ctypes.CDLL(None, use_errno=True)
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultScreen", "XCloseDisplay"):
            getattr(x11, name).argtypes = [ctypes.c_void_p]
        for name in ("XDefaultVisual", "XDefaultDepth", "XDisplayWidth", "XDisplayHeight"):
            getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XDefaultVisual.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        xext.XShmCreateImage.restype = ctypes.POINTER(self._Image)
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint,
                                         ctypes.c_int, ctypes.c_void_p,
                                         ctypes.POINTER(self._Segment), ctypes.c_uint,
                                         ctypes.c_uint]
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(self._Segment)]
        xext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(self._Segment)]
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(self._Image), ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmdt.argtypes = [ctypes.c_void_p]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        self._x11, self._xext, self._libc = x11, xext, libc
        self._connection = x11.XOpenDisplay(display.encode())
        if not self._connection:
            raise RuntimeError("cannot open the display %s" % display)
        self._image = None
        try:
            if not xext.XShmQueryExtension(self._connection):
                raise RuntimeError("the X server has no shared memory extension")
            screen = x11.XDefaultScreen(self._connection)
            if rect is None:
                rect = (0, 0, x11.XDisplayWidth(self._connection, screen),
                        x11.XDisplayHeight(self._connection, screen))
            self.rect = rect
            self._root = x11.XDefaultRootWindow(self._connection)
            self._segment = self._Segment()
            zpixmap = 2
            self._image = xext.XShmCreateImage(
                self._connection, x11.XDefaultVisual(self._connection, screen),
                x11.XDefaultDepth(self._connection, screen), zpixmap, None,
                ctypes.byref(self._segment), rect[2], rect[3])
            image = self._image.contents
            self.rows = image.bytes_per_line
            self.size = image.bytes_per_line * image.height
            ipc_private, ipc_creat, ipc_rmid = 0, 0o1000, 0
            self._segment.shmid = libc.shmget(ipc_private, self.size, ipc_creat | 0o600)
            if self._segment.shmid < 0:
                raise RuntimeError("shmget failed: errno %d" % ctypes.get_errno())
            address = libc.shmat(self._segment.shmid, None, 0)
            # The segment goes away once both sides have let go of it.
            if address in (None, ctypes.c_void_p(-1).value):
                libc.shmctl(self._segment.shmid, ipc_rmid, None)
                raise RuntimeError("shmat failed: errno %d" % ctypes.get_errno())
            self._segment.shmaddr = address
            image.data = address
            self._segment.readOnly = 0
            attached = xext.XShmAttach(self._connection, ctypes.byref(self._segment))
            x11.XSync(self._connection, 0)
            libc.shmctl(self._segment.shmid, ipc_rmid, None)
            if not attached:
                raise RuntimeError("the X server did not attach the shared memory")
        except Exception:
            self.close()
            raise

    def grab(self):
        """The rectangle's pixels now."""
        all_planes = 0xFFFFFFFF
        if not self._xext.XShmGetImage(self._connection, self._root, self._image, self.rect[0],
                                       self.rect[1], all_planes):
            raise RuntimeError("XShmGetImage failed")
        return ctypes.string_at(self._segment.shmaddr, self.size)

    def changed_rows(self, before, after):
        """The first and the last pixel row (screen coordinates) in which two grabs differ, or
        None when they are the same."""
        if before == after:
            return None
        width = self.rows
        rows = [r for r in range(len(after) // width)
                if before[r * width:(r + 1) * width] != after[r * width:(r + 1) * width]]
        return self.rect[1] + rows[0], self.rect[1] + rows[-1]

    def close(self):
        if self._connection:
            if self._image is not None and self._segment.shmaddr:
                self._xext.XShmDetach(self._connection, ctypes.byref(self._segment))
                self._x11.XSync(self._connection, 0)
                self._libc.shmdt(ctypes.c_void_p(self._segment.shmaddr))
                self._x11.XFree.argtypes = [ctypes.c_void_p]
                self._x11.XFree(ctypes.cast(self._image, ctypes.c_void_p))
            self._x11.XCloseDisplay(self._connection)
            self._connection = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def check(condition, message):
    if not condition:
        raise Failure(message)


def session_main(run, *extra_options):
    """The command line of a session script: --program, --run-dir, --keep and the script's own
    options (argparse names, each taking a value; a name given as "--name!" is required). Runs
    `run(args)` and returns its exit code, SKIP when the X tools are missing, 1 on a failure."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--run-dir", required=True)
    for option in extra_options:
        parser.add_argument(option.rstrip("!"), required=option.endswith("!"))
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    missing = missing_tools()
    if missing:
        print("skipped: %s not installed (scripts/setup.sh installs them)" % ", ".join(missing))
        return SKIP
    try:
        return run(args)
    except (Failure, TimeoutError, RuntimeError) as error:
        traceback.print_exc()
        print("FAILED:", error)
        return 1


@contextlib.contextmanager
def work_folder(prefix, keep):
    """A new folder under the system's temporary folder for a session's copies of run/ and its
    X server's files; removed afterwards, or kept (and named) with `keep` for a look after a
    failure."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        yield work
    finally:
        if keep:
            print("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


class Dump:
    """The window dump, taken apart: windows by kind with their rows and runs, the frame's menu
    bar with its titles, the frame's bars with their buttons, dialogs (a message box with its icon: "stop", "exclamation", ...; None
    for another dialog), open popup menus with their items, the beep count, the time and the
    status bar's fields."""

    def __init__(self, text):
        self.text = text
        self.windows = []
        self.bars = {}
        self.menu_bar = None  # {"shown": bool, "titles": [...]} once the frame has a menu bar
        self.frame_icon = None  # the name of the program's icon the frame shows ("" when none)
        self.dialogs = []
        self.menus = []
        self.beeps = None
        self.time = None
        self.status = None
        window = None
        menu = None
        dialog = None
        for line in text.split("\n"):
            if dialog is not None and line.startswith("\ticon "):
                dialog["icon"] = line[len("\ticon "):]
                continue
            dialog = None
            if menu is not None and line.startswith("\t> "):
                item = line[len("\t> "):]
                if item == "-":
                    menu["items"].append({"separator": True})
                    continue
                text_, *flags = item.split(" | ")
                menu["items"].append({"separator": False, "text": text_,
                                      "enabled": "enabled" in flags, "checked": "checked" in flags})
                continue
            menu = None
            if line.startswith("== frame | icon"):
                self.frame_icon = line[len("== frame | icon"):].strip()
                window = None
            elif line.startswith("== menubar | "):
                shown, *titles = line[len("== menubar | "):].split(" | ")
                self.menu_bar = {"shown": shown == "shown", "titles": titles}
                window = None
            elif line.startswith("== bar "):
                name, side, tail = line[len("== bar "):].split(" | ", 2)
                shown, _, buttons = tail.partition(" |")
                entries = []
                for entry in buttons.split():
                    if entry == "-":
                        entries.append({"id": -1})
                        continue
                    id_, *flags = entry.split(":")
                    at = [tuple(int(v) for v in f[1:].split(",")) for f in flags
                          if f.startswith("@")]
                    entries.append({"id": int(id_), "enabled": "greyed" not in flags,
                                    "checked": "checked" in flags,
                                    "at": at[0] if at else None})
                self.bars[name] = {"side": side, "shown": shown == "shown", "buttons": entries}
                window = None
            elif line.startswith("== menu "):
                name, rest = line[len("== menu "):].split(" | ", 1)
                title, geometry = rest.rsplit(" | ", 1)
                menu = {"name": name, "title": title,
                        "geometry": tuple(int(v) for v in geometry.split(",")), "items": []}
                self.menus.append(menu)
                window = None
            elif line.startswith("== dialog "):
                fields = line[len("== dialog "):].split(" | ")
                dialog = {"name": fields[0], "title": fields[1], "geometry": fields[2],
                          "active": fields[3] == "active", "text": " | ".join(fields[4:]),
                          "icon": None}
                self.dialogs.append(dialog)
                window = None
            elif line.startswith("== beeps "):
                self.beeps = int(line.split()[2])
                window = None
            elif line.startswith("== time "):
                self.time = int(line.split()[2])
            elif line.startswith("== status | "):
                fields = line[len("== status | "):].split(" | ")
                self.status = {"message": fields[0], "pc": fields[1] if len(fields) > 1 else ""}
            elif line.startswith("== "):
                head, *rest = line[3:].split(" | ")
                kind, key = head.split(" ", 1)
                x, y, w, h = (int(v) for v in rest[1].split(","))
                window = {"kind": int(kind), "key": key, "caption": rest[0],
                          "geometry": (x, y, w, h), "state": rest[2],
                          "active": len(rest) > 3 and rest[3] == "active",
                          "icon": next((f[len("icon "):] for f in rest[3:] if f.startswith("icon ")),
                                       ""),
                          "rows": [], "runs": []}
                self.windows.append(window)
            elif window is not None and line.startswith("\t@ "):
                row, span = line[3:].split(" ")
                columns, attribute = span.split(":")
                first, last = columns.split("-")
                window["runs"].append((int(row), int(first), int(last), int(attribute, 16)))
            elif window is not None:
                window["rows"].append(line)

    def window(self, key):
        for window in self.windows:
            if window["key"] == key:
                return window
        return None

    def complete(self):
        return self.status is not None


class XSession:
    def __init__(self, workdir):
        self.workdir = workdir
        self.display = None
        self.procs = []
        self.program = None
        self.dump_path = os.path.join(workdir, "window-dump.txt")

    # -- the X server and the window manager --
    def start(self):
        read_fd, write_fd = os.pipe()
        # Without auto-repeat: a key that xdotool presses and releases is one key even when a
        # busy machine holds up the release past the repeat delay.
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset", "-r"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="vantrel-xdg-", dir=self.workdir)
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(openbox)
        # openbox takes the screen in a moment; a program mapped before it would keep no focus.
        self.wait(lambda: openbox.poll() is not None or window_manager_running(self.display), 30,
                  "openbox to take the screen")
        if openbox.poll() is not None:
            raise RuntimeError("openbox did not start")

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    # -- the program --
    def launch(self, program, args=(), cwd=None, extra_env=None):
        # The paint check: a yield after which an engine window does not show the engine's
        # screen ends the program with the window's row on its log.
        env = dict(self.env, VANTREL_WINDOW_DUMP=self.dump_path, ZVNDRV_COM1="sim",
                   VANTREL_PAINT_CHECK="1")
        if extra_env:
            env.update(extra_env)
        self.program_log = open(os.path.join(self.workdir, "program.log"), "wb")
        self.program = subprocess.Popen([program, *args], cwd=cwd or self.workdir, env=env,
                                        stdout=self.program_log, stderr=subprocess.STDOUT)
        return self.program

    def exit_code(self, timeout):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        try:
            with open(os.path.join(self.workdir, "program.log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    # -- reading --
    def dump(self):
        """The dump as the program last wrote it, or None while there is none. A byte that is no
        UTF-8 shows as U+FFFD, so that it can never hide the rest of the dump."""
        try:
            with open(self.dump_path, "rb") as f:
                return Dump(f.read().decode("utf-8", "replace"))
        except OSError:
            return None

    def no_dump_reason(self):
        """Why there is no dump to show: the work folder gone, the program ended or still
        starting without having written one, or a file that cannot be read; with the program's
        output where it has ended or written none."""
        if not os.path.isdir(self.workdir):
            return "none: the work folder %s is gone" % self.workdir
        if self.program is None:
            return "none: no program started"
        code = self.program.poll()
        state = "running" if code is None else "ended with code %d" % code
        if not os.path.exists(self.dump_path):
            return "none: the program (%s) has written no dump to %s. Its output:\n%s" % (
                state, self.dump_path, self.log()[-4000:])
        return "none: %s cannot be read (the program %s)" % (self.dump_path, state)

    def last_dump_text(self):
        """The last dump for a failure message, or why there is none; with the program's exit
        code and output where it has ended."""
        dump = self.dump()
        if dump is None:
            return self.no_dump_reason()
        if self.program is not None and self.program.poll() is not None:
            return "%s\nThe program ended with code %d. Its output:\n%s" % (
                dump.text, self.program.returncode, self.log()[-4000:])
        return dump.text

    def wait_dump(self, predicate, timeout, what):
        """Waits until the dump satisfies `predicate`; the last dump on failure."""
        found = []

        def check():
            dump = self.dump()
            if dump is not None and dump.complete() and predicate(dump):
                found.append(dump)
                return True
            if self.program is not None and self.program.poll() is not None:
                raise RuntimeError("The program ended with code %d while waiting for %s. Its "
                                   "output:\n%s" % (self.program.returncode, what, self.log()))
            return False
        self.wait(check, timeout, what)
        return found[0]

    def wait_dialog(self, name, timeout, what):
        """Waits until the dialog called `name` is the program's active window, so that keys typed
        now reach it (until the window manager has given a new dialog the focus they go to the
        window behind it, and a modal dialog's owner drops them); the dump and the dialog."""
        dump = self.wait_dump(lambda d: any(g["name"] == name and g["active"]
                                            for g in d.dialogs), timeout, what)
        return dump, [g for g in dump.dialogs if g["name"] == name][0]

    def wait(self, condition, timeout, what):
        """Polls `condition` until it holds, for at most `timeout` seconds; then fails with a
        sentence naming `what` it waited for and the last dump."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.05)  # the poll's interval, not a wait for anything
        raise TimeoutError("Gave up after %s s waiting for %s. The last dump:\n%s"
                           % (timeout, what, self.last_dump_text()))

    def wait_rest(self, predicate, quiet, timeout, what):
        """Waits until the dump satisfies `predicate` and its windows, bars, dialogs and status
        stay unchanged for `quiet` seconds (the rest interval, an input of the caller's: what
        counts as at rest); that dump."""
        end = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < end:
            dump = self.wait_dump(predicate, max(end - time.monotonic(), 1), what)
            text = dump.text[:dump.text.find("== time ")]
            if text != last:
                last, since = text, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return dump
            time.sleep(0.05)  # the poll's interval
        raise TimeoutError("Gave up after %s s waiting for %s at rest for %s s. The last dump:\n%s"
                           % (timeout, what, quiet, self.last_dump_text()))

    def clipboard(self):
        return self.run_x(["xclip", "-selection", "clipboard", "-o"], check=False)

    def set_clipboard(self, text):
        """Puts UTF-8 text on the clipboard (xclip keeps serving it in the background) and waits
        until the clipboard hands it out: xclip's background copy can take the clipboard after the
        command has returned, and a paste before then gets what was there before."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"),
                       env=self.env, timeout=30, check=True)
        self.wait(lambda: self.clipboard() == text, 30, "the text on the clipboard")

    # -- driving --
    def run_x(self, args, check=True):
        result = subprocess.run(args, env=self.env, capture_output=True, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (args[0], result.stderr.decode()))
        return result.stdout.decode("utf-8", "replace")

    def program_window(self):
        """The X window of the program's frame (the largest visible window of its process)."""
        ids = self.run_x(["xdotool", "search", "--onlyvisible", "--pid",
                          str(self.program.pid), ""], check=False).split()
        return ids[-1] if ids else None

    def key(self, *keys):
        # Keys go to the focused window as typed ones: a program ignores sent events.
        self.run_x(["xdotool", "key", "--delay", "30", *keys])

    def type_text(self, text):
        self.run_x(["xdotool", "type", "--delay", "20", text])

    def pointer(self):
        """The pointer's screen position."""
        fields = dict(line.split("=", 1) for line in
                      self.run_x(["xdotool", "getmouselocation", "--shell"]).split() if "=" in line)
        return int(fields["X"]), int(fields["Y"])

    def move(self, x, y):
        """xdotool's arguments that put the pointer at screen position (x, y) and wait until it is
        there. Where it is there already it is not moved: xdotool's --sync would wait for a
        motion that never comes, and only give up after 15 seconds."""
        if self.pointer() == (x, y):
            return []
        return ["mousemove", "--sync", str(x), str(y)]

    def move_pointer(self, x, y):
        """Moves the pointer to screen position (x, y) and waits until it is there."""
        move = self.move(x, y)
        if move:
            self.run_x(["xdotool", *move])

    def click(self, x, y, button=1):
        """Clicks at screen position (x, y)."""
        self.run_x(["xdotool", *self.move(x, y), "click", str(button)])

    def stacking(self):
        """The names of the program's windows that the window manager manages, from the bottom of
        its stacking order to the top."""
        out = self.run_x(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        ids = [int(w, 16) for w in out.partition("#")[2].replace(",", " ").split()]
        mine = {int(w) for w in self.run_x(["xdotool", "search", "--pid", str(self.program.pid),
                                            ""], check=False).split()}
        return [self.run_x(["xdotool", "getwindowname", str(w)], check=False).strip()
                for w in ids if w in mine]

    def active_window_name(self):
        return self.run_x(["xdotool", "getactivewindow", "getwindowname"], check=False).strip()

    def wait_active(self, name, timeout, what):
        """Waits until the window manager has made the window called `name` the active one: keys
        typed before then go to the window it had before (a dialog just closed: nowhere)."""
        self.wait(lambda: self.active_window_name() == name, timeout, what)

    def click_until_active(self, x, y, name, timeout=30):
        """Clicks at (x, y) until the window manager has made the window called `name` the
        active one (a click on a busy screen may come before the window manager takes it). A
        click follows the last one only once the window has stayed inactive for a few seconds
        after it, which also keeps two clicks on a title bar from being a double click."""
        end = time.monotonic() + timeout
        while self.active_window_name() != name:
            self.click(x, y)
            try:
                self.wait_active(name, max(min(3, end - time.monotonic()), 0.1),
                                 "the window %r active after a click" % name)
            except TimeoutError:
                if time.monotonic() >= end:
                    raise
                continue
            # The gap that keeps the caller's next click from being a double click with this one.
            time.sleep(0.6)
