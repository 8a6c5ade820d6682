#!/usr/bin/env python3
"""End to end: the real player plays the bundled sample story from its first page to its end.

Every click must bring the next page with its text in white boxes (a page without text shows no
boxes), and the click after the last page must end the player with exit code 0. Set
VESTREL_E2E_SHOTS to a folder to keep one screenshot per page there.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")

TEXT_LEFT, TEXT_RIGHT = 50, 560
LINE_TOP, LINE_STEP, LINE_HEIGHT = 300, 20, 19
MAX_LINES = 3


def expected_pages(script):
    """Number of text lines of each page of a simple story: pages end at a blank or "@" line after
    some content, after three text lines, or at "#end"; "#cg" is not content, "#notext" is."""
    pages, lines, shown = [], 0, False
    for raw in script.splitlines():
        line = raw.split("//", 1)[0]
        words = line.replace("\u3000", " ").split()
        if not line or (words and words[0].startswith("@")):
            if shown:
                pages.append(lines)
                lines, shown = 0, False
            continue
        command = words[0].lower() if words else ""
        if command == "#cg":
            continue
        if command == "#end":
            break
        shown = True
        if command != "#notext":
            lines += 1
            if lines == MAX_LINES:
                pages.append(lines)
                lines, shown = 0, False
    if shown:
        pages.append(lines)
    return pages


def text_band(pixels, line):
    """Counts the near-white box pixels in the cell of a text line, and the dark glyph pixels that
    lie between the first and the last box pixel of their row (dark picture around the box does
    not count)."""
    white = glyphs = 0
    top = LINE_TOP + LINE_STEP * line
    for y in range(top + 2, top + LINE_HEIGHT - 2):
        row = [pixels.rgb(x, y) for x in range(TEXT_LEFT, TEXT_RIGHT)]
        boxed = [i for i, (r, g, b) in enumerate(row) if min(r, g, b) >= 225]
        white += len(boxed)
        if boxed:
            glyphs += sum(1 for r, g, b in row[boxed[0]:boxed[-1]] if max(r, g, b) <= 90)
    return white, glyphs


def shows_lines(pixels, count):
    """True when the first count text cells hold boxes with glyphs and the cells below hold no box."""
    for line in range(MAX_LINES):
        white, glyphs = text_band(pixels, line)
        if line < count and (white < 200 or glyphs < 30):
            return False
        if line >= count and white > 100:
            return False
    return True


def text_area(pixels):
    top, bottom = LINE_TOP, LINE_TOP + LINE_STEP * (MAX_LINES - 1) + LINE_HEIGHT
    return [pixels.rgb(x, y) for y in range(top, bottom) for x in range(TEXT_LEFT, TEXT_RIGHT, 2)]


def test_sample_story_plays_to_its_end():
    with open(os.path.join(SAMPLE_DAT, "story.txt"), "rb") as handle:
        pages = expected_pages(handle.read().decode("cp932"))
    xvfb.check(len(pages) >= 8, "the sample story has only %d pages" % len(pages))

    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server) as player:
            window = player.find_window()
            previous = None
            for number, lines in enumerate(pages, start=1):
                if number > 1:
                    player.click(window, 300, 150 + 10 * (number % 5))

                def page_shown():
                    pixels = player.screenshot(window, keep_as="page-%02d" % number)
                    if not shows_lines(pixels, lines):
                        return None
                    area = text_area(pixels)
                    if previous is not None and lines > 0:
                        changed = sum(1 for a, b in zip(area, previous) if a != b)
                        if changed < len(area) // 50:
                            return None
                    return area

                previous = xvfb.wait_until(page_shown, 15, interval=0.3,
                                           what="page %d with %d text line(s)" % (number, lines))
                xvfb.check(player.running(), "the player ended on page %d" % number)

            player.click(window, 300, 150)
            code = player.wait(timeout=10)
            xvfb.check(code == 0, "the player ended with code %s; stderr: %s" % (code, player.stderr().strip()))


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([test_sample_story_plays_to_its_end]))
