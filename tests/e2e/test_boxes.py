#!/usr/bin/env python3
"""End to end: the player's message boxes on a plain X server with no window manager.

Each box must appear (a test fails when it does not), show its text readably (Japanese drawn
with glyphs whatever the locale), give way to Return, and leave one line on standard error;
then the player goes on or ends as the box says. Set VESTREL_E2E_SHOTS to a folder to keep a
screenshot of each box there.
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")

# Least ink of a line of text, in pixels: a few glyphs of a 13-pixel font.
LEAST_TEXT_INK = 150
# Least ink of four kanji: a 16-pixel kanji has well over 20 pixels set.
LEAST_KANJI_INK = 4 * 20

# Environments of the player: no locale at all (C), and a Japanese UTF-8 locale that this
# machine may lack.
LOCALES = [
    ("C locale", {"LANG": None, "LC_ALL": None, "LC_CTYPE": None}),
    ("ja_JP.UTF-8", {"LANG": "ja_JP.UTF-8", "LC_ALL": None, "LC_CTYPE": None}),
]


def animating(player, window, pause=0.5):
    """True when two screenshots of the window a moment apart differ: frames are running."""
    first = player.screenshot(window)
    time.sleep(pause)
    return first.differing_pixels(player.screenshot(window)) > 0


def dismiss(player, box, key="Return"):
    """Presses Return (or another key) on the box, focused first as a window manager would, and
    waits for it to go."""
    player.key(box, key)
    player.wait_window_gone(box)


def story_of_missing_pictures(names):
    """A story whose first page shows, and whose next lines name pictures that are not there: each
    click after the first page reaches the next of them, which stops that click with its box."""
    return "#cg sea.bmp\nfirst page\n\n" + "".join("#cg %s\n" % name for name in names) + "last page\n#end\n"


def inks_of_missing_picture_boxes(names, env, shot_prefix):
    """Plays a story of missing pictures; for each name, clicks, waits for its box, measures the
    box's text ink and presses Return. Returns the inks."""
    inks = []
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT,
                                                 story=story_of_missing_pictures(names)) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server, env=env) as player:
            window = player.find_window()
            for index, name in enumerate(names):
                player.click(window, 300, 200)
                box = player.find_window(besides=(window,))
                inks.append(xvfb.text_ink(player.screenshot(box, keep_as="%s-%d" % (shot_prefix, index))))
                dismiss(player, box)
                xvfb.check(player.running(), "the player ended after the box for %s" % name)
            player.close_window(window)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s; standard error: %s" % (code, player.stderr()))
            return inks


def test_missing_picture_box_then_the_story_goes_on():
    names = ["gone.bmp", "gone-too.bmp"]
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT,
                                                 story=story_of_missing_pictures(names)) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server) as player:
            window = player.find_window()
            player.click(window, 300, 200)
            box = player.find_window(besides=(window,))
            ink = xvfb.text_ink(player.screenshot(box, keep_as="missing-picture"))
            xvfb.check(ink >= LEAST_TEXT_INK, "the box shows %d text pixels" % ink)
            # While the box is up no frame runs, and a click on the window is not taken.
            xvfb.check(not animating(player, window), "the picture kept changing while the box was up")
            player.click(window, 300, 200)
            dismiss(player, box)
            xvfb.check(animating(player, window), "the picture stands still after the box")
            others = [w for w in server.top_level_windows(xvfb.WINDOW_NAME) if w != window and player.viewable(w)]
            xvfb.check(not others, "a click made while the box was up was taken: another box is up")
            # The next click goes on with the story: to the next missing picture and its box, which
            # Escape closes as well.
            player.click(window, 300, 200)
            dismiss(player, player.find_window(besides=(window,)), "Escape")
            player.close_window(window)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s; standard error: %s" % (code, player.stderr()))
            # One line per box.
            lines = player.stderr().splitlines()
            expected = ["vestrel: Vestrel: ファイル dat\\%s は開けません." % name for name in names]
            xvfb.check(lines == expected, "standard error %r, expected %r" % (lines, expected))


def test_japanese_in_a_box_is_drawn_with_glyphs():
    # The same message with a name of four kanji, of four letters and without a name: the ink the
    # kanji add must be there, and more than the letters add.
    names = ["漢字仮名.bmp", "abcd.bmp", ".bmp"]
    for locale, env in LOCALES:
        inks = inks_of_missing_picture_boxes(names, env, "japanese-" + locale.split()[0])
        kanji, letters = inks[0] - inks[2], inks[1] - inks[2]
        print("%s: ink of the kanji %d, of the letters %d" % (locale, kanji, letters), flush=True)
        xvfb.check(kanji >= LEAST_KANJI_INK and kanji > letters,
                   "%s: four kanji add %d text pixels, four letters %d" % (locale, kanji, letters))


def test_missing_story_box_then_exit_0():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server) as player:
            box = player.find_window("MyScript")
            ink = xvfb.text_ink(player.screenshot(box, keep_as="missing-story"))
            xvfb.check(ink >= LEAST_TEXT_INK, "the box shows %d text pixels" % ink)
            dismiss(player, box)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s after the missing story; stderr: %s" % (code, player.stderr()))
            lines = player.stderr().splitlines()
            expected = ["vestrel: MyScript: 『dat\\story.txt』が見つかりません。終了します。"]
            xvfb.check(lines == expected, "standard error %r" % lines)


def test_missing_midi_library_box_before_any_window_then_exit_nonzero():
    # A copy of the player in a folder of its own, with no MIDI library beside it.
    program_folder = tempfile.mkdtemp(prefix="vestrel-e2e-program-")
    try:
        program = shutil.copy(xvfb.player_binary(ARGS.build_dir), program_folder)
        with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story="page\n#end\n") as folder:
            with xvfb.Player(ARGS.build_dir, folder.path, server, binary=program) as player:
                box = player.find_window()
                windows = server.run("xwininfo", "-root", "-children")
                xvfb.check('("vestrel" "vestrel")' not in windows,
                           "the main window exists beside the box:\n%s" % windows)
                ink = xvfb.text_ink(player.screenshot(box, keep_as="missing-midi-library"))
                xvfb.check(ink >= LEAST_TEXT_INK, "the box shows %d text pixels" % ink)
                dismiss(player, box)
                code = player.wait(10)
                xvfb.check(code not in (0, None), "exit code %s although the MIDI library is missing" % code)
                lines = player.stderr().splitlines()
                xvfb.check(len(lines) == 1 and "GuruGuruSMF" in lines[0], "standard error %r" % lines)
    finally:
        shutil.rmtree(program_folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_missing_picture_box_then_the_story_goes_on,
        test_japanese_in_a_box_is_drawn_with_glyphs,
        test_missing_story_box_then_exit_0,
        test_missing_midi_library_box_before_any_window_then_exit_nonzero,
    ]))
