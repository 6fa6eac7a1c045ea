#!/usr/bin/env python3
"""The run command's working folder and its choice of program (scripts/run_setup.sh).

Each case sources the script in bash with a repository run folder and a working folder of its
own, so that nothing of the user's real folders is touched.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SETUP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                     "run_setup.sh")


def bash(script, env=None):
    """Runs a bash script after sourcing run_setup.sh; returns (stdout, stderr)."""
    full_env = {"PATH": os.environ["PATH"], "HOME": os.environ.get("HOME", "/tmp")}
    full_env.update(env or {})
    done = subprocess.run(["bash", "-c", f'set -euo pipefail; . "{SETUP}"; {script}'],
                          capture_output=True, text=True, env=full_env, check=True)
    return done.stdout, done.stderr


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def read(path):
    with open(path) as f:
        return f.read()


class WorkFolderTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="vantrel-run-setup-")
        self.addCleanup(shutil.rmtree, self.top)
        # A run folder outside any git checkout: its files are found by walking it.
        self.run_dir = os.path.join(self.top, "run")
        self.work = os.path.join(self.top, "share", "vantrel")
        write(os.path.join(self.run_dir, "ZVNZ850UZO1C.CFG"), "MAP 0 1\n")
        write(os.path.join(self.run_dir, "ZVNZ850UZO1C.JPJ"), "%SYS\nrepository\n")
        write(os.path.join(self.run_dir, "demo", "demo.elf"), "program 1")
        # Files the debugger writes, left in the repository's folder by an older run.sh.
        write(os.path.join(self.run_dir, "Memo.VN"), "someone's memo")
        write(os.path.join(self.run_dir, "ZvnMon.log"), "log")

    def prepare(self, fresh=0):
        return bash(f'vantrel_prepare_work_folder "{self.run_dir}" "{self.work}" {fresh}')

    def test_the_first_start_makes_the_folder_from_the_repository_files_only(self):
        _, err = self.prepare()
        self.assertIn("made the working folder", err)
        self.assertEqual(read(os.path.join(self.work, "ZVNZ850UZO1C.JPJ")), "%SYS\nrepository\n")
        self.assertEqual(read(os.path.join(self.work, "demo", "demo.elf")), "program 1")
        self.assertTrue(os.path.exists(os.path.join(self.work, "ZVNZ850UZO1C.CFG")))
        for written in ("Memo.VN", "ZvnMon.log"):
            self.assertFalse(os.path.exists(os.path.join(self.work, written)), written)

    def test_a_later_start_keeps_the_users_files_and_refreshes_the_repositorys(self):
        self.prepare()
        # The user's session: the project file rewritten, a memo and a WR image written.
        write(os.path.join(self.work, "ZVNZ850UZO1C.JPJ"), "%SYS\nthe user's layout\n")
        write(os.path.join(self.work, "Memo.VN"), "my notes")
        write(os.path.join(self.work, "demo", "DEMO.S"), "S0")
        # The repository moves on: a new demo build and a new file.
        write(os.path.join(self.run_dir, "demo", "demo.elf"), "program 2")
        write(os.path.join(self.run_dir, "ZVNZ850UZO1.IO"), "io")
        _, err = self.prepare()
        self.assertEqual(err, "")
        self.assertEqual(read(os.path.join(self.work, "ZVNZ850UZO1C.JPJ")),
                         "%SYS\nthe user's layout\n")
        self.assertEqual(read(os.path.join(self.work, "Memo.VN")), "my notes")
        self.assertEqual(read(os.path.join(self.work, "demo", "DEMO.S")), "S0")
        self.assertEqual(read(os.path.join(self.work, "demo", "demo.elf")), "program 2")
        self.assertEqual(read(os.path.join(self.work, "ZVNZ850UZO1.IO")), "io")

    def test_fresh_makes_the_folder_again(self):
        self.prepare()
        write(os.path.join(self.work, "ZVNZ850UZO1C.JPJ"), "%SYS\nthe user's layout\n")
        write(os.path.join(self.work, "Memo.VN"), "my notes")
        _, err = self.prepare(fresh=1)
        self.assertIn("made the working folder", err)
        self.assertEqual(read(os.path.join(self.work, "ZVNZ850UZO1C.JPJ")), "%SYS\nrepository\n")
        self.assertFalse(os.path.exists(os.path.join(self.work, "Memo.VN")))

    def test_in_a_git_checkout_only_the_tracked_files_are_the_repositorys(self):
        if shutil.which("git") is None:
            self.skipTest("no git")
        git = ["git", "-C", self.run_dir, "-c", "user.name=t", "-c", "user.email=t@t"]
        subprocess.run(git[:3] + ["init", "-q"], check=True)
        subprocess.run(git + ["add", "ZVNZ850UZO1C.CFG", "ZVNZ850UZO1C.JPJ", "demo"], check=True)
        write(os.path.join(self.run_dir, "demo", "DEMO.S"), "an old WR image")
        self.prepare()
        self.assertTrue(os.path.exists(os.path.join(self.work, "demo", "demo.elf")))
        self.assertFalse(os.path.exists(os.path.join(self.work, "demo", "DEMO.S")))


class ProgramChoiceTest(unittest.TestCase):
    def setUp(self):
        self.sockets = tempfile.mkdtemp(prefix="vantrel-x11-")
        self.addCleanup(shutil.rmtree, self.sockets)

    def choose(self, program, env):
        env = dict(env, X11_SOCKET_DIR=self.sockets)
        return bash(f'vantrel_choose_program {program}; '
                    'echo "$vantrel_program ${DISPLAY:-none}"', env)

    def add_socket(self, number):
        import socket
        s = socket.socket(socket.AF_UNIX)
        s.bind(os.path.join(self.sockets, f"X{number}"))
        self.addCleanup(s.close)

    def test_the_program_for_each_display(self):
        cases = [
            # (what is asked, environment, X sockets, program and DISPLAY, message)
            ("vantrel", {"DISPLAY": ":3"}, [], "vantrel :3", ""),
            ("vantrel", {}, [], "vantrel-console none", ""),
            ("vantrel", {"WAYLAND_DISPLAY": "wayland-0"}, [], "vantrel-console none",
             "needs an X display"),
            ("vantrel", {"WAYLAND_DISPLAY": "wayland-0"}, [7], "vantrel :7", ""),
            ("vantrel-console", {"DISPLAY": ":3"}, [], "vantrel-console :3", ""),
        ]
        for program, env, sockets, expected, message in cases:
            with self.subTest(program=program, env=env, sockets=sockets):
                for number in sockets:
                    self.add_socket(number)
                out, err = self.choose(program, env)
                self.assertEqual(out.strip(), expected)
                if message:
                    self.assertIn(message, err)
                else:
                    self.assertEqual(err, "")


if __name__ == "__main__":
    sys.exit(unittest.main())
