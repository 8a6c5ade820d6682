#!/usr/bin/env python3
"""End to end: any story folder plays. Names are matched like on Windows, and the MIDI library comes
from the story's dat/, else from beside the player; with neither the player says where it looked and
ends with code 2.
"""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")
EXIT_NO_MIDI_LIBRARY = 2

# A story as it comes from Windows: the names in the script differ in letter case from the files,
# one picture has a Japanese name stored as raw code page 932 bytes, and no MIDI library comes with it.
WINDOWS_STORY = "#cg SEA.bmp\n海だ。\n@\n#cg 丘.BMP\n丘だ。\n#end\n"
WINDOWS_FILES = {
    "Story.TXT": WINDOWS_STORY.encode("cp932"),
    "sea.Bmp": os.path.join(SAMPLE_DAT, "sea.bmp"),
    "丘.bmp".encode("cp932"): os.path.join(SAMPLE_DAT, "hills.bmp"),
}


def write_windows_story(folder):
    """Writes the story taken from Windows into folder/DAT/."""
    dat = os.path.join(os.fsencode(folder), b"DAT")
    os.makedirs(dat)
    for name, content in WINDOWS_FILES.items():
        target = os.path.join(dat, name if isinstance(name, bytes) else os.fsencode(name))
        if isinstance(content, bytes):
            with open(target, "wb") as handle:
                handle.write(content)
        else:
            shutil.copy(content, target)


def play_windows_story(server, player_path, folder):
    """Plays the story from Windows to its end: each page shows its picture, the last click ends it with 0."""
    with xvfb.Player(ARGS.build_dir, folder, server, binary=player_path) as player:
        window = player.find_window()
        for number, picture in enumerate(("sea.bmp", "hills.bmp"), start=1):
            if number > 1:
                player.click(window, 300, 150)
            expected = xvfb.read_picture(os.path.join(SAMPLE_DAT, picture))
            xvfb.wait_until(lambda: xvfb.shows_picture(player.screenshot(window), expected), 15, interval=0.3,
                            what="page %d showing %s" % (number, picture))
        player.click(window, 300, 150)
        code = player.wait(10)
        xvfb.check(code == 0, "exit code %s; stderr: %s" % (code, player.stderr().strip()))


def test_story_from_windows_plays_with_the_stand_in_beside_the_player():
    with xvfb.Xvfb() as server, tempfile.TemporaryDirectory(prefix="vestrel-e2e-") as folder:
        write_windows_story(folder)
        play_windows_story(server, xvfb.player_binary(ARGS.build_dir), folder)


def test_midi_library_from_dat_when_none_is_beside_the_player():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT) as folder:
        player_path = xvfb.lone_player(ARGS.build_dir, folder.path)
        with xvfb.Player(ARGS.build_dir, folder.path, server, binary=player_path) as player:
            window = player.find_window()
            expected = xvfb.read_picture(os.path.join(SAMPLE_DAT, "sea.bmp"))
            xvfb.wait_until(lambda: xvfb.shows_picture(player.screenshot(window), expected), 15, interval=0.3,
                            what="the first page of the sample")
            player.close_window(window)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s; stderr: %s" % (code, player.stderr().strip()))


def test_no_midi_library_anywhere_is_reported():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT, midi=False) as folder:
        player_path = xvfb.lone_player(ARGS.build_dir, folder.path)
        with xvfb.Player(ARGS.build_dir, folder.path, server, binary=player_path) as player:
            xvfb.wait_until(lambda: "GuruGuruSMF.so" in player.stderr() or not player.running(), 15,
                            what="the message on standard error")
            message = player.stderr()
            places = re.findall(r"(/\S*GuruGuruSMF\.so)", message)
            expected = [os.path.join(folder.dat, "GuruGuruSMF.so")]
            xvfb.check("not found" in message and len(places) == 2 and places[0] == expected[0]
                       and places[1].startswith(folder.path + "/"),
                       "the message does not name the story's dat/ and the place beside the player: %r" % message)
            # The message box waits for its OK; Return presses it.
            box = player.find_window()
            geometry = player.geometry(box)
            xvfb.check((geometry["width"], geometry["height"]) != (600, 400),
                       "the main window opened although no MIDI library exists")
            player.key(box, "Return")
            code = player.wait(10)
            xvfb.check(code == EXIT_NO_MIDI_LIBRARY, "exit code %s without a MIDI library" % code)


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_story_from_windows_plays_with_the_stand_in_beside_the_player,
        test_midi_library_from_dat_when_none_is_beside_the_player,
        test_no_midi_library_anywhere_is_reported,
    ]))
