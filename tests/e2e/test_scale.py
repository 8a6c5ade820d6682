#!/usr/bin/env python3
"""End to end: the window at a scale and fullscreen. --scale 3, and the desktop's scale from an
Xft.dpi loaded into the X server with xrdb: the window's size, and a screenshot that is a picture of
600 x 400 magnified with nearest neighbour exactly (every square of scale x scale one colour) and
showing the page. Fullscreen under a window manager (openbox): the window covers the screen, the
picture centred on black at the largest whole scale, a click on the black turns the page, F11 and
Alt+Enter switch back and forth, keys of no meaning do nothing. Set VESTREL_E2E_SHOTS to keep screenshots.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bmp  # noqa: E402
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")

RED, GREEN = (200, 30, 30), (30, 160, 60)
PICTURES = {"red.bmp": bmp.rgb24(600, 400, lambda x, y: RED), "green.bmp": bmp.rgb24(600, 400, lambda x, y: GREEN)}
COLOUR_STORY = "#cg red.bmp\n#notext\n@\n#cg green.bmp\n#notext\n@\n#cg red.bmp\n#notext\n@\n#end\n"


def magnified(pixels, scale):
    """The picture a screenshot magnifies by scale, when every scale x scale square of it is one
    colour; None when one is not."""
    width, height = pixels.width // scale, pixels.height // scale
    if (width * scale, height * scale) != (pixels.width, pixels.height):
        return None
    stride = pixels.width * 3
    small = bytearray()
    for y in range(height):
        row = pixels.data[y * scale * stride:(y * scale + 1) * stride]
        for repeat in range(1, scale):
            if pixels.data[(y * scale + repeat) * stride:(y * scale + repeat + 1) * stride] != row:
                return None
        for x in range(width):
            square = row[x * scale * 3:(x + 1) * scale * 3]
            if square != square[:3] * scale:
                return None
            small += square[:3]
    return xvfb.Pixels(width, height, bytes(small))


def check_scaled_window(player, window, scale, name):
    """The client area is 600 x 400 at the scale, magnified exactly, and shows the sample's first page."""
    geometry = player.geometry(window)
    xvfb.check((geometry["width"], geometry["height"]) == (600 * scale, 400 * scale),
               "client area %dx%d at scale %d" % (geometry["width"], geometry["height"], scale))
    expected = xvfb.read_picture(os.path.join(SAMPLE_DAT, "sea.bmp"))

    def shown():
        small = magnified(player.screenshot(window, keep_as=name), scale)
        xvfb.check(small is not None, "a screenshot at scale %d is not a picture magnified by it" % scale)
        return xvfb.shows_picture(small, expected)
    xvfb.wait_until(shown, 20, interval=0.5, what="the first page at scale %d" % scale)


def test_scale_3():
    with xvfb.Xvfb(width=2048, height=1536) as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server, arguments=["--scale", "3"]) as player:
            window = player.find_window()
            check_scaled_window(player, window, 3, "scale-3")
            # Clicks land on the picture's pixels: the middle of the window turns the page.
            player.click(window, 900, 600)
            time.sleep(0.5)
            xvfb.check(player.running(), "the player ended")


def test_a_scale_too_large_for_the_screen_is_reduced():
    # 1024 x 768 holds 600 x 400 at 1 only: --scale 5 is reduced, with one line on standard error.
    with xvfb.Xvfb(width=1024, height=768) as server, xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server, arguments=["--scale", "5"]) as player:
            window = player.find_window()
            check_scaled_window(player, window, 1, "scale-5-on-1024x768")
            said = [line for line in player.stderr().splitlines() if "--scale 5" in line]
            xvfb.check(len(said) == 1 and "scale 1" in said[0], "standard error: %r" % player.stderr())


def test_desktop_scale_from_xft_dpi():
    # 192 dots per inch asks for 2; 288 asks for 3, which a 1280 x 1024 screen does not hold.
    for dpi, scale in ((192, 2), (288, 2), (96, 1)):
        with xvfb.Xvfb(width=1280, height=1024) as server:
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=b"Xft.dpi: %d\n" % dpi, env=server.env(), check=True, timeout=30)
            with xvfb.StoryFolder(ARGS.build_dir, dat_source=SAMPLE_DAT) as folder, \
                    xvfb.Player(ARGS.build_dir, folder.path, server, env={"GDK_SCALE": None}) as player:
                window = player.find_window()
                check_scaled_window(player, window, scale, "xft-dpi-%d" % dpi)


class WindowManager:
    """openbox on the X server, for what only a window manager does (fullscreen)."""

    def __init__(self, server):
        self.server = server
        self.process = None

    def __enter__(self):
        config = tempfile.mkdtemp(prefix="vestrel-openbox-")
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=self.server.env({"XDG_CONFIG_HOME": config}),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.server.run("xprop", "-root", check=False),
                        15, what="openbox to run")
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)
        return False


def client_window(player, server):
    """The player's window under a window manager (its frame holds it, so it is no top-level window)."""
    def search():
        if not player.running():
            raise xvfb.E2EError("the player ended: %s" % player.stderr())
        found = server.run("xdotool", "search", "--onlyvisible", "--name", "^Vestrel$", check=False).split()
        return int(found[0]) if found else None
    return xvfb.wait_until(search, 15, interval=0.2, what="the player's window")


def colour_at(player, window, x, y):
    return player.screenshot(window).rgb(x, y)


def close(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def test_fullscreen():
    with xvfb.Xvfb(width=1280, height=1024) as server, WindowManager(server), \
            xvfb.StoryFolder(ARGS.build_dir, story=COLOUR_STORY, files=PICTURES) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, server, arguments=["--fullscreen"]) as player:
            window = client_window(player, server)
            # 1280 x 1024 holds the picture at 2: 1200 x 800 from 40, 112.
            xvfb.wait_until(lambda: player.geometry(window) == {"x": 0, "y": 0, "width": 1280, "height": 1024}, 15,
                            what="the window to cover the screen (it is %s)" % player.geometry(window))
            # The picture reaches its corners (two picture pixels in from its rim, which the dissolve
            # reaches a few frames after the middle) and the middle.
            inside = ((44, 116), (1235, 907), (640, 512))
            xvfb.wait_until(lambda: all(close(pixels.rgb(x, y), RED) for pixels in [player.screenshot(window)]
                                        for x, y in inside), 15, interval=0.3, what="the red page reaching its corners")
            pixels = player.screenshot(window, keep_as="fullscreen")
            for x, y in ((20, 20), (1260, 1000), (38, 512), (1242, 512), (640, 110), (640, 913)):
                xvfb.check(pixels.rgb(x, y) == (0, 0, 0), "not black around the picture at %d, %d: %s"
                           % (x, y, pixels.rgb(x, y)))
            # A click on the black turns the page.
            player.click(window, 10, 10)
            xvfb.wait_until(lambda: close(colour_at(player, window, 640, 512), GREEN), 15, interval=0.3,
                            what="the green page after a click on the black")
            # Other keys do nothing; the filtered ones keep the animation going.
            player.key(window, "Escape", "b", "alt", "F10")
            time.sleep(0.5)
            xvfb.check(player.running() and player.geometry(window)["width"] == 1280, "a key changed the window")
            # F11: back to the window at scale 1; Alt+Enter: fullscreen again.
            player.key(window, "F11")
            xvfb.wait_until(lambda: (player.geometry(window)["width"], player.geometry(window)["height"]) == (600, 400),
                            15, what="the window back at 600 x 400")
            xvfb.wait_until(lambda: close(colour_at(player, window, 300, 200), GREEN), 15, interval=0.3,
                            what="the page in the window")
            player.key(window, "alt+Return")
            xvfb.wait_until(lambda: player.geometry(window)["width"] == 1280, 15, what="fullscreen again")
            player.close_window(window)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s; stderr: %s" % (code, player.stderr()))


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_scale_3,
        test_a_scale_too_large_for_the_screen_is_reduced,
        test_desktop_scale_from_xft_dpi,
        test_fullscreen,
    ]))
