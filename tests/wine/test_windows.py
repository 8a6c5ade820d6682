#!/usr/bin/env python3
"""End to end under Wine on Xvfb: the Windows build's vestrel.exe and vestrel-preview.exe.

The player runs as on a Japanese system (tests/wine/wine-run sets the locale) in a Wine prefix that
draws its own window frames, on one X server for the whole script: Wine's desktop process stays
with the display it first met, so the script takes the display of the run's Wine session
(VESTREL_WINE_DISPLAY, set by scripts/windows.sh) or starts its own. Checked: the window
(caption, 600 x 400 client area, centred), a page converging with its Japanese text in white boxes,
Alt and F10 harmless, every mouse button advancing, a missing picture's error box and Return going
on, a NUL in a name shown in a box and a name of 2000 kanji fitting one, vestrel-preview.exe writing
no control character, Alt+F4 and the last click ending with 0, a missing dat\\GuruGuruSMF.dll giving
its box and a non-zero exit, the standing processor use, Space and Left turning and going back, the
story so far, the box that offers to continue a story reopened (Return continues, N starts over),
and vestrel-preview.exe's frames byte-identical to those of this machine's own vestrel-preview.
Set VESTREL_E2E_SHOTS to a folder to keep the screenshots there.
"""

import argparse
import filecmp
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import archives  # noqa: E402
import bmp  # noqa: E402
import xvfb  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--build-dir", required=True)
parser.add_argument("--source-dir", required=True)
parser.add_argument("--wine-run", required=True, help="runs a Windows program under Wine (the build's wine-run)")
parser.add_argument("--linux-preview", required=True, help="vestrel-preview built for this machine")
parser.add_argument("--only", help="comma-separated names of the tests to run")
ARGS = parser.parse_args()

PLAYER = os.path.join(ARGS.build_dir, "app", "vestrel.exe")
PREVIEW = os.path.join(ARGS.build_dir, "tools", "vestrel-preview.exe")
LIBRARY = os.path.join(ARGS.build_dir, "midi", "GuruGuruSMF.dll")
SEND_DPI_CHANGE = os.path.join(ARGS.build_dir, "tests", "wine", "send_dpi_change.exe")
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")

RED, GREEN, BLUE = (200, 30, 30), (30, 160, 60), (40, 60, 200)
PICTURES = {"red.bmp": RED, "green.bmp": GREEN, "blue.bmp": BLUE}
SETTLE = 2.5            # seconds for the dissolve to carry the screen to a new page
IDLE_CPU_LIMIT = 0.25   # of one core; generous, machines are noisy
EXIT_MISSING_LIBRARY = 2

SERVER = None


def solid_pictures():
    return {name: bmp.rgb24(600, 400, lambda x, y, c=colour: c) for name, colour in PICTURES.items()}


class Story:
    """A story folder: dat/ with story.txt (text, encoded as code page 932), the solid pictures,
    files copied from a dat source, and dat/GuruGuruSMF.dll unless library=False."""

    def __init__(self, script, dat_source=None, library=True):
        self.folder = xvfb.StoryFolder(ARGS.build_dir, story=script, dat_source=dat_source,
                                       files=solid_pictures())
        self.library = library

    def __enter__(self):
        self.folder.create()
        if self.library:
            shutil.copy(LIBRARY, os.path.join(self.folder.dat, "GuruGuruSMF.dll"))
        return self.folder

    def __exit__(self, *exc):
        self.folder.remove()
        return False


def forget_places():
    """Removes the places the players kept (%LOCALAPPDATA%\\Vestrel of the build's Wine prefix), so that
    no story asks whether to continue where an earlier test left it."""
    prefix = os.environ.get("VESTREL_WINEPREFIX", os.path.join(ARGS.build_dir, "wine"))
    for folder in glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Local", "Vestrel")):
        shutil.rmtree(folder, ignore_errors=True)


def player(folder, keep_places=False):
    if not keep_places:
        forget_places()
    return xvfb.Player(ARGS.build_dir, folder.path, SERVER, binary=ARGS.wine_run, arguments=[PLAYER])


def client_origin(player_, window):
    """Where the 600 x 400 client area sits in the window Wine draws with its frame: side and bottom
    borders are equally wide, the caption is above."""
    geometry = player_.geometry(window)
    border = (geometry["width"] - 600) // 2
    return border, geometry["height"] - 400 - border


def client_pixel(pixels, origin, x, y):
    return pixels.rgb(origin[0] + x, origin[1] + y)


def close(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def main_window(player_):
    return player_.find_window("Vestrel", timeout=30)


def test_window_caption_size_and_centring():
    with Story("#cg red.bmp\n#notext\n@\n#end\n") as folder, player(folder) as p:
        window = main_window(p)
        xvfb.check(p.window_name(window) == "Vestrel", "caption %r" % p.window_name(window))
        geometry = p.geometry(window)
        screen = SERVER.run("xwininfo", "-root")
        width, height = (int(re.search(r"^\s*%s: (\d+)" % name, screen, re.MULTILINE).group(1)) for name in ("Width", "Height"))
        expected = ((width - geometry["width"]) // 2, (height - geometry["height"]) // 2)
        xvfb.check((geometry["x"], geometry["y"]) == expected,
                   "window at %d, %d, centred would be %d, %d" % (geometry["x"], geometry["y"], *expected))
        time.sleep(SETTLE)
        pixels = p.screenshot(window, keep_as="window")
        red = [(x, y) for y in range(pixels.height) for x in range(pixels.width) if close(pixels.rgb(x, y), RED)]
        left, top = min(x for x, _ in red), min(y for _, y in red)
        right, bottom = max(x for x, _ in red), max(y for _, y in red)
        # The page fills the client area but for the one-pixel rim the dissolve never writes.
        xvfb.check((right - left + 3, bottom - top + 3) == (600, 400),
                   "client area %d x %d" % (right - left + 3, bottom - top + 3))
        xvfb.check((left - 1, top - 1) == client_origin(p, window),
                   "client area at %d, %d in the window, expected %s" % (left - 1, top - 1, client_origin(p, window)))


def text_band(pixels, origin, line):
    """Near-white box pixels and dark glyph pixels in the cell of a text line (19 rows from
    300 + 20 * line, x from 50 to 560)."""
    white = glyphs = 0
    for y in range(300 + 20 * line + 2, 300 + 20 * line + 17):
        for x in range(50, 560):
            r, g, b = client_pixel(pixels, origin, x, y)
            white += min(r, g, b) >= 225
            glyphs += max(r, g, b) <= 60
    return white, glyphs


def test_page_converges_with_japanese_text_in_boxes():
    with Story(None, dat_source=SAMPLE_DAT) as folder, player(folder) as p:
        window = main_window(p)
        time.sleep(SETTLE + 1)
        pixels = p.screenshot(window, keep_as="sample-page-1")
        origin = client_origin(p, window)
        # The sample's first page: the sea picture and two lines of Japanese text.
        for line in (0, 1):
            white, glyphs = text_band(pixels, origin, line)
            xvfb.check(white > 1500 and glyphs > 300,
                       "line %d: %d box pixels and %d glyph pixels" % (line, white, glyphs))
        white, glyphs = text_band(pixels, origin, 2)
        xvfb.check(white < 300, "a box where the page has no third line (%d box pixels)" % white)


def test_alt_f10_harmless_and_every_button_advances():
    script = "".join("#cg %s\n#notext\n@\n" % name for name in ("red.bmp", "green.bmp", "blue.bmp", "red.bmp"))
    with Story(script + "#end\n") as folder, player(folder) as p:
        window = main_window(p)
        origin = client_origin(p, window)
        time.sleep(1.0)
        p.key(window, "alt", "F10", "alt", "F10")
        time.sleep(0.5)
        xvfb.check(p.running(), "the player ended after Alt and F10 (code %s)" % p.process.returncode)
        first = p.screenshot(window, keep_as="keys-1")
        time.sleep(0.5)
        second = p.screenshot(window, keep_as="keys-2")
        xvfb.check(first.differing_pixels(second) > 0, "the picture stopped changing after Alt and F10")
        for button, colour in ((1, GREEN), (3, BLUE), (2, RED)):  # left, right, middle
            p.click(window, origin[0] + 300, origin[1] + 200, button)
            time.sleep(SETTLE)
            centre = client_pixel(p.screenshot(window, keep_as="button-%d" % button), origin, 300, 200)
            xvfb.check(close(centre, colour), "after button %d the centre is %s, not %s" % (button, centre, colour))
        xvfb.check(p.running(), "the player ended (code %s)" % p.process.returncode)
        use = p.cpu_use(3.0)
        print("standing processor use: %.3f of a core" % use)
        xvfb.check(use < IDLE_CPU_LIMIT, "the standing page keeps a processor busy (%.3f of a core)" % use)


def box_window(p, main=None):
    """The one viewable window named "Vestrel" other than the main window: the message box."""
    def search():
        for window in SERVER.top_level_windows("Vestrel"):
            if window != main and "IsViewable" in SERVER.run("xwininfo", "-id", str(window), check=False):
                return window
        if not p.running():
            raise xvfb.E2EError("the player ended (code %s) without a box" % p.process.returncode)
        return None
    return xvfb.wait_until(search, 30, interval=0.2, what="a message box named Vestrel")


def test_missing_picture_shows_its_box_and_return_goes_on():
    with Story("#cg missing.bmp\nfirst\n@\n#cg green.bmp\n#notext\n@\n#end\n") as folder, player(folder) as p:
        box = box_window(p)
        pixels = p.screenshot(box, keep_as="error-box")
        ink = sum(1 for y in range(pixels.height) for x in range(pixels.width) if max(pixels.rgb(x, y)) <= 60)
        xvfb.check(ink > 200, "the box shows no text (%d dark pixels)" % ink)
        p.key(box, "Return")
        # The box and the main window have the same name: the box must be gone first.
        xvfb.wait_until(lambda: box not in SERVER.top_level_windows("Vestrel") or
                        "IsViewable" not in SERVER.run("xwininfo", "-id", str(box), check=False),
                        15, what="the box to close")
        window = main_window(p)
        origin = client_origin(p, window)
        time.sleep(1.0)
        xvfb.check(p.running(), "the player ended after the box (code %s)" % p.process.returncode)
        # The step that failed goes on: its text line on the white page that no picture replaced,
        # then the next page.
        p.click(window, origin[0] + 300, origin[1] + 200)
        time.sleep(SETTLE)
        pixels = p.screenshot(window, keep_as="after-error")
        centre = client_pixel(pixels, origin, 300, 200)
        _, glyphs = text_band(pixels, origin, 0)
        xvfb.check(close(centre, (255, 255, 255)) and glyphs > 30,
                   "after the box a click shows %s with %d glyph pixels, not the text on white" % (centre, glyphs))
        p.click(window, origin[0] + 300, origin[1] + 200)
        time.sleep(SETTLE)
        centre = client_pixel(p.screenshot(window, keep_as="after-error-2"), origin, 300, 200)
        xvfb.check(close(centre, GREEN), "the next click shows %s, not the green page" % (centre,))


def test_boxes_show_a_nul_in_a_name_and_fit_a_long_name():
    # The same message for a plain name, for a name with a NUL and 40 letters after it (all shown,
    # so the box is wider), and for a name of 2000 kanji (shortened in the middle, on the screen):
    # start-up and each click stop at the next of them.
    script = "#cg a.bmp\n#cg a\0" + "b" * 40 + ".bmp\n#cg " + "漢" * 2000 + ".bmp\nfirst\n#end\n"
    with Story(script) as folder, player(folder) as p:
        widths = []
        for number in range(3):
            window = None
            if number > 0:
                window = main_window(p)
                origin = client_origin(p, window)
                p.click(window, origin[0] + 300, origin[1] + 200)
            box = box_window(p, window)
            geometry = p.geometry(box)
            p.screenshot(box, keep_as="name-box-%d" % number)
            xvfb.check(geometry["x"] >= 0 and geometry["y"] >= 0 and geometry["x"] + geometry["width"] <= 1024 and
                       geometry["y"] + geometry["height"] <= 768, "box %d is off the screen: %s" % (number, geometry))
            widths.append(geometry["width"])
            p.key(box, "Return")
            xvfb.wait_until(lambda: "IsViewable" not in SERVER.run("xwininfo", "-id", str(box), check=False),
                            15, what="box %d to close" % number)
        print("box widths: %s" % widths)
        xvfb.check(widths[1] > widths[0] + 100, "the box of the name with a NUL is %d pixels wide, the plain one %d: "
                   "the name was cut at the NUL" % (widths[1], widths[0]))
        xvfb.check(p.running(), "the player ended (code %s)" % p.process.returncode)


def test_preview_writes_text_not_commands():
    script = "#cg \x1b]2;PWNED\x07\x1b[2J.bmp\nfirst\n@\n#cg a\0b.bmp\n#end\n"
    with Story(script) as folder:
        result = subprocess.run([ARGS.wine_run, PREVIEW, "check", windows_path(folder.path)], capture_output=True,
                                timeout=120)
    output = (result.stdout + result.stderr).decode("utf-8", errors="replace")
    controls = sorted({"%02x" % ord(c) for c in output if (ord(c) < 0x20 and c not in "\r\n") or 0x7F <= ord(c) < 0xA0})
    xvfb.check(result.returncode == 1 and not controls, "check: exit %d, control characters %s in %r"
               % (result.returncode, controls, output))
    xvfb.check("\u241b]2;PWNED\u2407\u241b[2J" in output and "a\u2400b.bmp" in output, "check wrote %r" % output)


def test_alt_f4_ends_with_code_0():
    with Story("#cg red.bmp\n#notext\n@\n#cg green.bmp\n#notext\n@\n#end\n") as folder, player(folder) as p:
        window = main_window(p)
        time.sleep(1.0)
        p.key(window, "alt+F4")
        code = p.wait(15)
        xvfb.check(code == 0, "exit code %s after Alt+F4" % code)


def test_space_left_the_story_so_far_and_the_box_that_offers_to_continue():
    script = "".join("#cg %s\n#notext\n@\n" % name for name in ("red.bmp", "green.bmp", "blue.bmp", "red.bmp"))
    with Story(script + "#end\n") as folder:
        with player(folder) as p:
            window = main_window(p)
            for key, colour in (("space", GREEN), ("Left", RED), ("space", GREEN), ("space", BLUE)):
                p.key(window, key)
                wait_for_colour(p, window, colour, "after %s" % key)
            # The story so far over the dimmed picture: the three pages' numbers in GDI's text.
            p.key(window, "Up")
            dimmed = tuple(round(c * 77 / 256) for c in BLUE)
            wait_for_colour(p, window, dimmed, "the story so far over the dimmed picture")
            origin = client_origin(p, window)
            pixels = p.screenshot(window, keep_as="story-so-far")
            ink = sum(1 for y in range(20, 100) for x in range(40, 200)
                      if min(client_pixel(pixels, origin, x, y)) > 100)
            xvfb.check(ink > 30, "the story so far shows no page numbers (%d light pixels)" % ink)
            p.key(window, "Escape")
            wait_for_colour(p, window, BLUE, "back from the story so far")
            p.close_window(window)
            xvfb.check(p.wait(15) == 0, "exit code %s" % p.process.returncode)
        # Opened again, it asks first: Yes continues at the third page, No starts at the first.
        for answer, colour in (("Return", BLUE), ("n", RED)):
            with player(folder, keep_places=True) as p:
                box = box_window(p)
                pixels = p.screenshot(box, keep_as="continue-box")
                ink = sum(1 for y in range(pixels.height) for x in range(pixels.width) if max(pixels.rgb(x, y)) <= 60)
                xvfb.check(ink > 200, "the box that offers to continue shows no text (%d dark pixels)" % ink)
                p.key(box, answer)
                xvfb.wait_until(lambda: "IsViewable" not in SERVER.run("xwininfo", "-id", str(box), check=False),
                                15, what="the box to close")
                window = main_window(p)
                wait_for_colour(p, window, colour, "after %s on the box" % answer)
                p.close_window(window)
                xvfb.check(p.wait(15) == 0, "exit code %s" % p.process.returncode)


def test_reading_aloud_never_holds_the_window():
    # Whatever SAPI does here (Wine's may have no voice, or one that never ends a page), V leaves the
    # window answering: pages turn, the story so far opens, V again turns it off, the window closes.
    script = "#cg red.bmp\n日本語の文です。\nFar away, a little bell was ringing.\n@\n#cg green.bmp\n二ページ目\n@\n" \
             "#cg blue.bmp\n三ページ目\n@\n#end\n"
    with Story(script) as folder, player(folder) as p:
        window = main_window(p)
        wait_for_colour(p, window, RED, "the first page")
        p.key(window, "v")
        for key, colour in (("space", GREEN), ("Left", RED), ("space", GREEN)):
            p.key(window, key)
            wait_for_colour(p, window, colour, "after %s with reading aloud on" % key)
        p.key(window, "v")
        p.key(window, "space")
        wait_for_colour(p, window, BLUE, "after V off")
        p.close_window(window)
        xvfb.check(p.wait(15) == 0, "exit code %s; stderr: %s" % (p.process.returncode, p.stderr()))
        said = [line for line in p.stderr().splitlines() if "aloud" in line]
        xvfb.check(len(said) <= 1, "standard error: %r" % p.stderr())


def test_last_click_ends_with_code_0():
    with Story("#cg red.bmp\n#notext\n@\n#end\n") as folder, player(folder) as p:
        window = main_window(p)
        origin = client_origin(p, window)
        time.sleep(1.0)
        p.click(window, origin[0] + 300, origin[1] + 200)
        code = p.wait(15)
        xvfb.check(code == 0, "exit code %s after the last click" % code)


def test_missing_midi_library_shows_its_box_and_fails():
    with Story("#cg red.bmp\nfirst\n", library=False) as folder, player(folder) as p:
        box = box_window(p)
        p.screenshot(box, keep_as="library-box")
        p.key(box, "Return")
        code = p.wait(15)
        xvfb.check(code == EXIT_MISSING_LIBRARY, "exit code %s without dat\\GuruGuruSMF.dll" % code)


def test_planted_winmm_is_not_loaded():
    # A story folder holding vestrel.exe, as the README says, and a winmm.dll that writes a marker
    # as it loads; Wine told to prefer a DLL beside the program to its own, as Windows does.
    marker_library = os.path.join(ARGS.build_dir, "tests", "marker", "marker_library.dll")
    control = os.path.join(ARGS.build_dir, "tests", "marker", "imports_winmm.exe")
    env = {"VESTREL_WINE_OVERRIDES": "winmm=n,b", "VESTREL_MARKER": "marker-was-loaded"}
    with Story("#cg red.bmp\nfirst\n@\n#end\n") as folder:
        shutil.copy(marker_library, os.path.join(folder.path, "winmm.dll"))
        marker = os.path.join(folder.path, "marker-was-loaded")
        # A program that imports winmm takes the planted one.
        program = shutil.copy(control, folder.path)
        subprocess.run([ARGS.wine_run, program], cwd=folder.path, env=SERVER.env(env), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        xvfb.check(os.path.exists(marker), "the planted winmm.dll did not load in the control program")
        os.remove(marker)
        # The player does not, and plays.
        program = shutil.copy(PLAYER, folder.path)
        with xvfb.Player(ARGS.build_dir, folder.path, SERVER, binary=ARGS.wine_run, arguments=[program],
                         env=env) as p:
            window = main_window(p)
            p.close_window(window)
            code = p.wait(15)
        xvfb.check(not os.path.exists(marker), "the player loaded the winmm.dll planted beside it")
        xvfb.check(code == 0, "exit code %s" % code)


def test_player_is_large_address_aware():
    # The PE file header's characteristics, after the "PE\0\0" signature at the offset found at 0x3C.
    with open(PLAYER, "rb") as handle:
        image = handle.read(4096)
    header = int.from_bytes(image[0x3C:0x40], "little")
    xvfb.check(image[header:header + 4] == b"PE\0\0", "vestrel.exe has no PE header")
    characteristics = int.from_bytes(image[header + 22:header + 24], "little")
    xvfb.check(characteristics & 0x0020, "vestrel.exe is not large-address-aware (characteristics %#x)" % characteristics)


def windows_path(path):
    """The Windows name of a path of this machine, under Wine's Z: drive."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_for_colour(p, window, colour, what):
    origin = client_origin(p, window)

    def shown():
        return close(client_pixel(p.screenshot(window, keep_as=what), origin, 300, 200), colour)
    xvfb.wait_until(shown, 20, interval=0.5, what=what)


def test_folder_and_zip_arguments_from_another_folder():
    # A story with Japanese names, given to vestrel.exe from elsewhere: its folder, and archives of
    # it (a folder around dat), read without unpacking them and playing with the library beside the
    # player.
    script = "#cg 赤.bmp\n#notext\n@\n#cg 緑.bmp\n#notext\n@\n#end\n"
    files = {"物語/dat/story.txt": script.encode("cp932"), "物語/dat/赤.bmp": solid_pictures()["red.bmp"],
             "物語/dat/緑.bmp": solid_pictures()["green.bmp"]}
    with tempfile.TemporaryDirectory(prefix="vestrel-wine-") as root:
        program_folder = os.path.join(root, "bin")
        os.makedirs(program_folder)
        program = shutil.copy(PLAYER, program_folder)
        shutil.copy(LIBRARY, program_folder)
        for name, data in files.items():
            path = os.path.join(root, "folder", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as handle:
                handle.write(data)
        shutil.copy(LIBRARY, os.path.join(root, "folder", "物語", "dat", "GuruGuruSMF.dll"))
        # The archives as Japanese Windows, Info-ZIP on Linux (UTF-8, unmarked) and LHA (level 1 and
        # 2 headers, code page 932) pack the story, and a zip64: names decided as on Linux and in the
        # browser, each read where it lies.
        packed = {"story.zip": archives.zip_bytes(files, names="cp932"),
                  "infozip.zip": archives.zip_bytes(files, names="utf-8-unmarked"),
                  "zip64.zip": archives.zip_bytes(files, zip64=True),
                  "level1.lzh": archives.lzh_bytes(files, level=1),
                  "story.lzh": archives.lzh_bytes(files, level=2)}
        for name, data in packed.items():
            with open(os.path.join(root, name), "wb") as handle:
                handle.write(data)
        for story in [os.path.join(root, "folder", "物語")] + [os.path.join(root, name) for name in packed]:
            with xvfb.Player(ARGS.build_dir, root, SERVER, binary=ARGS.wine_run,
                             arguments=[program, windows_path(story)]) as p:
                window = main_window(p)
                name = os.path.basename(story)
                wait_for_colour(p, window, RED, "%s page 1" % name)
                origin = client_origin(p, window)
                p.click(window, origin[0] + 300, origin[1] + 200)
                wait_for_colour(p, window, GREEN, "%s page 2" % name)
                p.click(window, origin[0] + 300, origin[1] + 200)
                code = p.wait(15)
                xvfb.check(code == 0, "%s: exit code %s; stderr: %s" % (name, code, p.stderr()))


def test_manifest_declares_per_monitor_dpi_awareness():
    # The manifest resource, as the loader reads it: per-monitor awareness (V2 where the system has it).
    with open(PLAYER, "rb") as handle:
        image = handle.read()
    start = image.find(b"<assembly")
    end = image.find(b"</assembly>", start)
    xvfb.check(start >= 0 and end > start, "vestrel.exe holds no manifest")
    manifest = image[start:end].decode("utf-8")
    for declaration in ("<dpiAware", ">true/pm</dpiAware>", ">PerMonitorV2, PerMonitor</dpiAwareness>"):
        xvfb.check(declaration in manifest, "the manifest lacks %s:\n%s" % (declaration, manifest))


def magnified(pixels, left, top, scale):
    """True when the client area at left, top is 600 x 400 picture pixels each shown as a square of
    scale x scale screen pixels of one colour."""
    for y in range(0, 400, 7):
        for x in range(0, 600, 7):
            colour = pixels.rgb(left + x * scale, top + y * scale)
            for dy in range(scale):
                for dx in range(scale):
                    if pixels.rgb(left + x * scale + dx, top + y * scale + dy) != colour:
                        return False
    return True


def test_scale_2():
    with Story(None, dat_source=SAMPLE_DAT) as folder:
        with xvfb.Player(ARGS.build_dir, folder.path, SERVER, binary=ARGS.wine_run,
                         arguments=[PLAYER, "--scale", "2"]) as p:
            window = main_window(p)
            geometry = p.geometry(window)
            border = (geometry["width"] - 1200) // 2
            top = geometry["height"] - 800 - border
            xvfb.check(border >= 0 and top >= 0, "the window is %dx%d, too small for 1200 x 800"
                       % (geometry["width"], geometry["height"]))
            time.sleep(SETTLE + 1)
            pixels = p.screenshot(window, keep_as="scale-2")
            xvfb.check(magnified(pixels, border, top, 2), "the picture is not magnified by 2 with nearest neighbour")
            # The page's text at twice its size: the first line's box spans rows 600 to 637.
            white = sum(1 for x in range(100, 1100, 2) if min(pixels.rgb(border + x, top + 610)) >= 225)
            xvfb.check(white > 100, "no text box at twice its size (%d white pixels)" % white)
            # A click in the magnified picture turns the page.
            p.click(window, border + 600, top + 400)
            time.sleep(0.5)
            xvfb.check(p.running(), "the player ended")


def test_a_monitor_of_another_scale_is_fitted_to_the_work_area():
    # The monitor's scale becomes 3 (288 dots per inch): 1800 x 1200 does not fit the 1600 x 1200
    # screen, so the window takes the largest scale that does, 2, as it would have at start-up; back at
    # 96 it is 600 x 400 again.
    with Story(None, dat_source=SAMPLE_DAT) as folder, player(folder) as p:
        window = main_window(p)
        frame = p.geometry(window)
        frame_width, frame_height = frame["width"] - 600, frame["height"] - 400
        for dpi, scale in ((288, 2), (96, 1)):
            subprocess.run([ARGS.wine_run, SEND_DPI_CHANGE, str(dpi)], check=True, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            size = (600 * scale + frame_width, 400 * scale + frame_height)
            xvfb.wait_until(lambda: (p.geometry(window)["width"], p.geometry(window)["height"]) == size, 15,
                            what="the window at %d x %d for %d dots per inch" % (*size, dpi))
        border = frame_width // 2
        top = frame_height - border
        subprocess.run([ARGS.wine_run, SEND_DPI_CHANGE, "288"], check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.wait_until(lambda: p.geometry(window)["width"] == 1200 + frame_width, 15, what="scale 2 again")
        time.sleep(SETTLE)
        pixels = p.screenshot(window, keep_as="dpi-288")
        xvfb.check(magnified(pixels, border, top, 2), "the picture is not magnified by 2 after the monitor's change")
        xvfb.check(p.running(), "the player ended")


def test_preview_frames_match_this_machines_tool():
    script = "#cg sea.bmp\n#notext\n@\n#cg night.bmp\n#notext\n@\n#cg lantern.bmp\n#notext\n@\n#end\n"
    with Story(script, dat_source=SAMPLE_DAT) as folder:
        for seed, count in ((20240611, 3), (4294967295, 12)):
            out = tempfile.mkdtemp(prefix="vestrel-frames-")
            try:
                linux, windows = os.path.join(out, "linux"), os.path.join(out, "windows")
                arguments = ["frames", "--seed", str(seed), "--count", str(count), "--each", "--out"]
                subprocess.run([ARGS.linux_preview] + arguments + [linux, folder.path], check=True,
                               stdout=subprocess.DEVNULL, timeout=120)
                subprocess.run([ARGS.wine_run, PREVIEW] + arguments + [windows_path(windows), windows_path(folder.path)],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
                names = sorted(os.listdir(linux))
                xvfb.check(len([n for n in names if n.endswith(".bmp")]) == count, "Linux frames: %s" % names)
                xvfb.check(sorted(os.listdir(windows)) == names, "Windows frames: %s" % sorted(os.listdir(windows)))
                _, mismatch, errors = filecmp.cmpfiles(linux, windows, names, shallow=False)
                xvfb.check(not mismatch and not errors, "seed %d: frames differ: %s" % (seed, mismatch + errors))
            finally:
                shutil.rmtree(out, ignore_errors=True)


class SessionDisplay(xvfb.Xvfb):
    """The X server that the Wine session of this test run was started on (VESTREL_WINE_DISPLAY),
    used as it is: Wine's desktop stays with the display its session first met."""

    def __init__(self, display):
        super().__init__()
        self.given = display

    def start(self):
        self.display = self.given
        return self

    def stop(self):
        pass


def main():
    global SERVER
    xvfb.run_only(ARGS.only)
    given = os.environ.get("VESTREL_WINE_DISPLAY")
    with (SessionDisplay(given) if given else xvfb.Xvfb(1600, 1200)) as server:
        SERVER = server
        return xvfb.run_tests([
            test_window_caption_size_and_centring,
            test_page_converges_with_japanese_text_in_boxes,
            test_alt_f10_harmless_and_every_button_advances,
            test_missing_picture_shows_its_box_and_return_goes_on,
            test_boxes_show_a_nul_in_a_name_and_fit_a_long_name,
            test_preview_writes_text_not_commands,
            test_alt_f4_ends_with_code_0,
            test_last_click_ends_with_code_0,
            test_reading_aloud_never_holds_the_window,
            test_space_left_the_story_so_far_and_the_box_that_offers_to_continue,
            test_missing_midi_library_shows_its_box_and_fails,
            test_planted_winmm_is_not_loaded,
            test_player_is_large_address_aware,
            test_folder_and_zip_arguments_from_another_folder,
            test_manifest_declares_per_monitor_dpi_awareness,
            test_scale_2,
            test_a_monitor_of_another_scale_is_fitted_to_the_work_area,
            test_preview_frames_match_this_machines_tool,
        ])


if __name__ == "__main__":
    sys.exit(main())
