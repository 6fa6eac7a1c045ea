#!/usr/bin/env python3
"""The screenshot script's check of the window dump: it writes no picture of a frame without its
menu bar or tool bar, or with the Register, Local or Break window empty at the breakpoint."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frontend",
                                "qt", "e2e"))
import screenshot  # noqa: E402
import xsession  # noqa: E402

WINDOW = "== %d %s | %s | 0,0,400,200 | normal\n%s\n"

# A dump of the frame as the demo session leaves it (rows cut to what the check reads).
GOOD = {
    "register": WINDOW % (4, "Register Window", "Register", "  PC:001006B4"),
    "local": WINDOW % (6, "Local Window", "Local", "disks = 4"),
    "break": WINDOW % (8, "Break Window", "Break", " 1  E  DEMO_MATH.C:11"),
    "menubar": "== menubar | shown | ﾌｧｲﾙ(&F) | 実行(&G) | ｺｰﾄﾞ(&C) | 表示(&V)\n",
    "toolbar": "== bar toolBar | top | shown | 406 - 407\n",
    "tail": "== beeps 0\n== time 1\n== status | ﾌﾞﾚｰｸ No.= 1 | PC:001006B4\n",
}


def dump_text(**changes):
    parts = dict(GOOD, **changes)
    return "".join(parts[k] for k in ("register", "local", "break", "menubar", "toolbar", "tail"))


class PictureCheckTest(unittest.TestCase):
    def test_the_demo_frame_is_a_picture(self):
        dump = xsession.Dump(dump_text())
        # The parse read what the check looks at.
        self.assertEqual(dump.menu_bar["titles"], ["ﾌｧｲﾙ(&F)", "実行(&G)", "ｺｰﾄﾞ(&C)", "表示(&V)"])
        self.assertTrue(dump.bars["toolBar"]["shown"])
        self.assertEqual(dump.window("Local Window")["rows"], ["disks = 4"])
        self.assertEqual(screenshot.picture_faults(dump), [])

    def test_each_fault_refuses_the_picture(self):
        cases = [
            ({"menubar": ""}, "no menu bar"),
            ({"menubar": "== menubar | hidden | ﾌｧｲﾙ(&F)\n"}, "no menu bar"),
            ({"toolbar": ""}, "no tool bar"),
            ({"toolbar": "== bar toolBar | top | hidden | 406\n"}, "no tool bar"),
            ({"register": WINDOW % (4, "Register Window", "Register", "")},
             "Register Window without rows"),
            ({"local": WINDOW % (6, "Local Window", "Local", "   ")}, "Local Window without rows"),
            ({"break": ""}, "no Break Window"),
        ]
        for change, fault in cases:
            with self.subTest(fault=fault, change=change):
                self.assertEqual(screenshot.picture_faults(xsession.Dump(dump_text(**change))),
                                 [fault])


if __name__ == "__main__":
    unittest.main()
