#!/usr/bin/env python3
"""End to end: any story folder plays. Names are matched like on Windows. The MIDI library is only the
one beside the player, never one from the story's folder, whose code would run as it loads; without
it the player says where it looked and ends with code 2.
"""

import ctypes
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


def planted_libraries(folder):
    """Puts a marker library where a player might look for a MIDI library of the story's: the story's
    dat/ (as the player's library and in other letter case) and the story folder itself, the current
    folder of the player. Returns the marker file's path, which the test's environment names."""
    library = xvfb.marker_library(folder.path, "marker.so")
    for name in ("dat/GuruGuruSMF.so", "dat/guruguruSMF.SO", "GuruGuruSMF.so"):
        shutil.copy(library, os.path.join(folder.path, name))
    marker = os.path.join(folder.path, "marker-was-loaded")
    # The marker library does what it is there to catch when something loads it.
    os.environ["VESTREL_MARKER"] = marker
    try:
        ctypes.CDLL(library)
    finally:
        del os.environ["VESTREL_MARKER"]
    xvfb.check(os.path.exists(marker), "the marker library wrote no marker as it loaded")
    os.remove(marker)
    return marker


def test_no_library_from_the_story_folder_runs():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT) as folder:
        marker = planted_libraries(folder)
        with xvfb.Player(ARGS.build_dir, folder.path, server, env={"VESTREL_MARKER": marker}) as player:
            window = player.find_window()
            xvfb.check(not os.path.exists(marker), "the player loaded a library from the story's folder")
            expected = xvfb.read_picture(os.path.join(SAMPLE_DAT, "sea.bmp"))
            xvfb.wait_until(lambda: xvfb.shows_picture(player.screenshot(window), expected), 15, interval=0.3,
                            what="the first page of the sample")
            player.close_window(window)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s; stderr: %s" % (code, player.stderr().strip()))
        xvfb.check(not os.path.exists(marker), "the player loaded a library from the story's folder")


def test_no_midi_library_beside_the_player_is_reported():
    # The story's own libraries do not stand in for the one that comes with the player.
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT) as folder:
        marker = planted_libraries(folder)
        player_path = xvfb.lone_player(ARGS.build_dir, folder.path)
        with xvfb.Player(ARGS.build_dir, folder.path, server, binary=player_path,
                         env={"VESTREL_MARKER": marker}) as player:
            xvfb.wait_until(lambda: "GuruGuruSMF.so" in player.stderr() or not player.running(), 15,
                            what="the message on standard error")
            message = player.stderr()
            places = re.findall(r"(/\S*GuruGuruSMF\.so)", message)
            xvfb.check("not found" in message and len(places) == 1
                       and places[0].startswith(folder.path + "/") and not places[0].startswith(folder.dat),
                       "the message does not name the one place beside the player: %r" % message)
            # The message box waits for its OK; Return presses it.
            box = player.find_window()
            geometry = player.geometry(box)
            xvfb.check((geometry["width"], geometry["height"]) != (600, 400),
                       "the main window opened although no MIDI library exists")
            player.key(box, "Return")
            code = player.wait(10)
            xvfb.check(code == EXIT_NO_MIDI_LIBRARY, "exit code %s without a MIDI library" % code)
        xvfb.check(not os.path.exists(marker), "the player loaded a library from the story's folder")


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_story_from_windows_plays_with_the_stand_in_beside_the_player,
        test_no_library_from_the_story_folder_runs,
        test_no_midi_library_beside_the_player_is_reported,
    ]))
