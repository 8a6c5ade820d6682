#!/usr/bin/env python3
"""End to end: the reader's controls in the real player. Space, Enter, Right, Page Down and the wheel
turned down turn the page; Left, Page Up and Backspace go back to the earlier page's pixels, and on
page 1 nothing happens; the wheel turned up shows the story so far over the dimmed picture (its rows
checked against the text read), where Space turns nothing and Escape returns to the same page, and a
click on a page's line, or Left and Enter, goes back to that page; A turns
pages by themselves and a click stops it; V reads each page aloud through Debian's speech-dispatcher
(a service of the test's own, whose log shows what it was given), and without a service one line on
standard error says so and the story goes on. Set VESTREL_E2E_SHOTS to keep the screenshots.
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

# One colour a page, so a screenshot tells the page; one short line each.
COLOURS = [(200, 30, 30), (30, 160, 60), (40, 60, 200), (220, 200, 40), (150, 40, 160), (40, 180, 190)]
PICTURES = {"page%d.bmp" % n: bmp.rgb24(600, 400, lambda x, y, c=colour: c) for n, colour in enumerate(COLOURS, 1)}
STORY = "".join("#cg page%d.bmp\n%d ページ目\n@\n" % (n, n) for n in range(1, len(COLOURS) + 1)) + "#end\n"
# A point of the picture away from the text.
PROBE = (300, 150)
# The story so far: rows 24 pixels apart from 20 down, each page its number (grey) then its line (white);
# the picture at about 77/256 of its brightness.
HISTORY_TOP, HISTORY_ROW, HISTORY_LEFT = 20, 24, 40
# The chosen page of the story so far: a bar at this column beside its rows, its number on a plate.
HISTORY_BAR, CHOSEN = 25, (255, 200, 60)
DIMMING = 77 / 256


def close(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def colour_at(player, window):
    return player.screenshot(window).rgb(*PROBE)


def shows_page(player, window, number, what=""):
    colour = COLOURS[number - 1]
    xvfb.wait_until(lambda: close(colour_at(player, window), colour), 15, interval=0.2,
                    what="page %d %s(it shows %s)" % (number, what, colour_at(player, window)))


def stays_on_page(player, window, number, seconds):
    time.sleep(seconds)
    shown = colour_at(player, window)
    xvfb.check(close(shown, COLOURS[number - 1]), "page %d did not stay: %s" % (number, shown))


def wheel(player, window, button):
    """Turns the wheel one notch over the picture: button 4 away from the reader (up), 5 toward (down)."""
    player.click(window, *PROBE, button=button)


class SpeechDispatcher:
    """Debian's speech-dispatcher with espeak-ng, of the test's own: sound to ALSA's null device, and a
    log of everything it is given. .address is what a client's SPEECHD_ADDRESS names."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="vestrel-speech-")
        config = os.path.join(self.folder, "config")
        shutil.copytree("/etc/speech-dispatcher", config)
        with open(os.path.join(config, "speechd.conf"), "a") as handle:
            handle.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                         'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n')
        socket = os.path.join(self.folder, "speechd.sock")
        self.process = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "60", "--communication-method", "unix_socket",
             "--socket-path", socket, "--config-dir", config, "--log-dir", self.folder, "--log-level", "5",
             "--pid-file", os.path.join(self.folder, "pid")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.wait_until(lambda: os.path.exists(socket), 10, what="speech-dispatcher to start")
        self.address = "unix_socket:" + socket
        return self

    def heard(self, text):
        """True once the service has been given the text to say."""
        with open(os.path.join(self.folder, "speech-dispatcher.log"), encoding="utf-8", errors="replace") as handle:
            return any("Queueing message |%s|" % text in line for line in handle)

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)
        return False


def play(test, env=None):
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=STORY, files=PICTURES) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server, env=env) as player:
            window = player.find_window()
            shows_page(player, window, 1)
            test(player, window)
            player.close_window(window)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s; stderr: %s" % (code, player.stderr()))


def test_keys_and_the_wheel_turn_and_go_back():
    def test(player, window):
        for page, key in enumerate(["space", "Return", "Right", "Next"], 2):
            player.key(window, key)
            shows_page(player, window, page, "after %s " % key)
        wheel(player, window, 5)
        shows_page(player, window, 6, "after the wheel turned down ")
        for page, key in zip([5, 4, 3, 2, 1], ["Left", "Prior", "BackSpace", "Left", "Left"]):
            player.key(window, key)
            shows_page(player, window, page, "after %s " % key)
            if page in (2, 1):
                player.screenshot(window, keep_as="back-to-page-%d" % page)
        player.key(window, "Left")
        stays_on_page(player, window, 1, 1.0)
    play(test)


def test_the_story_so_far_shows_the_text_read():
    def test(player, window):
        for page in range(2, 5):
            player.key(window, "space")
            shows_page(player, window, page)
        wheel(player, window, 4)
        dimmed = tuple(round(c * DIMMING) for c in COLOURS[3])
        xvfb.wait_until(lambda: close(player.screenshot(window).rgb(560, 380), dimmed, 3), 10, interval=0.2,
                        what="the dimmed picture")
        shot = player.screenshot(window, keep_as="story-so-far")
        # Four pages read, each its number and its line: grey ink on the number's rows, white on the lines';
        # the newest page is the chosen one, its number on an amber plate and a bar beside its rows.
        for row in range(8):
            top = HISTORY_TOP + HISTORY_ROW * row
            ink = [shot.rgb(x, y) for y in range(top, top + 19) for x in range(HISTORY_LEFT, 300)]
            white = sum(1 for rgb in ink if min(rgb) > 240)
            grey = sum(1 for rgb in ink if all(abs(c - 150) < 12 for c in rgb))
            amber = sum(1 for rgb in ink if close(rgb, CHOSEN))
            bar = close(shot.rgb(HISTORY_BAR, top + 10), CHOSEN)
            xvfb.check(bar == (row >= 6), "row %d: a bar beside it %s" % (row, bar))
            if row == 6:
                xvfb.check(amber > 100, "row 6 should name page 4 on its plate: amber %d" % amber)
            elif row % 2 == 0:
                xvfb.check(grey > 20 and white == 0, "row %d should name page %d: grey %d, white %d"
                           % (row, row // 2 + 1, grey, white))
            else:
                xvfb.check(white > 20, "row %d should hold page %d's line: white %d" % (row, row // 2 + 1, white))
        below = HISTORY_TOP + HISTORY_ROW * 8 + 4
        xvfb.check(not any(min(shot.rgb(x, y)) > 240 for y in range(below, below + 40) for x in range(40, 560)),
                   "text below the last page read")
        # Nothing turns the page while it is up; Escape returns to the page as it was.
        player.key(window, "space")
        time.sleep(0.5)
        xvfb.check(close(player.screenshot(window).rgb(560, 380), dimmed, 3), "Space closed the story so far")
        player.key(window, "Escape")
        shows_page(player, window, 4, "after Escape ")
        stays_on_page(player, window, 4, 0.5)
        # A click on page 2's line goes back to page 2; Left chooses page 1 and Enter goes there.
        wheel(player, window, 4)
        xvfb.wait_until(lambda: close(player.screenshot(window).rgb(560, 380), dimmed, 3), 10, interval=0.2,
                        what="the story so far again")
        player.click(window, 200, HISTORY_TOP + HISTORY_ROW * 3 + 10)
        shows_page(player, window, 2, "after a click on its line ")
        player.key(window, "h")
        dimmed = tuple(round(c * DIMMING) for c in COLOURS[1])
        xvfb.wait_until(lambda: close(player.screenshot(window).rgb(560, 380), dimmed, 3), 10, interval=0.2,
                        what="the story so far of two pages")
        player.key(window, "Left")
        player.key(window, "Return")
        shows_page(player, window, 1, "after Left and Enter in the story so far ")
    play(test)


def test_pages_turn_by_themselves_until_a_click():
    def test(player, window):
        player.key(window, "a")
        # A page of six characters turns after about 1 + 1.5 s and 0.36 s.
        shows_page(player, window, 2, "turned by itself ")
        shows_page(player, window, 3, "turned by itself ")
        player.click(window, *PROBE)
        stays_on_page(player, window, 3, 4.0)
    play(test)


def test_v_reads_each_page_aloud():
    with SpeechDispatcher() as speech:
        def test(player, window):
            player.key(window, "v")
            xvfb.wait_until(lambda: speech.heard("1 ページ目"), 15, what="the first page read aloud")
            player.key(window, "space")
            shows_page(player, window, 2)
            xvfb.wait_until(lambda: speech.heard("2 ページ目"), 15, what="the second page read aloud")
        play(test, env={"SPEECHD_ADDRESS": speech.address})


def test_without_a_speech_service_v_costs_one_line():
    nowhere = os.path.join(tempfile.gettempdir(), "vestrel-no-speech-%d.sock" % os.getpid())

    def test(player, window):
        player.key(window, "v")
        xvfb.wait_until(lambda: "nothing reads the pages aloud" in player.stderr(), 15, what="the line on standard error")
        player.key(window, "space")
        shows_page(player, window, 2, "after V without a service ")
        said = [line for line in player.stderr().splitlines() if "aloud" in line]
        xvfb.check(len(said) == 1, "standard error: %r" % player.stderr())
    play(test, env={"SPEECHD_ADDRESS": "unix_socket:" + nowhere})


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_keys_and_the_wheel_turn_and_go_back,
        test_the_story_so_far_shows_the_text_read,
        test_pages_turn_by_themselves_until_a_click,
        test_v_reads_each_page_aloud,
        test_without_a_speech_service_v_costs_one_line,
    ]))
