#!/usr/bin/env python3
"""Draws the window program's icons: the frame's and one per kind of child window, each at 16x16
and 32x32 pixels, into frontend/qt/icons/images/ (built into the program as resources).

Each icon is a rounded square in the kind's own colour with the kind's letters in white, drawn
from a pixel font at 2 pixels per font pixel (16x16) or 4 (32x32), so that it stays sharp at both
sizes. Run it again after changing the table; the PNG files are committed.
"""
import os
import struct
import zlib

# Pixel glyphs, five rows each ('#' set).
FONT = {
    "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": [".##", "#..", "#..", "#..", ".##"],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "O": [".#.", "#.#", "#.#", "#.#", ".#."],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "S": [".##", "#..", ".#.", "..#", "##."],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "W": ["#...#", "#...#", "#.#.#", "##.##", "#...#"],
    "1": [".#", "##", ".#", ".#", ".#"],
    "d": ["..#", "..#", ".##", "#.#", ".##"],
    "e": ["...", ".#.", "###", "#..", ".##"],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#"],
}

# name: (letters, colour RGB). The frame's icon and the kinds of child windows, by the names
# the program gives them (frontend/qt/icons/program_icons.cpp).
ICONS = {
    "vantrel": ("V", (0x20, 0x50, 0x90)),
    "watch": ("W", (0x90, 0x60, 0x10)),
    "memory": ("M", (0x20, 0x70, 0x40)),
    "register": ("R", (0x80, 0x20, 0x20)),
    "stack": ("S", (0x50, 0x30, 0x80)),
    "local": ("L", (0x10, 0x70, 0x70)),
    "backtrace": ("BT", (0x60, 0x40, 0x20)),
    "break": ("B", (0xB0, 0x10, 0x10)),
    "memo": ("Me", (0x70, 0x70, 0x10)),
    "history": ("H", (0x40, 0x40, 0x40)),
    "variable": ("I", (0x90, 0x20, 0x70)),
    "io": ("IO", (0x20, 0x40, 0x60)),
    "command": ("Cm", (0x30, 0x30, 0x70)),
    "code": ("Cd", (0x10, 0x50, 0x30)),
    "code1": ("C1", (0x30, 0x60, 0x80)),
}

WHITE = (0xFF, 0xFF, 0xFF, 0xFF)
CLEAR = (0, 0, 0, 0)


def text_width(letters):
    return sum(len(FONT[c][0]) for c in letters) + len(letters) - 1


def draw(letters, colour, size):
    scale = 2 if size == 16 else 4
    # Letters too wide for the square at this scale are drawn a step smaller (never below 1).
    while scale > 1 and text_width(letters) * scale > size - 2:
        scale -= 1
    rgba = colour + (0xFF,)
    radius = size // 5
    pixels = [[CLEAR] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            dx = max(radius - x, x - (size - 1 - radius), 0)
            dy = max(radius - y, y - (size - 1 - radius), 0)
            if dx * dx + dy * dy <= radius * radius:
                pixels[y][x] = rgba
    width = text_width(letters) * scale
    left = (size - width) // 2
    top = (size - 5 * scale) // 2
    for c in letters:
        glyph = FONT[c]
        for row, line in enumerate(glyph):
            for column, bit in enumerate(line):
                if bit != "#":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        pixels[top + row * scale + sy][left + column * scale + sx] = WHITE
        left += (len(glyph[0]) + 1) * scale
    return pixels


def png(pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6,
                                                                0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "frontend", "qt",
                       "icons", "images")
    os.makedirs(out, exist_ok=True)
    for name, (letters, colour) in ICONS.items():
        for size in (16, 32):
            with open(os.path.join(out, "%s-%d.png" % (name, size)), "wb") as f:
                f.write(png(draw(letters, colour, size)))


if __name__ == "__main__":
    main()
