#!/usr/bin/env python3
"""Reads the till's lists off the screen of an Xvfb started with -fbdir (see framebuffer.py) and
waits for the states the wheel and paging scripts expect. Every wait polls the screen until the
state is there or the time is up; nothing here sleeps instead of looking.

A column list's rows are found by their dividers, the one-pixel lines in (216, 216, 216) across
the whole list at the foot of every row: their spacing is the row height, the first one less a
row height is the top of the rows, and their number is the count of rows shown whole. Row r is
the r-th row on screen (0 at the top), whatever the list's scroll. In a row the selection fills
the line two pixels below its top in the selection colour (20, 180, 0); the focus row has a black
line along its top.

  list_view.py save FILE OUT SECONDS [list] [white] [focus R] [not REF]
        Waits until the screen has not changed for a second (and shows a list; is more than half
        white, as the main menu is; has its list's focus on row R; differs from the saved screen
        REF), saves it to OUT and prints its rows.
  list_view.py rows REF                     Prints the saved screen's count of whole rows, their
                                            top, height, left and right, and the focus row (-1).
  list_view.py scrolled FILE REF D SECONDS X Y
        Waits until the screen shows the list of the saved screen REF scrolled by D whole rows
        (positive: towards the end): every row r shown whole on both with r + D shown whole on
        REF is drawn as REF's row r + D, pixel for pixel, and nothing above the rows changed.
        The pointer's picture at X, Y is left out of the comparison. Prints both screens' rows.
  list_view.py same FILE REF SECONDS        Waits until the screen is the saved screen REF.
  list_view.py changed FILE REF SECONDS     Waits until the screen differs from REF and then stays
                                            unchanged for a second.
  list_view.py shows FILE SECONDS R G B SHARE
        Waits until at least SHARE (0..1) of the screen has the colour R, G, B.
  list_view.py notice FILE SECONDS shown|gone [REF|OUT]
        Waits until the main window's notice strip along the bottom (ceil(30 * 1.8) = 54 pixels
        high, orange (250, 150, 0), a centred text in it) is shown, or gone. With shown and a
        saved screen REF, until the strip is REF's strip pixel for pixel; with shown and a path
        OUT that does not exist, saves the screen there once it has not changed for a second.
        Prints how long after its start the strip was seen.
  list_view.py notice FILE SECONDS shown REF READY SEEN
        The same with REF; makes the file READY once it looks at the screen, and writes the
        wall clock time (ns since the epoch) at which it saw the strip into the file SEEN.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from framebuffer import Screen, wait_for_file  # noqa: E402

DIVIDER = (216, 216, 216)
SELECTION = (20, 180, 0)
FOCUS = (0, 0, 0)
NOTICE = (250, 150, 0)
WHITE = (255, 255, 255)
NOTICE_HEIGHT = 54  # ceil(FONT_SIZE * 1.8) with FONT_SIZE 30
STABLE = 1.0        # seconds a screen must stay unchanged to count as drawn
POINTER = 24        # the pointer's picture lies within this many pixels of its hot spot
POLL = 0.05


class Frame:
    """A copy of the screen's pixels at one moment, with their geometry."""

    def __init__(self, width, height, bytes_per_line, lsb, pixels):
        self.width, self.height, self.bytes_per_line, self.lsb = width, height, bytes_per_line, lsb
        self.pixels = pixels

    @staticmethod
    def grab(screen):
        size = screen.height * screen.bytes_per_line
        return Frame(screen.width, screen.height, screen.bytes_per_line, screen.lsb,
                     bytes(screen.map[screen.data:screen.data + size]))

    @staticmethod
    def load(path):
        with open(path, "rb") as file:
            width, height, bytes_per_line, lsb = (int(v) for v in file.readline().split())
            return Frame(width, height, bytes_per_line, bool(lsb), file.read())

    def save(self, path):
        with open(path + ".part", "wb") as file:
            file.write(b"%d %d %d %d\n" % (self.width, self.height, self.bytes_per_line, int(self.lsb)))
            file.write(self.pixels)
        os.replace(path + ".part", path)

    def pixel(self, x, y):
        at = y * self.bytes_per_line + x * 4
        b0, b1, b2, b3 = self.pixels[at:at + 4]
        return (b2, b1, b0) if self.lsb else (b1, b2, b3)

    def line(self, y, left, right):
        """The bytes of pixels left..right (inclusive) of row y."""
        at = y * self.bytes_per_line
        return self.pixels[at + left * 4:at + (right + 1) * 4]

    def share(self, y0, y1, colour, left, right, step=4):
        """The share of pixels with colour among every step-th of rows y0..y1, columns left..right."""
        xs, ys = range(left, right + 1, step), range(y0, y1 + 1, step)
        hits = sum(self.pixel(x, y) == colour for y in ys for x in xs)
        return hits / (len(xs) * len(ys))


class Rows:
    """Where a frame's list draws its rows, or None when the frame shows no list."""

    def __init__(self, frame):
        self.ok = False
        w = frame.width
        # Nine in ten of the samples: the pointer's picture may lie on a divider.
        dividers = [y for y in range(frame.height)
                    if frame.pixel(w // 10, y) == DIVIDER or frame.pixel(w - w // 10, y) == DIVIDER]
        dividers = [y for y in dividers if frame.share(y, y, DIVIDER, w // 10, w - w // 10, 8) >= 0.9]
        if len(dividers) < 3:
            self.why = "no list: %d divider lines" % len(dividers)
            return
        steps = {b - a for a, b in zip(dividers, dividers[1:])}
        if len(steps) != 1:
            self.why = "divider lines at uneven spacing %s" % sorted(steps)
            return
        self.height = steps.pop()
        self.top = dividers[0] - self.height + 1
        self.count = len(dividers)
        # The dividers' ends, on the first two (the pointer can hide an end of one of them).
        ends = [x for y in dividers[:2] for x in range(w) if frame.pixel(x, y) == DIVIDER]
        self.left, self.right = min(ends), max(ends)
        self.selected = [r for r in range(self.count)
                         if frame.share(self.row_top(r) + 2, self.row_top(r) + 2, SELECTION, self.left, self.right) > 0.8]
        self.focus = [r for r in range(self.count)
                      if frame.share(self.row_top(r), self.row_top(r), FOCUS, self.left, self.right) > 0.9]
        self.ok = True
        self.why = ""

    def row_top(self, r):
        return self.top + r * self.height

    def same_place(self, other):
        return other.ok and (self.top, self.height, self.count, self.left, self.right) == \
            (other.top, other.height, other.count, other.left, other.right)

    def marks(self):
        return "selected row %s, focus row %s" % (",".join(map(str, self.selected)) or "none",
                                                   ",".join(map(str, self.focus)) or "none")

    def __str__(self):
        if not self.ok:
            return self.why
        return "rows %d high from y %d, %d whole rows, x %d..%d, selected %s, focus %s" % (
            self.height, self.top, self.count, self.left, self.right,
            ",".join(map(str, self.selected)) or "none", ",".join(map(str, self.focus)) or "none")


def lines_equal(a, ya, b, yb, left, right, pointer):
    """Row ya of frame a against row yb of frame b, leaving out the pointer's box."""
    if pointer is not None:
        px, py = pointer
        if abs(ya - py) <= POINTER or abs(yb - py) <= POINTER:
            x0, x1 = max(left, px - POINTER), min(right, px + POINTER)
            if x0 <= x1:
                return (x0 == left or a.line(ya, left, x0 - 1) == b.line(yb, left, x0 - 1)) and \
                    (x1 == right or a.line(ya, x1 + 1, right) == b.line(yb, x1 + 1, right))
    return a.line(ya, left, right) == b.line(yb, left, right)


def scrolled_by(now, ref, rows, d, pointer):
    """Whether `now` shows ref's list scrolled by d rows; returns (bool, reason)."""
    here = Rows(now)
    if not rows.same_place(here):
        return False, "the rows are not where they were: %s" % here
    for y in range(0, rows.top):
        if not lines_equal(now, y, ref, y, 0, now.width - 1, pointer):
            return False, "row %d above the list changed" % y
    overlap = [r for r in range(rows.count) if 0 <= r + d < rows.count]
    if not overlap:
        return False, "no row in common"
    for r in overlap:
        for dy in range(rows.height):
            if not lines_equal(now, rows.row_top(r) + dy, ref, rows.row_top(r + d) + dy, rows.left, rows.right, pointer):
                return False, "row %d is not the row %d of before" % (r, r + d)
    return True, here


def polled(seconds, look):
    """Calls look() until it gives a true first value or seconds pass; returns its last answer."""
    deadline = time.monotonic() + seconds
    while True:
        answer = look()
        if answer[0] or time.monotonic() > deadline:
            return answer
        time.sleep(POLL)


def settled(screen, seconds, accept):
    """Waits for a frame that accept() takes and that stays the same for STABLE seconds."""
    state = {"frame": None, "since": 0.0, "why": "nothing seen"}

    def look():
        frame = Frame.grab(screen)
        ok, why = accept(frame)
        if not ok:
            state["frame"], state["why"] = None, why
            return False, None
        now = time.monotonic()
        if state["frame"] is None or state["frame"].pixels != frame.pixels:
            state["frame"], state["since"] = frame, now
            return False, None
        return now - state["since"] >= STABLE, frame

    ok, frame = polled(seconds, look)
    return frame if ok else None, state["why"]


def open_screen(path, seconds):
    wait_for_file(path, seconds)
    return Screen(path)


def cmd_save(path, out, seconds, args):
    screen = open_screen(path, seconds)
    focus = int(args[args.index("focus") + 1]) if "focus" in args else None
    other = Frame.load(args[args.index("not") + 1]) if "not" in args else None

    def accept(frame):
        if "list" in args or focus is not None:
            rows = Rows(frame)
            if not rows.ok:
                return False, str(rows)
            if focus is not None and rows.focus != [focus]:
                return False, "focus not on row %d: %s" % (focus, rows)
        if "white" in args and frame.share(0, frame.height - 1, WHITE, 0, frame.width - 1, 16) <= 0.5:
            return False, "not mostly white"
        if other is not None and other.pixels == frame.pixels:
            return False, "the screen has not changed"
        return True, ""

    frame, why = settled(screen, seconds, accept)
    if frame is None:
        print("FAIL: the screen did not settle as expected within %g s: %s" % (seconds, why))
        return 1
    frame.save(out)
    if "list" in args or focus is not None:
        print(Rows(frame))
    return 0


def cmd_rows(ref_path):
    rows = Rows(Frame.load(ref_path))
    if not rows.ok:
        print("FAIL: %s" % rows)
        return 1
    print(rows.count, rows.top, rows.height, rows.left, rows.right, rows.focus[0] if len(rows.focus) == 1 else -1)
    return 0


def cmd_scrolled(path, ref_path, d, seconds, pointer):
    screen = open_screen(path, seconds)
    ref = Frame.load(ref_path)
    rows = Rows(ref)
    if not rows.ok:
        print("FAIL: the saved screen shows no list: %s" % rows)
        return 1
    ok, result = polled(seconds, lambda: scrolled_by(Frame.grab(screen), ref, rows, d, pointer))
    if not ok:
        print("FAIL: the list did not scroll by %d rows within %g s: %s" % (d, seconds, result))
        print("  before: %s" % rows)
        return 1
    print("  scrolled by %d rows (%d pixels); before: %s; after: %s" % (
        d, d * rows.height, rows.marks(), result.marks()))
    return 0


def cmd_same(path, ref_path, seconds):
    screen = open_screen(path, seconds)
    ref = Frame.load(ref_path)
    ok, _ = polled(seconds, lambda: (Frame.grab(screen).pixels == ref.pixels, None))
    if not ok:
        now = Frame.grab(screen)
        changed = [y for y in range(now.height) if now.line(y, 0, now.width - 1) != ref.line(y, 0, ref.width - 1)]
        print("FAIL: the screen did not come back to the saved one within %g s (%d rows differ, %d..%d)" % (
            seconds, len(changed), changed[0], changed[-1]))
        return 1
    return 0


def cmd_changed(path, ref_path, seconds):
    screen = open_screen(path, seconds)
    ref = Frame.load(ref_path)
    frame, why = settled(screen, seconds, lambda f: (f.pixels != ref.pixels, "unchanged"))
    if frame is None:
        print("FAIL: the screen did not change within %g s: %s" % (seconds, why))
        return 1
    return 0


def cmd_shows(path, seconds, colour, share):
    screen = open_screen(path, seconds)

    def look():
        frame = Frame.grab(screen)
        return frame.share(0, frame.height - 1, colour, 0, frame.width - 1, 8) >= share, None

    ok, _ = polled(seconds, look)
    if not ok:
        print("FAIL: not %g of the screen in %s within %g s" % (share, colour, seconds))
        return 1
    return 0


def notice_state(frame):
    """(shown, why): the strip along the bottom is orange with a centred text, the row above not."""
    top = frame.height - NOTICE_HEIGHT
    left, right = 0, frame.width - 1
    edges = [top, top + 1, frame.height - 2, frame.height - 1]
    if any(frame.share(y, y, NOTICE, left, right) < 0.99 for y in edges):
        return False, "no orange strip along the bottom"
    if frame.share(top - 1, top - 1, NOTICE, left, right) > 0.5:
        return False, "the orange reaches above the strip: more than %d pixels high" % NOTICE_HEIGHT
    ink = [x for y in range(top, frame.height, 2) for x in range(left, right + 1, 2)
           if sum(frame.pixel(x, y)) < 200]
    if not ink:
        return False, "an orange strip without a text"
    if abs((min(ink) + max(ink)) / 2 - frame.width / 2) > 8:
        return False, "the strip's text is not centred"
    return True, "text across x %d..%d" % (min(ink), max(ink))


def strip_lines(frame):
    top = frame.height - NOTICE_HEIGHT
    return [frame.line(y, 0, frame.width - 1) for y in range(top, frame.height)]


def cmd_notice(path, seconds, want, other, ready=None, seen_at=None):
    started = time.monotonic()
    screen = open_screen(path, seconds)
    if ready:
        open(ready, "w").close()
    shown = want == "shown"
    ref = Frame.load(other) if shown and other and os.path.exists(other) else None
    if ref is not None and (ref.width, ref.height) != (screen.width, screen.height):
        print("FAIL: the saved strip is of a %dx%d screen" % (ref.width, ref.height))
        return 1
    if shown and other and ref is None:
        # The picture to match later: taken once it has stood for a while, never half drawn.
        frame, why = settled(screen, seconds, notice_state)
        if frame is None:
            print("FAIL: no settled notice strip within %g s: %s" % (seconds, why))
            return 1
        frame.save(other)
        print("notice strip shown: %s" % notice_state(frame)[1])
        return 0
    seen = {}

    def look():
        frame = Frame.grab(screen)
        state, why = notice_state(frame)
        if state and ref is not None and strip_lines(frame) != strip_lines(ref):
            state, why = False, "the strip's text is not the one saved (%s)" % why
            seen["differs"] = why
        seen["why"], seen["frame"] = why, frame
        return state == shown, None

    ok, _ = polled(seconds, look)
    if ok and seen_at:
        with open(seen_at, "w") as file:
            file.write("%d\n" % time.time_ns())
    if not ok:
        print("FAIL: the notice strip was not %s within %g s: %s" % (want, seconds, seen["why"]))
        if "differs" in seen:
            print("  on the way: %s" % seen["differs"])
        return 1
    print("notice strip %s after %d ms%s" % (
        want, (time.monotonic() - started) * 1000, ": " + seen["why"] if shown else ""))
    return 0


def main(argv):
    try:
        if len(argv) >= 5 and argv[1] == "save":
            return cmd_save(argv[2], argv[3], float(argv[4]), argv[5:])
        if len(argv) == 3 and argv[1] == "rows":
            return cmd_rows(argv[2])
        if len(argv) == 8 and argv[1] == "scrolled":
            return cmd_scrolled(argv[2], argv[3], int(argv[4]), float(argv[5]), (int(argv[6]), int(argv[7])))
        if len(argv) == 5 and argv[1] == "same":
            return cmd_same(argv[2], argv[3], float(argv[4]))
        if len(argv) == 5 and argv[1] == "changed":
            return cmd_changed(argv[2], argv[3], float(argv[4]))
        if len(argv) == 8 and argv[1] == "shows":
            return cmd_shows(argv[2], float(argv[3]), tuple(int(v) for v in argv[4:7]), float(argv[7]))
        if len(argv) in (5, 6) and argv[1] == "notice" and argv[4] in ("shown", "gone"):
            return cmd_notice(argv[2], float(argv[3]), argv[4], argv[5] if len(argv) == 6 else None)
        if len(argv) == 8 and argv[1] == "notice" and argv[4] == "shown":
            return cmd_notice(argv[2], float(argv[3]), "shown", argv[5], argv[6], argv[7])
    except ValueError as error:
        print("list_view.py: %s" % error)
        return 2
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
