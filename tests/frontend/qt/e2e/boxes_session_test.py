"""End to end: the boxes a person meets at the start and the end of `vantrel` under Xvfb, read
through the window dump while they are open.

A board that cannot be reached (a port that refuses, a device that does not exist, a board that
accepts the connection and closes it before it answers) shows the driver's text and "Exit
VANTREL" in the stop box titled "VANTREL ERROR"; its OK ends the program with no child window
and the project file as it was. The engine's own error box (here its state file that cannot be
written at the exit) has the exclamation icon."""
import os
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from first_session_test import PROJECT, answer_close_question, check_exit_code  # noqa: E402
from xsession import check  # noqa: E402

STATE_FILE = "ZVNZ850UZO1C.DAT"


class ClosingBoard:
    """A socket board that accepts every connection and closes it before it answers."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(8)
        self.port = self.server.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            connection.close()

    def close(self):
        self.server.close()


def session_folder(work, name):
    """A folder of its own for each session's X server and dump: a dump left by the last one
    must not be read as this one's."""
    folder = os.path.join(work, name + "-x")
    os.mkdir(folder)
    return folder


def read(path):
    with open(path, "rb") as f:
        return f.read()


def start_failure(args, work, name, port, text):
    """One start on a board that cannot be reached: the box, then OK ends the program."""
    run_dir = os.path.join(work, name)
    xsession.copy_run_dir(args.run_dir, run_dir)
    project = os.path.join(run_dir, PROJECT)
    before = read(project)
    with xsession.XSession(session_folder(work, name)) as x:
        x.launch(args.program, ["-XG"], cwd=run_dir, extra_env={"ZVNDRV_COM1": port})
        dump, box = x.wait_dialog("VANTREL ERROR", 60, "the box of %s" % name)
        check(box["title"] == "VANTREL ERROR" and box["icon"] == "stop",
              "%s: the stop box titled VANTREL ERROR: %s" % (name, box))
        # The dump writes a line break as a blank.
        check(box["text"] == text + " Exit VANTREL", "%s: the box's text: %r" % (name, box["text"]))
        check(not dump.windows, "%s: no child window behind the box: %s" % (name, dump.windows))
        x.key("Return")
        check_exit_code(x)
        dump = x.dump()
        check(dump is not None and not dump.windows and not dump.dialogs,
              "%s: the program ended without a child window: %s" % (name, dump and dump.text))
    check(read(project) == before, "%s: the project file is unchanged" % name)
    check(not os.path.exists(os.path.join(run_dir, STATE_FILE)),
          "%s: no state file was written" % name)


def engine_box_at_exit(args, work):
    """The state file cannot be written (a folder stands in its place): the engine's error box
    at the exit, with the exclamation icon; its OK lets the program end."""
    run_dir = os.path.join(work, "state")
    xsession.copy_run_dir(args.run_dir, run_dir)
    os.mkdir(os.path.join(run_dir, STATE_FILE))
    with xsession.XSession(session_folder(work, "state")) as x:
        x.launch(args.program, ["-XG"], cwd=run_dir)
        dump = x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                           "the Command window")
        check(not dump.dialogs, "no box at the start: %s" % dump.dialogs)
        question = answer_close_question(x).dialogs[0]
        check(question["icon"] == "information", "the exit question's icon: %s" % question)
        _, box = x.wait_dialog("VANTREL ERROR", 60, "the engine's box")
        check(box["text"] == "ファイルがクリエートできません" and box["icon"] == "exclamation",
              "the engine's error box with the exclamation icon: %s" % box)
        x.key("Return")
        check_exit_code(x)


def run(args):
    with xsession.work_folder("vantrel-boxes-", args.keep) as work:
        start_failure(args, work, "refused", "tcp:127.0.0.1:1",
                      "VANTREL(TVXシリーズ)ドライバ(ZvnDev)に 接続できません")
        start_failure(args, work, "nodevice", "/dev/ttyNOPE",
                      "VANTREL(TVXシリーズ)ドライバ(ZvnDev)が 見つかりません")
        board = ClosingBoard()
        try:
            start_failure(args, work, "closing", "tcp:127.0.0.1:%d" % board.port,
                          "モニタプログラムに接続できません")
        finally:
            board.close()
        engine_box_at_exit(args, work)
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run))
