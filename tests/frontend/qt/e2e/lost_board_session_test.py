"""End to end: `vantrel` on the board program over a Unix socket, which the session kills, replaces
and stops (SIGSTOP) as a person pulling a cable or a board that hangs would.

A board killed while the target runs in the background is reported at the poll that finds its
line closed, with the link's message, and the tool bar returns to its stopped state. A new board
takes the socket: the first RESET reconnects, and a dump reads its memory. The board stopped
during a dump: while the link waits for its answer the program goes on writing its dump and takes
the user's input (a menu opened from the menu bar shows in the dump before the dump has ended);
once the board goes on, the dump ends with the memory it waited for."""
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from demo_session import activate_command_window, command_rows, type_command  # noqa: E402
from xsession import check  # noqa: E402

GO_BUTTON = 411
BREAK_BUTTON = 416
LINK_ERROR = "通信異常が発生しました"
NO_MONITOR = "モニタプログラムに接続できません"


def start_board(program, socket_path):
    """vantrel-board serving `socket_path`, once it says that it listens."""
    if os.path.exists(socket_path):
        os.unlink(socket_path)
    board = subprocess.Popen([program, "--unix", socket_path], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    line = board.stdout.readline().decode()
    check(line.startswith("unix "), "the board program listens: %r" % line)
    return board


def button(dump, number):
    for entry in dump.bars["toolBar"]["buttons"]:
        if entry["id"] == number:
            return entry
    raise xsession.Failure("no button %d in the tool bar: %s" % (number, dump.bars))


def bars_running(dump):
    return button(dump, BREAK_BUTTON)["enabled"] and not button(dump, GO_BUTTON)["enabled"]


def bars_stopped(dump):
    return button(dump, GO_BUTTON)["enabled"] and not button(dump, BREAK_BUTTON)["enabled"]


def rows_after(rows, line):
    """The Command window's rows behind the last row that is `line`, or None without one."""
    if line not in rows:
        return None
    at = len(rows) - 1 - rows[::-1].index(line)
    return rows[at + 1:]


def command_ended(rows, line):
    """The engine has finished `line` and shows its prompt again."""
    after = rows_after(rows, line)
    return after is not None and any(r.startswith(">") for r in after)


def waits_for_dump(dump, line, address):
    """The dump `line` waits for the board's answer: its first row shows the address and none of
    the bytes yet (a read that failed would show "????"), and no prompt has come."""
    after = rows_after(command_rows(dump), line)
    return after is not None and all(r.strip() in ("", address) for r in after)


def run(args):
    with xsession.work_folder("vantrel-e2e-", args.keep) as work:
        run_dir = os.path.join(work, "run")
        xsession.copy_run_dir(args.run_dir, run_dir)
        socket_path = os.path.join(work, "board.sock")
        boards = [start_board(args.board, socket_path)]
        try:
            with xsession.XSession(work) as x:
                x.launch(args.program, ["-XG"], cwd=run_dir,
                         extra_env={"ZVNDRV_COM1": "unix:" + socket_path})
                x.wait_dump(lambda d: d.window("Command Window") is not None, 90,
                            "the Command window")
                activate_command_window(x)

                # A background run of a branch to itself, then the board killed.
                type_command(x, "EW 400000,0585",
                             lambda rows: command_ended(rows, ">EW 400000,0585"), "the entry")
                type_command(x, "G", lambda rows: ">G" in rows, "the go")
                x.wait_dump(lambda d: bars_running(d) and "実行中" in d.status["message"], 60,
                            "the run's status and its tool bar")
                boards[0].kill()
                boards[0].wait()
                dump = x.wait_dump(lambda d: d.status["message"] == LINK_ERROR and bars_stopped(d),
                                   30, "the link's message and the stopped tool bar")
                check(command_rows(dump)[-1] == ">", "the prompt: %s" % command_rows(dump)[-4:])

                # A new board on the socket: the first RESET reconnects.
                boards.append(start_board(args.board, socket_path))
                dump = type_command(x, "RESET", lambda rows: command_ended(rows, ">RESET"),
                                    "the reset")
                check(dump.status["message"] != NO_MONITOR, "RESET: %s" % dump.status)
                dump = type_command(x, "D 400000,40000f",
                                    lambda rows: command_ended(rows, ">D 400000,40000f"),
                                    "the dump on the new board")
                shown = rows_after(command_rows(dump), ">D 400000,40000f")
                check(shown and shown[0].startswith("00400000  00 00") and "????" not in shown[0],
                      "the new board's memory: %s" % shown)

                # The board stops in the middle of a dump: the program keeps going while the link
                # waits for its answer. Dumps keep coming, and a menu opened meanwhile shows in
                # one before the dump's first bytes (the link gives up after 5 s). A program that
                # froze in the wait would show the menu only after the dump had gone on.
                boards[1].send_signal(signal.SIGSTOP)
                x.type_text("D 100000,10000f")
                x.key("Return")

                def waiting(d):
                    return waits_for_dump(d, ">D 100000,10000f", "00100000")
                typed = x.wait_dump(waiting, 30, "the dump typed")
                x.key("alt+f")
                opened = x.wait_dump(lambda d: d.menus and waiting(d), 30,
                                     "a menu open while the dump waits for the stopped board")
                check(opened.time > typed.time, "a later dump during the wait: %d, then %d"
                      % (typed.time, opened.time))
                boards[1].send_signal(signal.SIGCONT)
                dump = x.wait_dump(lambda d: command_ended(command_rows(d), ">D 100000,10000f"),
                                   60, "the dump's end")
                shown = rows_after(command_rows(dump), ">D 100000,10000f")
                check(shown and shown[0].startswith("00100000  ") and "????" not in shown[0],
                      "the memory the dump waited for: %s" % shown)
                x.key("Escape")
                x.wait_dump(lambda d: not d.menus, 30, "the menu closed")
        finally:
            for board in boards:
                if board.poll() is None:
                    board.send_signal(signal.SIGCONT)
                    board.kill()
                    board.wait()
        return 0


if __name__ == "__main__":
    sys.exit(xsession.session_main(run, "--board!"))
