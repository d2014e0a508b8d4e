#!/usr/bin/env python3
"""Reads the screen of an Xvfb started with -fbdir: its file Xvfb_screen0 is an XWD image that
the server keeps up to date, so the screen can be looked at while a program draws on it.

  framebuffer.py first-frame FILE SECONDS   Watches the screen until it shows the till's welcome
                                            page; says so, and fails if a frame before it was the
                                            bare desktop blue (51, 102, 152) of the till's screen.
  framebuffer.py welcome-line FILE          Checks that the first welcome line is drawn and that
                                            no glyph of it touches the edges of its cell.
  framebuffer.py count FILE R G B [TOP]     Prints how many pixels (from row TOP down) have the
                                            colour R, G, B.
"""
import mmap
import os
import struct
import sys
import time

BORDER = (20, 180, 0)   # the sales screen's frame
VIEW = (20, 200, 0)     # the welcome page
DESKTOP = (51, 102, 152)


class Screen:
    def __init__(self, path):
        self.file = open(path, "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)
        fields = struct.unpack(">25I", self.map[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        self.bytes_per_line, bits = fields[12], fields[11]
        colours = fields[19]
        if bits != 32:
            raise SystemExit("framebuffer.py: %d bits a pixel; 32 expected" % bits)
        self.data = header_size + colours * 12
        self.lsb = fields[7] == 0

    def pixel(self, x, y):
        at = self.data + y * self.bytes_per_line + x * 4
        b0, b1, b2, b3 = self.map[at:at + 4]
        return (b2, b1, b0) if self.lsb else (b1, b2, b3)


def wait_for_file(path, seconds):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path) or os.path.getsize(path) < 100:
        if time.monotonic() > deadline:
            raise SystemExit("framebuffer.py: no screen file %s" % path)
        time.sleep(0.01)


def first_frame(path, seconds):
    wait_for_file(path, seconds)
    screen = Screen(path)
    grid = [(screen.width * (i + 0.5) / 16, screen.height * (j + 0.5) / 12) for i in range(16) for j in range(12)]
    grid = [(int(x), int(y)) for x, y in grid]
    deadline = time.monotonic() + seconds
    blue = 0
    while time.monotonic() < deadline:
        pixels = [screen.pixel(x, y) for x, y in grid]
        if sum(p == DESKTOP for p in pixels) > len(pixels) // 2:
            blue += 1
        if screen.pixel(5, 5) == BORDER and sum(p == VIEW for p in pixels) > len(pixels) // 3:
            if blue:
                print("FAIL: %d looks at the screen found it in the bare desktop blue before the welcome page" % blue)
                return 1
            print("first frame: the welcome page")
            return 0
        time.sleep(0.0005)
    print("FAIL: the welcome page did not come within %d s" % seconds)
    return 1


def welcome_line(path):
    screen = Screen(path)
    inset = 20
    left, right = inset, screen.width - 1 - inset
    # The first welcome line stands in the upper fifth of the sales screen.
    rows = range(inset, screen.height // 5)
    ink = [y for y in rows if any(screen.pixel(x, y) != VIEW for x in range(left, right + 1, 2))]
    if not ink:
        print("FAIL: no welcome line drawn")
        return 1
    touching = [y for y in ink if screen.pixel(left, y) != VIEW or screen.pixel(right, y) != VIEW]
    if touching:
        print("FAIL: the welcome line touches its cell's edge in %d rows (cut)" % len(touching))
        return 1
    xs = [x for y in ink for x in range(left, right + 1) if screen.pixel(x, y) != VIEW]
    width = max(xs) - min(xs) + 1
    if width < (right - left) // 2:
        print("FAIL: the welcome line is only %d pixels wide" % width)
        return 1
    print("welcome line: whole, %d of %d pixels wide, %d rows high" % (width, right - left + 1, len(ink)))
    return 0


def count(path, colour, top):
    screen = Screen(path)
    found = 0
    for y in range(top, screen.height):
        row = screen.data + y * screen.bytes_per_line
        line = screen.map[row:row + screen.width * 4]
        for x in range(0, len(line), 4):
            b0, b1, b2 = line[x], line[x + 1], line[x + 2]
            found += ((b2, b1, b0) if screen.lsb else (b1, b2, line[x + 3])) == colour
    print(found)
    return 0


def main(argv):
    if len(argv) >= 6 and argv[1] == "count":
        top = int(argv[6]) if len(argv) >= 7 else 0
        return count(argv[2], (int(argv[3]), int(argv[4]), int(argv[5])), top)
    if len(argv) >= 4 and argv[1] == "first-frame":
        return first_frame(argv[2], float(argv[3]))
    if len(argv) >= 3 and argv[1] == "welcome-line":
        return welcome_line(argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
