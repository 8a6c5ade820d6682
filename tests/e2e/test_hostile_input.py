#!/usr/bin/env python3
"""End to end: what a round of hostile testing did, with the real player under Xvfb and the real
vestrel-preview, a test for each row of its table:

  a signal that ends the player ends its message box too (SDL shows it from a forked process);
  a box of any text fits the screen, long names shortened in their middle, start and end kept;
  an X protocol error inside a box leaves the player running;
  no display ends the player at once with code 1, unless SDL_VIDEODRIVER names a driver, and a
  Wayland session beside X11 plays on X11;
  a NUL byte in a picture's name is shown, with what follows it;
  vestrel-preview writes text, never terminal commands, to the terminal, JSON and HTML;
  a page line of many MiB gives kilobytes of output, its whole length stated.

(A display lost while a box is up is said once: test_display_loss.py.) Set VESTREL_E2E_SHOTS to a
folder to keep the screenshots of the boxes there.
"""

import contextlib
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402
from xvfb import check  # noqa: E402

ARGS = xvfb.parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")
PREVIEW = os.path.join(ARGS.build_dir, "tools", "vestrel-preview")
MIB = 1 << 20
GONE_WITHIN = 5.0  # seconds for a box to leave the screen once its player has ended
NO_DISPLAY_WITHIN = 20.0  # a player that found no display has ended long before this


def box_story(name):
    """A story whose first click reaches a picture that is not there: name (bytes, code page 932)."""
    return b"#cg sea.bmp\nfirst page\n\n#cg " + name + b"\nsecond page\n#end\n"


def processes_in(folder):
    """The processes whose current folder is folder: the player, and any process it forked."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/cwd" % entry) == folder:
                    found.append(int(entry))
            except OSError:
                pass  # gone meanwhile, or not ours to look at
    return found


def kill_all_in(folder):
    for pid in processes_in(folder):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def raise_box(player):
    """Waits for the first page, clicks to the missing picture; returns (main window, its box)."""
    window = player.find_window()
    time.sleep(0.3)
    player.click(window, 300, 200)
    return window, player.find_window(besides=(window,))


@contextlib.contextmanager
def box_story_player(name):
    """The player on a screen of its own with box_story(name); yields (player, its folder). Whatever
    it forked is killed at the end, so a box a failing test leaves behind goes too."""
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT,
                                                 story=box_story(name)) as folder:
        try:
            with xvfb.Player(ARGS.build_dir, folder.path, server) as player:
                yield player, folder
        finally:
            kill_all_in(folder.path)


def close_and_read_stderr(player, window, label=""):
    """Closes the window; checks that the player ends with code 0 and returns its standard error's lines."""
    player.close_window(window)
    code = player.wait(10)
    lines = player.stderr().splitlines()
    check(code == 0, "%sexit code %s; stderr: %s" % (label, code, lines))
    return lines


def test_a_signal_that_ends_the_player_ends_its_box():
    for sent in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        with box_story_player(b"gone.bmp") as (player, folder):
            _, box = raise_box(player)
            os.kill(player.pid, sent)
            code = player.wait(GONE_WITHIN)
            check(code == -sent, "%s: exit code %s" % (sent.name, code))
            xvfb.wait_until(lambda: not player.viewable(box), GONE_WITHIN,
                            what="the box to go with the player after %s" % sent.name)
            xvfb.wait_until(lambda: not processes_in(folder.path), GONE_WITHIN,
                            what="no process of the player's left after %s" % sent.name)


def test_boxes_of_long_names_fit_the_screen():
    cases = [
        ("2000 kanji", "漢" * 2000 + ".bmp", "漢" * 27, "漢" * 27 + ".bmp"),
        ("6000 letters", "A" * 6000 + ".bmp", "A" * 55, "A" * 55 + ".bmp"),
    ]
    for label, name, start, end in cases:
        with box_story_player(name.encode("cp932")) as (player, _):
            window, box = raise_box(player)
            geometry = player.geometry(box)
            print("%s: box of %d x %d at %d, %d" % (label, geometry["width"], geometry["height"], geometry["x"],
                                                   geometry["y"]), flush=True)
            check(geometry["x"] >= 0 and geometry["y"] >= 0 and
                  geometry["x"] + geometry["width"] <= xvfb.SCREEN_WIDTH and
                  geometry["y"] + geometry["height"] <= xvfb.SCREEN_HEIGHT,
                  "%s: the box does not fit the screen: %s" % (label, geometry))
            player.screenshot(box, keep_as="long-name-" + label.replace(" ", "-"))
            player.key(box, "Return")
            player.wait_window_gone(box)
            check(player.running(), "%s: the player ended with the box (code %s); stderr: %s"
                  % (label, player.process.returncode, player.stderr()))
            lines = close_and_read_stderr(player, window, label + ": ")
            expected = "vestrel: Vestrel: ファイル dat\\%s…%s は開けません." % (start, end)
            check(lines == [expected], "%s: standard error %r, expected %r" % (label, lines, expected))


def test_an_x_protocol_error_inside_a_box_leaves_the_player_running():
    with box_story_player(b"gone.bmp") as (player, _):
        window, box = raise_box(player)
        # The box's next drawing after its window is destroyed fails with BadDrawable.
        xvfb.destroy_window(player.server.display, box)
        xvfb.wait_until(lambda: "could not be shown" in player.stderr(), 10, what="the player to go on")
        time.sleep(0.5)
        check(player.running(), "the player ended (code %s); stderr: %s"
              % (player.process.returncode, player.stderr()))
        lines = close_and_read_stderr(player, window)
        check(len(lines) == 2 and lines[0] == "vestrel: Vestrel: ファイル dat\\gone.bmp は開けません."
              and lines[1].startswith("vestrel: the message box could not be shown: "),
              "standard error %r" % lines)


def free_display():
    """A display number no X server listens on."""
    for number in range(90, 400):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise xvfb.E2EError("no free display number")


def test_no_display_ends_the_player_with_code_1():
    base = {key: value for key, value in os.environ.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    base["SDL_AUDIODRIVER"] = "dummy"
    unused = free_display()
    cases = [
        # (what, environment beside the base, story, exit code, words of standard error)
        ("no DISPLAY and no WAYLAND_DISPLAY", {}, "page\n#end\n", 1,
         "vestrel: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set"),
        ("DISPLAY naming no server", {"DISPLAY": unused}, "page\n#end\n", 1,
         "vestrel: cannot open the display %s: " % unused),
        # A story whose first line is #end ends right after start-up: the named driver was taken.
        ("SDL_VIDEODRIVER naming a driver", {"SDL_VIDEODRIVER": "dummy"}, "#end\n", 0, ""),
    ]
    for what, extra, story, expected, words in cases:
        with xvfb.StoryFolder(ARGS.build_dir, story=story) as folder:
            try:
                result = subprocess.run([xvfb.player_binary(ARGS.build_dir)], cwd=folder.path,
                                        env=dict(base, **extra), capture_output=True, timeout=NO_DISPLAY_WITHIN)
            except subprocess.TimeoutExpired:
                raise xvfb.E2EError("%s: the player was still running after %.0f s" % (what, NO_DISPLAY_WITHIN))
            finally:
                kill_all_in(folder.path)
        stderr = result.stderr.decode(errors="replace")
        check(result.returncode == expected, "%s: exit code %s; stderr: %r" % (what, result.returncode, stderr))
        check(stderr.startswith(words) and stderr.count("\n") == (1 if words else 0),
              "%s: standard error %r" % (what, stderr))


def test_a_wayland_session_with_x11_plays_on_x11():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT,
                                                 story="#cg sea.bmp\npage\n#end\n") as folder:
        env = {"WAYLAND_DISPLAY": "vestrel-e2e-no-compositor", "XDG_SESSION_TYPE": "wayland"}
        with xvfb.Player(ARGS.build_dir, folder.path, server, env=env) as player:
            window = player.find_window()
            player.close_window(window)
            code = player.wait(10)
            check(code == 0, "exit code %s; stderr: %s" % (code, player.stderr()))


def test_a_nul_in_a_name_is_shown_with_what_follows():
    with box_story_player(b"sea\x00tail.bmp") as (player, _):
        window, box = raise_box(player)
        player.screenshot(box, keep_as="nul-in-a-name")
        player.key(box, "Return")
        player.wait_window_gone(box)
        lines = close_and_read_stderr(player, window)
        check(lines == ["vestrel: Vestrel: ファイル dat\\sea\u2400tail.bmp は開けません."], "standard error %r" % lines)


def controls_in(data):
    """The control bytes in output (line feeds aside): C0, DEL, and C1 as UTF-8 encodes it."""
    text = data.decode("utf-8", errors="replace")
    return sorted({"%02x" % ord(c) for c in text if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) < 0xA0})


def test_preview_writes_text_not_commands():
    title = b"\x1b]2;PWNED\x07\x1b[2J"
    story = b"ring\x07bell\n#cg " + title + b".bmp\n\n#cg a\x00b.bmp\nsecond\n#end\n"
    shown_title = "\u241b]2;PWNED\u2407\u241b[2J"
    with xvfb.StoryFolder(ARGS.build_dir, story=story) as folder:
        out = os.path.join(folder.path, "out")
        runs = {
            "check": ["check", folder.path],
            "pages": ["pages", "--out", out, folder.path],
            "frames": ["frames", "--seed", "1", "--count", "1", "--out", os.path.join(folder.path, "frames"),
                       folder.path],
        }
        outputs = {}
        for name, arguments in runs.items():
            result = subprocess.run([PREVIEW] + arguments, capture_output=True, timeout=120)
            outputs[name] = result.stdout + result.stderr
        for path in ("pages.jsonl", "index.html"):
            with open(os.path.join(out, path), "rb") as handle:
                outputs[path] = handle.read()
        for name, data in outputs.items():
            check(not controls_in(data), "%s writes control characters %s" % (name, controls_in(data)))
        checked = outputs["check"].decode()
        check(shown_title in checked and "a\u2400b.bmp" in checked, "check wrote %r" % checked)
        check(shown_title in outputs["frames"].decode(), "frames wrote %r" % outputs["frames"])
        check(shown_title in outputs["index.html"].decode() and "ring\u2407bell" in outputs["index.html"].decode(),
              "the contact sheet lacks the names")
        steps = [json.loads(line) for line in outputs["pages.jsonl"].decode().splitlines()]
        texts = [box["text"] for record in steps for box in record["boxes"]]
        check(texts == ["ファイル dat\\%s.bmp は開けません." % title.decode(), "ファイル dat\\a\x00b.bmp は開けません."],
              "the listing's boxes: %r" % texts)
        check(steps[0]["text"] == ["ring\x07bell"], "the listing's first page: %r" % steps[0]["text"])


def test_a_page_line_of_32_mib_gives_kilobytes_of_output():
    with xvfb.StoryFolder(ARGS.build_dir, story=b"A" * (32 * MIB) + b"\n#end\n") as folder:
        out = os.path.join(folder.path, "out")
        result = subprocess.run([PREVIEW, "pages", "--out", out, folder.path], capture_output=True, timeout=300)
        check(result.returncode == 0, "pages: exit %d, %s" % (result.returncode, result.stderr))
        sizes = {name: os.path.getsize(os.path.join(out, name)) for name in ("pages.jsonl", "index.html")}
        print("pages.jsonl %d bytes, index.html %d bytes" % (sizes["pages.jsonl"], sizes["index.html"]), flush=True)
        check(all(size < 16384 for size in sizes.values()), "output of %s" % sizes)
        with open(os.path.join(out, "pages.jsonl"), encoding="utf-8") as handle:
            first = json.loads(handle.readline())
        check(first["text_bytes"] == [32 * MIB] and 0 < len(first["text"][0]) < 200 and set(first["text"][0]) == {"A"},
              "first step: %d letters of a line of %s bytes" % (len(first["text"][0]), first["text_bytes"]))
        result = subprocess.run([PREVIEW, "check", folder.path], capture_output=True, timeout=300)
        expected = ("dat/story.txt:1: text line is more than 10000 pixels wide (%d bytes) and runs off the right edge "
                    "(550 pixels fit)\n" % (32 * MIB))
        check(result.returncode == 1 and result.stdout.decode() == expected, "check wrote %r" % result.stdout[:300])


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_a_signal_that_ends_the_player_ends_its_box,
        test_boxes_of_long_names_fit_the_screen,
        test_an_x_protocol_error_inside_a_box_leaves_the_player_running,
        test_no_display_ends_the_player_with_code_1,
        test_a_wayland_session_with_x11_plays_on_x11,
        test_a_nul_in_a_name_is_shown_with_what_follows,
        test_preview_writes_text_not_commands,
        test_a_page_line_of_32_mib_gives_kilobytes_of_output,
    ]))
