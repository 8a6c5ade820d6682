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

import contextlib
import os
import re
import shutil
import signal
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
    log of everything it is given. .address is what a client's SPEECHD_ADDRESS names; a new one may
    take over the socket of one that ended."""

    def __init__(self, socket=None):
        self.folder = tempfile.mkdtemp(prefix="vestrel-speech-")
        self.socket = socket or os.path.join(self.folder, "speechd.sock")
        self.address = "unix_socket:" + self.socket

    def __enter__(self):
        config = os.path.join(self.folder, "config")
        shutil.copytree("/etc/speech-dispatcher", config)
        with open(os.path.join(config, "speechd.conf"), "a") as handle:
            handle.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                         'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n')
        if os.path.exists(self.socket):
            os.remove(self.socket)
        self.process = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "60", "--communication-method", "unix_socket",
             "--socket-path", self.socket, "--config-dir", config, "--log-dir", self.folder, "--log-level", "5",
             "--pid-file", os.path.join(self.folder, "pid")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.wait_until(lambda: os.path.exists(self.socket), 10, what="speech-dispatcher to start")
        return self

    def log(self):
        path = os.path.join(self.folder, "speech-dispatcher.log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as handle:
            return handle.read()

    def messages(self):
        """What the service was given to say, in order: dicts of text, language (the client's last
        SET SELF LANGUAGE before it), id, and whether the service began, ended and cancelled it."""
        messages, language, by_id = [], None, {}
        pattern = (r"DATA:\|SET SELF LANGUAGE (?P<language>\S+)|Queueing message \|(?P<text>[^|]*)\| with priority"
                   r"|REPLY:\|225-(?P<queued>\d+)|REPLY:\|70(?P<event>[123])-(?P<id>\d+)")
        for match in re.finditer(pattern, self.log()):
            if match.group("language"):
                language = match.group("language")
            elif match.group("text") is not None:
                messages.append({"text": match.group("text"), "language": language, "id": None,
                                 "began": False, "ended": False, "cancelled": False})
            elif match.group("queued"):
                if messages and messages[-1]["id"] is None:
                    messages[-1]["id"] = match.group("queued")
                    by_id[match.group("queued")] = messages[-1]
            elif match.group("id") in by_id:
                by_id[match.group("id")][{"1": "began", "2": "ended", "3": "cancelled"}[match.group("event")]] = True
        return messages

    def heard(self, text):
        """True once the service has been given the text to say."""
        return any(message["text"] == text for message in self.messages())

    def cancelled_after(self, text):
        """True once a client has asked the service to cancel what it says, after the text was queued."""
        log = self.log()
        queued = log.find("Queueing message |%s|" % text)
        return queued >= 0 and log.find("DATA:|CANCEL SELF", queued) >= 0

    def read_whole(self, text):
        """True once a message of the text has been begun and ended."""
        return any(m["text"] == text and m["began"] and m["ended"] for m in self.messages())

    def module(self):
        """The process id of the voice module (sd_espeak-ng) the service started."""
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as handle:
                        fields = handle.read().rsplit(")", 1)[1].split()
                    with open("/proc/%s/comm" % entry) as handle:
                        name = handle.read().strip()
                except OSError:
                    continue
                if int(fields[1]) == self.process.pid and name.startswith("sd_"):
                    return int(entry)
        return None

    def stop(self, pid=None):
        os.kill(pid or self.process.pid, signal.SIGSTOP)

    def kill(self):
        self.process.kill()
        self.process.wait(10)

    def __exit__(self, *exc):
        if self.process.poll() is None:
            module = self.module()
            for pid in (self.process.pid, module):
                if pid:
                    with contextlib.suppress(ProcessLookupError):
                        os.kill(pid, signal.SIGCONT)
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


# Reading aloud: a page of three lines (Japanese with kanji, English, Japanese), a page of one, a page
# of one long line, and a last page.
SPEECH_LINES = [["日本語の文です。", "Far away, a little bell was ringing.", "三行目です。"], ["二ページ目"],
                ["ゆっくりと長い文を読み上げています、まだまだ続きます、もう少し続きます。"], ["おわり"]]
SPEECH_STORY = "".join("#cg page%d.bmp\n%s\n@\n" % (n, "\n".join(lines))
                       for n, lines in enumerate(SPEECH_LINES, 1)) + "#end\n"
# The mark of reading aloud: a white speaker on a dark plate, left of auto's mark in the top-right corner.
ALOUD_MARK = (536, 8, 26, 16)
# How soon the window must hear the reader, whatever the speech service does.
HEARD_WITHIN = 1.0


def aloud_mark_shows(player, window):
    shot = player.screenshot(window)
    left, top, width, height = ALOUD_MARK
    white = sum(1 for y in range(top, top + height) for x in range(left, left + width) if min(shot.rgb(x, y)) > 230)
    return white > 20


def spoken_letters(text):
    """What espeak-ng says for Japanese text: its phonemes (a kanji it cannot read is "letter")."""
    return subprocess.run(["espeak-ng", "-q", "-v", "ja", "-x", text], capture_output=True, text=True,
                          check=True).stdout


def read_aloud(test, speech, arguments=(), env=None):
    """Plays the speech story with the service, V pressed once the first page shows."""
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=SPEECH_STORY, files=PICTURES) as folder:
        environment = {"SPEECHD_ADDRESS": speech.address, **(env or {})}
        with xvfb.Player(ARGS.build_dir, folder.path, server, env=environment, arguments=list(arguments)) as player:
            window = player.find_window()
            xvfb.wait_until(lambda: colour_at(player, window) != (0, 0, 0), 15, what="the first page")
            player.key(window, "v")
            test(server, player, window)


def test_v_reads_every_line_of_a_page_in_its_own_language():
    with SpeechDispatcher() as speech:
        def test(server, player, window):
            xvfb.wait_until(lambda: len(speech.messages()) >= 3 and all(m["ended"] for m in speech.messages()[:3]),
                            30, interval=0.2, what="the three lines read (%s)" % speech.messages())
            first = speech.messages()[:3]
            xvfb.check(all(m["began"] and not m["cancelled"] for m in first), "the page's lines: %s" % first)
            xvfb.check([m["language"] for m in first] == ["ja", "en", "ja"], "their languages: %s" % first)
            xvfb.check(first[1]["text"] == SPEECH_LINES[0][1], "the English line: %s" % first[1])
            # espeak-ng says every kanji as "Chinese letter": the Japanese lines come in kana.
            for message in (first[0], first[2]):
                said = spoken_letters(message["text"])
                xvfb.check("letter" not in said and "l'et@" not in said, "%r is said %r" % (message["text"], said))
            xvfb.check(aloud_mark_shows(player, window), "no mark shows that reading aloud is on")
            player.screenshot(window, keep_as="reading-aloud")
            player.key(window, "v")
            xvfb.wait_until(lambda: not aloud_mark_shows(player, window), 5, what="the mark to go")
            # Turned on again on the long page: closing the window stops the voice. (The test's service
            # plays to a device that takes sound at once, so its voice module is held to keep the line
            # unfinished.)
            player.key(window, "v")
            player.key(window, "space")
            shows_page(player, window, 2)
            xvfb.wait_until(lambda: speech.read_whole("ニページメ"), 15, what="the second page read")
            speech.stop(speech.module())
            player.key(window, "space")
            shows_page(player, window, 3)
            long_line = [m["text"] for m in speech.messages() if m["text"].startswith("ユックリ")]
            xvfb.check(long_line, "the long line was not queued: %s" % speech.messages())
            player.close_window(window)
            xvfb.check(player.wait(10) == 0, "exit code %s; stderr: %s" % (player.process.returncode, player.stderr()))
            xvfb.check(speech.cancelled_after(long_line[0]), "closing the window left the voice reading")
            said = [line for line in player.stderr().splitlines() if line.startswith("vestrel:")]
            xvfb.check(said == [], "standard error: %r" % player.stderr())
        read_aloud(test, speech)


def test_a_stopped_speech_service_never_holds_the_window():
    def stopped(speech, player, window, what="module"):
        xvfb.wait_until(lambda: speech.read_whole(speech.messages()[0]["text"]) if speech.messages() else False,
                        30, interval=0.2, what="the first line read")
        speech.stop(speech.module() if what == "module" else None)

    def heard(player, window, page):
        xvfb.wait_until(lambda: not close(colour_at(player, window), COLOURS[page - 2]), HEARD_WITHIN, interval=0.05,
                        what="page %d coming in" % page)

    # The service stopped: Space and a click turn pages, the window closes; the loss costs one line.
    with SpeechDispatcher() as speech:
        def test(server, player, window):
            stopped(speech, player, window, "service")
            player.key(window, "space")
            heard(player, window, 2)
            player.click(window, *PROBE)
            heard(player, window, 3)
            xvfb.wait_until(lambda: "reading aloud stopped" in player.stderr(), 10, what="the line on standard error")
            player.close_window(window)
            xvfb.check(player.wait(HEARD_WITHIN) == 0, "exit code %s" % player.process.returncode)
            said = [line for line in player.stderr().splitlines() if "aloud" in line]
            xvfb.check(len(said) == 1, "standard error: %r" % player.stderr())
        read_aloud(test, speech)
    # SIGTERM, and the X server's end, are heard while the service is stopped on the page just turned.
    for end in ("SIGTERM", "the X server's end"):
        with SpeechDispatcher() as speech:
            def test(server, player, window, end=end):
                stopped(speech, player, window, "service")
                player.key(window, "space")
                heard(player, window, 2)
                if end == "SIGTERM":
                    player.process.terminate()
                    xvfb.check(player.wait(HEARD_WITHIN) == 0, "exit code %s" % player.process.returncode)
                else:
                    server.stop()
                    xvfb.check(player.wait(HEARD_WITHIN) == 1, "exit code %s" % player.process.returncode)
            read_aloud(test, speech)
    # The voice module stopped: the service answers but reads nothing; pages turning by themselves go
    # on after the line's time, and keys are heard meanwhile.
    with SpeechDispatcher() as speech:
        def test(server, player, window):
            stopped(speech, player, window, "module")
            player.key(window, "a")
            shows_page(player, window, 2, "turned by itself ")
            xvfb.wait_until(lambda: "reading aloud stopped" in player.stderr(), 30, what="the line on standard error")
            shows_page(player, window, 3, "turned by itself ")
        read_aloud(test, speech)


def test_a_killed_speech_service_lets_auto_go_on_and_v_reconnects():
    with SpeechDispatcher() as speech:
        def test(server, player, window):
            # Killed while the long line is read (its voice module held, since the test's service plays to a
            # device that takes sound at once).
            xvfb.wait_until(lambda: speech.module() is not None, 15, what="the voice module")
            speech.stop(speech.module())
            player.key(window, "a")
            xvfb.wait_until(lambda: speech.messages(), 15, what="the long line queued")
            speech.kill()
            shows_page(player, window, 4, "turned by itself after the service was killed ")
            said = [line for line in player.stderr().splitlines() if "aloud" in line]
            xvfb.check(len(said) == 1 and "reading aloud stopped" in said[0], "standard error: %r" % player.stderr())
            with SpeechDispatcher(socket=speech.socket) as again:
                player.key(window, "v")
                xvfb.wait_until(lambda: again.read_whole("オワリ"), 15, what="the last page read by the new service")
                xvfb.check(aloud_mark_shows(player, window), "no mark shows that reading aloud is on again")
                said = [line for line in player.stderr().splitlines() if "aloud" in line]
                xvfb.check(len(said) == 1, "standard error: %r" % player.stderr())
        read_aloud(test, speech, arguments=["--page", "3"])


def test_without_mecab_a_dictionary_kanji_are_spelt_and_it_says_so():
    with SpeechDispatcher() as speech:
        def test(server, player, window):
            xvfb.wait_until(lambda: speech.heard(SPEECH_LINES[0][0]), 15, what="the line as it is")
            xvfb.wait_until(lambda: "kanji" in player.stderr(), 5, what="the line on standard error")
            said = [line for line in player.stderr().splitlines() if "kanji" in line]
            xvfb.check(len(said) == 1 and "spell kanji out" in said[0], "standard error: %r" % player.stderr())
        read_aloud(test, speech, env={"MECABRC": "/nonexistent/mecabrc"})


def test_without_a_speech_service_v_costs_one_line():
    nowhere = os.path.join(tempfile.gettempdir(), "vestrel-no-speech-%d.sock" % os.getpid())

    def test(player, window):
        for _ in range(3):
            player.key(window, "v")
            xvfb.wait_until(lambda: "nothing reads the pages aloud" in player.stderr(), 15,
                            what="the line on standard error")
        player.key(window, "space")
        shows_page(player, window, 2, "after V without a service ")
        xvfb.check(not aloud_mark_shows(player, window), "the mark of reading aloud shows without a service")
        said = [line for line in player.stderr().splitlines() if "aloud" in line]
        xvfb.check(len(said) == 1 and "\u240a" not in said[0], "standard error: %r" % player.stderr())
    play(test, env={"SPEECHD_ADDRESS": "unix_socket:" + nowhere})


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_keys_and_the_wheel_turn_and_go_back,
        test_the_story_so_far_shows_the_text_read,
        test_pages_turn_by_themselves_until_a_click,
        test_v_reads_every_line_of_a_page_in_its_own_language,
        test_a_stopped_speech_service_never_holds_the_window,
        test_a_killed_speech_service_lets_auto_go_on_and_v_reconnects,
        test_without_mecab_a_dictionary_kanji_are_spelt_and_it_says_so,
        test_without_a_speech_service_v_costs_one_line,
    ]))
