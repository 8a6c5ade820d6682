#!/usr/bin/env python3
"""End to end: the player's window on a real X server, its keys, its close paths and its idle cost.

Xvfb runs no window manager, so the window's outer size is its client size there and a 600 x 400
client area centred on the 1024 x 768 screen sits at 212, 184.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")

# Long enough that the clicks of these tests never reach the end (the click after it would quit).
LONG_STORY = "".join("page %d\n@\n" % n for n in range(1, 30)) + "#end\n"

IDLE_CPU_LIMIT = 0.25  # of one core; generous, machines are noisy


def started_player(fn):
    """Runs the wrapped test with a fresh X server and the player on the bundled sample pictures."""
    def wrapper():
        with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT) as folder:
            with open(os.path.join(folder.dat, "story.txt"), "wb") as handle:
                handle.write(("#cg sea.bmp\n" + LONG_STORY).encode("cp932"))
            with xvfb.Player(ARGS.build_dir, folder.path, server) as player:
                fn(player, player.find_window())
    wrapper.__name__ = fn.__name__
    return wrapper


def animating(player, window, pause=0.5):
    """True when two screenshots a moment apart differ: the dissolve keeps the picture shimmering."""
    first = player.screenshot(window)
    time.sleep(pause)
    second = player.screenshot(window)
    return first.differing_pixels(second) > 0


@started_player
def test_window_caption_size_and_position(player, window):
    xvfb.check(player.window_name(window) == "Vestrel", "caption %r" % player.window_name(window))
    geometry = player.geometry(window)
    expected = {"x": (1024 - 600) // 2, "y": (768 - 400) // 2, "width": 600, "height": 400}
    xvfb.check(geometry == expected, "client area %s, expected %s" % (geometry, expected))


@started_player
def test_close_request_ends_with_code_0(player, window):
    time.sleep(0.5)
    player.close_window(window)
    code = player.wait(10)
    xvfb.check(code == 0, "exit code %s after the close request; stderr: %s" % (code, player.stderr()))


@started_player
def test_alt_f10_and_clicks_keep_it_running(player, window):
    time.sleep(0.5)
    player.key(window, "alt", "F10", "alt", "F10")
    for button in (1, 3, 2):  # left, right, middle
        player.click(window, 300, 200, button)
        time.sleep(0.2)
    xvfb.check(player.running(), "the player ended (code %s)" % player.process.returncode)
    xvfb.check(animating(player, window), "the picture stopped changing after Alt, F10 and clicks")
    # The window still answers: a close request is still handled at once.
    player.close_window(window)
    xvfb.check(player.wait(10) == 0, "exit code %s" % player.process.returncode)


@started_player
def test_alt_f4_ends_with_code_0(player, window):
    time.sleep(0.5)
    player.key(window, "alt+F4")
    code = player.wait(10)
    xvfb.check(code == 0, "exit code %s after Alt+F4; stderr: %s" % (code, player.stderr()))


@started_player
def test_idle_processor_use_is_small(player, window):
    time.sleep(1.0)  # let the first page settle in
    use = player.cpu_use(4.0)
    print("idle processor use of the player: %.1f %% of one core" % (use * 100), flush=True)
    xvfb.check(use < IDLE_CPU_LIMIT, "idle processor use %.1f %% of one core" % (use * 100))


def test_no_display_ends_with_code_1():
    # Nothing to show a window on: an error no handler catches, reported on standard error.
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "x11"
    with xvfb.StoryFolder(ARGS.build_dir, story=LONG_STORY) as folder:
        result = subprocess.run([xvfb.player_binary(ARGS.build_dir)], cwd=folder.path, env=env,
                                capture_output=True, timeout=30)
    message = result.stderr.decode(errors="replace")
    xvfb.check(result.returncode == 1, "exit code %s; stderr: %s" % (result.returncode, message))
    xvfb.check("display" in message, "unclear message: %r" % message)


def test_help_version_and_unknown_arguments():
    # None of these needs a display.
    cases = [
        (["--help"], 0, "stdout", "Usage: vestrel"),
        (["-h"], 0, "stdout", "Usage: vestrel"),
        (["--version"], 0, "stdout", "vestrel "),
        (["--story"], 2, "stderr", "unknown argument '--story'"),
        (["a.zip", "b.zip"], 2, "stderr", "one story at a time"),
        (["--page", "0"], 2, "stderr", "--page needs a page number from 1"),
        (["--page"], 2, "stderr", "--page needs a page number from 1"),
        (["--continue", "--page", "3"], 2, "stderr", "exclude each other"),
    ]
    env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for args, expected_code, stream, text in cases:
        result = subprocess.run([xvfb.player_binary(ARGS.build_dir)] + args, env=env, capture_output=True,
                                timeout=30)
        output = getattr(result, stream).decode(errors="replace")
        xvfb.check(result.returncode == expected_code and text in output,
                   "%s: exit code %s, %s %r" % (args, result.returncode, stream, output))


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_window_caption_size_and_position,
        test_close_request_ends_with_code_0,
        test_alt_f10_and_clicks_keep_it_running,
        test_alt_f4_ends_with_code_0,
        test_idle_processor_use_is_small,
        test_no_display_ends_with_code_1,
        test_help_version_and_unknown_arguments,
    ]))
