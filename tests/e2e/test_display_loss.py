#!/usr/bin/env python3
"""End to end: the player ends promptly when its X server goes away, and on SIGTERM or SIGINT, in
every state: while a page stands, while a message box is up, and while the box of its own drawing asks
whether to continue where the reader stopped.

A lost display ends the player with exit code 1 and one line on standard error, without spinning
on the dead connection. A signal ends it while a page stands as a close request does (code 0); while
a box is up, the signal's default action ends it at once.
"""

import contextlib
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")

STANDING_STORY = "#cg sea.bmp\nthe sea\n@\nsecond page\n#end\n"
# The first click of this story reaches a picture that is not there: its box stays up.
BOX_STORY = "#cg sea.bmp\nthe sea\n@\n#cg gone.bmp\nsecond page\n#end\n"

RUNS_PER_WAY = 3
END_WITHIN = 5.0  # seconds from the loss or the signal to the player's end
# Processor time the player may use from the loss to its end; a spinning player uses a whole core.
CPU_AFTER_LOSS = 0.5


@contextlib.contextmanager
def player_on(server, folder):
    """Runs the player in the folder; yields it with its main window once the first page stands."""
    with xvfb.Player(ARGS.build_dir, folder.path, server) as player:
        window = player.find_window()
        time.sleep(0.5)
        yield player, window


def raise_box(player, window):
    """Clicks to the missing picture and returns its box once it is on the screen."""
    player.click(window, 300, 200)
    return player.find_window(besides=(window,))


def check_ended_by_loss(player, cpu_before, what):
    code, cpu = player.wait_with_usage(END_WITHIN)
    print("%s: ended with code %s, %.3f s of processor time after the loss" % (what, code, cpu - cpu_before),
          flush=True)
    lines = player.stderr().splitlines()
    xvfb.check(code == 1, "%s: exit code %s; standard error: %r" % (what, code, lines))
    xvfb.check(len(lines) >= 1 and "display" in lines[-1], "%s: no word of the display: %r" % (what, lines))
    xvfb.check(cpu - cpu_before < CPU_AFTER_LOSS,
               "%s: %.2f s of processor time after the display went" % (what, cpu - cpu_before))


def test_lost_display_ends_the_player_every_time():
    for way in (signal.SIGKILL, signal.SIGTERM):
        for run in range(RUNS_PER_WAY):
            what = "server ended by %s, run %d" % (way.name, run + 1)
            with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT,
                                                         story=STANDING_STORY) as folder:
                with player_on(server, folder) as (player, _):
                    cpu_before = player.cpu_seconds()
                    os.killpg(server.process.pid, way)
                    check_ended_by_loss(player, cpu_before, what)
                    xvfb.check(player.stderr().splitlines() == ["vestrel: the connection to the X display was lost"],
                               "%s: standard error %r" % (what, player.stderr()))


def test_lost_display_while_a_box_is_up():
    # SDL shows the box from a process of its own, which loses its connection too: said once.
    for run in range(RUNS_PER_WAY):
        what = "box up, run %d" % (run + 1)
        with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT, story=BOX_STORY) as folder:
            with player_on(server, folder) as (player, window):
                raise_box(player, window)
                cpu_before = player.cpu_seconds()
                os.killpg(server.process.pid, signal.SIGKILL)
                check_ended_by_loss(player, cpu_before, what)
                time.sleep(0.5)  # for a line the box's process might still write
                lines = player.stderr().splitlines()
                xvfb.check(lines == ["vestrel: Vestrel: ファイル dat\\gone.bmp は開けません.",
                                     "vestrel: the connection to the X display was lost"],
                           "%s: standard error %r" % (what, lines))


def test_sigterm_and_sigint_end_the_player():
    cases = [
        # (state, signal, expected exit code)
        ("page standing", signal.SIGTERM, 0),
        ("page standing", signal.SIGINT, 0),
        ("box up", signal.SIGTERM, -signal.SIGTERM),
        ("box up", signal.SIGINT, -signal.SIGINT),
    ]
    for state, sent, expected in cases:
        what = "%s, %s" % (state, sent.name)
        story = BOX_STORY if state == "box up" else STANDING_STORY
        with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT, story=story) as folder:
            with player_on(server, folder) as (player, window):
                if state == "box up":
                    raise_box(player, window)
                os.kill(player.pid, sent)
                code, _ = player.wait_with_usage(END_WITHIN)
                xvfb.check(code == expected, "%s: exit code %s, expected %s" % (what, code, expected))


def test_the_question_box_goes_with_the_display_and_on_a_signal():
    for end in ("display", signal.SIGTERM):
        with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT,
                                                     story=STANDING_STORY) as folder:
            # A page turned and the window closed: the story asks whether to continue when it opens again.
            env = {"XDG_STATE_HOME": os.path.join(folder.path, "state")}
            with xvfb.Player(ARGS.build_dir, folder.path, server, env=env) as player:
                window = player.find_window()
                player.click(window, 300, 200)
                xvfb.wait_until(lambda: os.listdir(os.path.join(folder.path, "state", "vestrel")), 10,
                                what="the place kept")
                player.close_window(window)
                player.wait(10)
            with xvfb.Player(ARGS.build_dir, folder.path, server, env=env) as player:
                player.find_window()
                cpu_before = player.cpu_seconds()
                if end == "display":
                    os.killpg(server.process.pid, signal.SIGKILL)
                    check_ended_by_loss(player, cpu_before, "question box up")
                else:
                    os.kill(player.pid, end)
                    code, _ = player.wait_with_usage(END_WITHIN)
                    xvfb.check(code == -end, "question box up, %s: exit code %s" % (end.name, code))


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_lost_display_ends_the_player_every_time,
        test_lost_display_while_a_box_is_up,
        test_sigterm_and_sigint_end_the_player,
        test_the_question_box_goes_with_the_display_and_on_a_signal,
    ]))
