#!/usr/bin/env python3
"""How the window sessions read the window dump and say what they saw when a wait gives up
(tests/frontend/qt/e2e/xsession.py), without an X server: a dump file written here, a work
folder made and removed here, and a stand-in program (a Python child) that runs or has ended.

A dump with a byte that is no UTF-8 is still the program's dump; a failure without a dump says
which of its causes it was (the work folder gone, nothing written yet, the program ended) and
shows the program's output."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

# A complete dump: a Command window with one row, the beeps, the time and the status line.
DUMP = ("== 1 Command Window | Command | 0,0,640,200 | normal | active\n"
        ">BP hanoi\n"
        "== beeps 0\n"
        "== time 1234\n"
        "== status | %s | 0010015E\n")


class DumpReadingTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="vantrel-dump-reading-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.x = xsession.XSession(self.work)
        self.addCleanup(self.end_program)

    def end_program(self):
        if self.x.program is not None and self.x.program.poll() is None:
            self.x.program.kill()
            self.x.program.wait()
        if getattr(self.x, "program_log", None):
            self.x.program_log.close()

    def write_dump(self, data):
        with open(self.x.dump_path, "wb") as f:
            f.write(data)

    def start(self, script):
        """Starts a stand-in program the way XSession.launch does (its output into the work
        folder's log)."""
        self.x.env = dict(os.environ)
        return self.x.launch(sys.executable, ["-c", script])

    def give_up(self, wait):
        """The message of a wait that gives up (a session prints it as its failure)."""
        with self.assertRaises((TimeoutError, RuntimeError)) as raised:
            wait()
        return str(raised.exception)

    def test_a_dump_with_bytes_that_are_no_utf8_is_still_read_whole(self):
        cases = [
            # name, the bytes before "BP", the row as read
            ("a lone CP932 lead byte", b"\x82", ">\ufffdBP hanoi"),
            ("a cut UTF-8 sequence", "強制".encode("utf-8")[:4], ">強\ufffdBP hanoi"),
            ("a byte never in UTF-8", b"\xff", ">\ufffdBP hanoi"),
        ]
        for name, bad, row in cases:
            with self.subTest(name):
                data = (DUMP % "ターゲット実行中").encode("utf-8").replace(b">BP", b">" + bad + b"BP")
                with self.assertRaises(UnicodeDecodeError):  # the set-up: not UTF-8
                    data.decode("utf-8")
                self.write_dump(data)
                dump = self.x.dump()
                self.assertIsNotNone(dump)
                self.assertTrue(dump.complete())
                self.assertEqual(dump.status["message"], "ターゲット実行中")
                self.assertEqual(dump.window("Command Window")["rows"], [row])

    def test_a_wait_without_a_dump_says_why_there_is_none(self):
        def started(script, ended):
            def arrange():
                self.start(script)
                if ended:
                    self.x.program.wait(30)
                else:
                    # The stand-in's first line is in its log before the wait reads it: a busy
                    # machine may start the child late.
                    deadline = time.monotonic() + 60
                    while "starting up" not in self.x.log():
                        self.assertLess(time.monotonic(), deadline, "the stand-in never started")
                        time.sleep(0.01)
            return arrange

        def folder_gone():
            self.x = xsession.XSession(os.path.join(self.work, "gone"))
            os.makedirs(self.x.workdir)
            shutil.rmtree(self.x.workdir)
        cases = [
            # name, the set-up, what the message says
            ("nothing started", lambda: None, ["no program started"]),
            ("started, nothing written",
             started("import time; print('starting up', flush=True); time.sleep(60)", False),
             ["the program (running) has written no dump", "starting up"]),
            ("ended before its first dump",
             started("import sys; print('cannot open the display', flush=True); sys.exit(3)",
                     True),
             ["ended with code 3", "cannot open the display"]),
            ("the work folder gone", folder_gone,
             ["the work folder %s is gone" % os.path.join(self.work, "gone")]),
        ]
        for name, arrange, said in cases:
            with self.subTest(name):
                self.end_program()
                self.x = xsession.XSession(self.work)
                arrange()
                self.assertFalse(os.path.exists(self.x.dump_path))  # the set-up: no dump
                for wait in (lambda: self.x.wait(lambda: False, 0.2, "the windows"),
                             lambda: self.x.wait_rest(lambda d: True, 0.1, 0.2, "the windows")):
                    message = self.give_up(wait)
                    self.assertIn("waiting for the windows", message)
                    for text in said:
                        self.assertIn(text, message)

    def test_a_wait_after_the_program_ended_shows_its_last_dump_and_its_exit(self):
        self.write_dump((DUMP % "強制ブレーク").encode("utf-8"))
        self.start("import sys; print('Segmentation fault', flush=True); sys.exit(139)")
        self.x.program.wait(30)
        self.assertIsNotNone(self.x.dump())  # the set-up: a dump is there
        message = self.give_up(lambda: self.x.wait(lambda: False, 0.2, "the frame on the screen"))
        self.assertIn(">BP hanoi", message)
        self.assertIn("The program ended with code 139", message)
        self.assertIn("Segmentation fault", message)


if __name__ == "__main__":
    unittest.main()
