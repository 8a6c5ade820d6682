#!/usr/bin/env python3
"""End to end: the real player dissolves its screen into the first page and keeps the text crisp.

The story folder holds a picture of four flat colour blocks and three lines of Japanese and Latin
text. A few seconds after start the window must show the composed page (as vestrel-preview
composes it) everywhere away from the window's edge, the block edges and the text; inside the text
cells every fully inked glyph pixel must be black in every frame. The standing page's processor
use over 10 seconds is printed. Set VESTREL_E2E_SHOTS to a folder to keep the screenshots there.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bmp  # noqa: E402
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
PREVIEW = os.path.join(ARGS.build_dir, "tools", "vestrel-preview")

WIDTH, HEIGHT = 600, 400
# The blocks meet at these lines; the dissolve keeps their seams shimmering.
SPLIT_X, SPLIT_Y = 260, 170
BLOCKS = {(0, 0): (200, 60, 40), (1, 0): (40, 120, 200), (0, 1): (60, 180, 90), (1, 1): (230, 200, 60)}
MARGIN = 16
LINES = ["一行目：春の朝、駅へ向かう。", "Second line: Latin and 日本語", "三行目、最後の行です。"]
STORY = "#cg blocks.bmp\n" + "\n".join(LINES) + "\n#end\n"
TEXT_LEFT, LINE_TOP, LINE_STEP, LINE_HEIGHT = 50, 300, 20, 19


def block_colour(x, y):
    return BLOCKS[(int(x >= SPLIT_X), int(y >= SPLIT_Y))]


def blocks_bmp():
    """A 600 x 400 24-bit BMP of the four blocks."""
    return bmp.rgb24(WIDTH, HEIGHT, block_colour)


def read_bmp(path):
    """Reads a 24-bit uncompressed BMP into xvfb.Pixels (RGB, top row first)."""
    return xvfb.Pixels(*bmp.read_rgb24(path))


def composed_page(folder):
    """The first page as vestrel-preview composes it."""
    xvfb.check(os.path.exists(PREVIEW), "build vestrel-preview first: %s" % PREVIEW)
    out = tempfile.mkdtemp(prefix="vestrel-stage-page-")
    try:
        subprocess.run([PREVIEW, "pages", "--out", out, folder], check=True, capture_output=True, timeout=60)
        pages = sorted(name for name in os.listdir(out) if name.startswith("page-") and name.endswith(".bmp"))
        xvfb.check(pages, "vestrel-preview wrote no page into %s" % out)
        return read_bmp(os.path.join(out, pages[0]))
    finally:
        shutil.rmtree(out, ignore_errors=True)


def text_cells(page):
    """The rectangles (left, top, right, bottom) of the three boxes, measured on the composed page
    as the run of pixels that are not the picture's colour on the line's middle row."""
    cells = []
    for line in range(len(LINES)):
        top = LINE_TOP + LINE_STEP * line
        right = TEXT_LEFT
        for x in range(TEXT_LEFT, WIDTH):
            if any(page.rgb(x, y) != block_colour(x, y) for y in range(top, top + LINE_HEIGHT)):
                right = x + 1
        cells.append((TEXT_LEFT, top, right, top + LINE_HEIGHT))
    return cells


def settled_area(cells):
    """Pixels that must show the page once the screen has converged: away from the window's edge,
    the blocks' seams and the text boxes (the dissolve smears the boxes' edges by design)."""
    points = []
    for y in range(MARGIN, HEIGHT - MARGIN, 3):
        for x in range(MARGIN, WIDTH - MARGIN, 3):
            if abs(x - SPLIT_X) < MARGIN or abs(y - SPLIT_Y) < MARGIN:
                continue
            if any(l - MARGIN <= x < r + MARGIN and t - MARGIN <= y < b + MARGIN for l, t, r, b in cells):
                continue
            points.append((x, y))
    return points


def test_page_converges_and_text_stays_crisp():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=STORY,
                                                 files={"blocks.bmp": blocks_bmp()}) as folder:
        page = composed_page(folder.path)
        cells = text_cells(page)
        for left, top, right, bottom in cells:
            xvfb.check(right - left > 100, "text box %r is too narrow on the composed page" % ((left, top, right),))
        area = settled_area(cells)
        ink = [(x, y) for l, t, r, b in cells for y in range(t, b) for x in range(l, r) if page.rgb(x, y) == (0, 0, 0)]
        xvfb.check(len(ink) > 300, "the composed page has only %d black glyph pixels" % len(ink))

        with xvfb.Player(ARGS.build_dir, folder.path, server) as player:
            window = player.find_window()
            started = time.monotonic()
            # From the black start the page grows in through noise: poll until the area matches.
            while True:
                time.sleep(1.0)
                shot = player.screenshot(window, keep_as="stage-converging")
                xvfb.check((shot.width, shot.height) == (WIDTH, HEIGHT), "client area %dx%d" % (shot.width, shot.height))
                wrong = [(x, y) for x, y in area if shot.rgb(x, y) != page.rgb(x, y)]
                if not wrong:
                    break
                xvfb.check(time.monotonic() - started < 30,
                           "after %.0f s %d of %d pixels still differ from the page, e.g. %r: %r, page %r"
                           % (time.monotonic() - started, len(wrong), len(area), wrong[0],
                              shot.rgb(*wrong[0]), page.rgb(*wrong[0])))
            print("page converged within %.1f s" % (time.monotonic() - started))

            # The page keeps shimmering, but the glyphs are drawn crisp over every frame.
            first = player.screenshot(window, keep_as="stage-standing-1")
            time.sleep(0.55)
            second = player.screenshot(window, keep_as="stage-standing-2")
            for shot in (first, second):
                blurred = [(x, y) for x, y in ink if shot.rgb(x, y) != (0, 0, 0)]
                xvfb.check(not blurred, "%d glyph pixels are not black, e.g. %r: %r"
                           % (len(blurred), blurred[:1], [shot.rgb(*p) for p in blurred[:1]]))
                # The boxes stay white: most of each cell is near-white, not the picture.
                for left, top, right, bottom in cells:
                    cell = [shot.rgb(x, y) for y in range(top + 1, bottom - 1) for x in range(left + 1, right - 1)]
                    white = sum(1 for r, g, b in cell if min(r, g, b) >= 200)
                    xvfb.check(white > len(cell) // 2, "box at %r is only %d/%d white" % ((left, top), white, len(cell)))
            xvfb.check(first.differing_pixels(second) > 0, "the standing page does not shimmer")


def test_standing_page_processor_use():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=STORY,
                                                 files={"blocks.bmp": blocks_bmp()}) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server) as player:
            player.find_window()
            time.sleep(1.0)
            use = player.cpu_use(10.0)
            # A figure to read, not a pass mark: timings depend on the machine.
            print("standing page: %.1f %% of one core over 10 s" % (use * 100))
            xvfb.check(player.running(), "the player ended while standing on a page")


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([test_page_converges_and_text_stays_crisp, test_standing_page_processor_use]))
