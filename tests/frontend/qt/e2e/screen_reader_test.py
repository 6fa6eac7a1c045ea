#!/usr/bin/env python3
"""The benchmarks' pixel clock (tests/frontend/qt/e2e/xsession.py, ScreenReader) under Xvfb:
rectangles filled on the root window through libX11, and what a reader of the whole screen and
of a band of it says changed between two grabs. A reader that grabbed stale pixels (the same
image twice), the wrong part of the screen, or counted rows from the wrong origin, fails here."""
import ctypes
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402


class Painter:
    """Fills rectangles of the root window in a solid colour, waiting until the server has
    drawn them."""

    def __init__(self, display):
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateGC.restype = ctypes.c_void_p
        x11.XCreateGC.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                  ctypes.c_void_p]
        x11.XSetForeground.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
        x11.XFillRectangle.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p,
                                       ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XFreeGC.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.connection = x11.XOpenDisplay(display.encode())
        self.root = x11.XDefaultRootWindow(self.connection)
        self.gc = x11.XCreateGC(self.connection, self.root, 0, None)

    def fill(self, rect, colour):
        self.x11.XSetForeground(self.connection, self.gc, colour)
        self.x11.XFillRectangle(self.connection, self.root, self.gc, *rect)
        self.x11.XSync(self.connection, 0)

    def close(self):
        self.x11.XFreeGC(self.connection, self.gc)
        self.x11.XCloseDisplay(self.connection)


class ScreenReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vantrel-screen-reader-")
        cls.x = xsession.XSession(cls.work)
        cls.x.start()
        cls.painter = Painter(cls.x.display)

    @classmethod
    def tearDownClass(cls):
        cls.painter.close()
        cls.x.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_a_grab_shows_the_rows_a_fill_changed_in_the_reader_s_own_rectangle(self):
        band = (0, 300, 1280, 200)  # screen rows 300 to 499
        # (what is filled, the reader's rectangle, the changed rows it reports)
        cases = [
            ((10, 100, 50, 20), None, (100, 119)),
            ((600, 1000, 30, 24), None, (1000, 1023)),
            ((0, 350, 1280, 1), band, (350, 350)),
            ((200, 280, 40, 40), band, (300, 319)),  # cut by the band's top
            ((200, 50, 40, 40), band, None),  # above the band
            ((200, 520, 40, 40), band, None),  # below it
        ]
        colour = 0x102030
        for fill, rect, expected in cases:
            with self.subTest(fill=fill, rect=rect):
                colour ^= 0xFFFFFF  # every fill differs from what was there before
                with xsession.ScreenReader(self.x.display) as whole, \
                        xsession.ScreenReader(self.x.display, rect) as reader:
                    self.assertEqual(reader.rect, rect or whole.rect)
                    before_whole, before = whole.grab(), reader.grab()
                    self.assertEqual(len(before), reader.rows * reader.rect[3])
                    self.assertIsNone(reader.changed_rows(before, reader.grab()),
                                      "nothing drawn, nothing changed")
                    self.painter.fill(fill, colour)
                    # The fill took effect on the screen (the whole screen's reader saw it).
                    self.assertEqual(whole.changed_rows(before_whole, whole.grab()),
                                     (fill[1], min(fill[1] + fill[3], 1024) - 1))
                    self.assertEqual(reader.changed_rows(before, reader.grab()), expected)


if __name__ == "__main__":
    missing = xsession.missing_tools()
    if missing:
        print("skipped: %s not installed (scripts/setup.sh installs them)" % ", ".join(missing))
        sys.exit(xsession.SKIP)
    unittest.main()
