"""Shared helpers for the end-to-end tests: a private X server, a story folder, the real player.

A test script builds on three pieces:

    args = xvfb.parse_args()
    with xvfb.Xvfb() as server, xvfb.StoryFolder(args.build_dir, story=TEXT) as folder:
        with xvfb.Player(args.build_dir, folder.path, server) as player:
            window = player.find_window()
            player.click(window, 10, 10)
            pixels = player.screenshot(window)
            print(pixels.rgb(300, 200))

and xvfb.run_tests(...) runs a list of test functions, prints one line per test and the closing
line "N passed, N failed", and returns the exit code. Only the Python standard library and the
command-line tools Xvfb, xdotool, xwininfo and ImageMagick's import/convert are used.
"""

import argparse
import atexit
import ctypes
import ctypes.util
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768
WINDOW_NAME = "Vestrel"
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
# The players of a test run keep their places under here, never in the user's own state folder: each
# player in a folder of its own, so that no player finds the place another kept (and asks whether to
# continue there), unless a test gives it XDG_STATE_HOME.
STATE_HOME = tempfile.mkdtemp(prefix="vestrel-e2e-state-")
atexit.register(shutil.rmtree, STATE_HOME, True)
# Where players write their standard output and error: never the story folder, which may be the
# repository's own sample.
OUTPUT_HOME = tempfile.mkdtemp(prefix="vestrel-e2e-output-")
atexit.register(shutil.rmtree, OUTPUT_HOME, True)


class E2EError(AssertionError):
    """A step of an end-to-end test that did not happen as expected."""


# The tests a script runs: all of them, or those --only names.
_ONLY = None


def parse_args(argv=None):
    """Parses the arguments every e2e script gets: --build-dir B --source-dir S (absolute paths), and
    --only NAME[,NAME...] to run only the tests of those names."""
    global _ONLY
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--only", help="comma-separated names of the tests to run")
    args = parser.parse_args(argv)
    args.build_dir = os.path.abspath(args.build_dir)
    args.source_dir = os.path.abspath(args.source_dir)
    run_only(args.only)
    return args


def run_only(names):
    """Makes run_tests run only the tests named in names (comma-separated); None: all of them."""
    global _ONLY
    _ONLY = set(names.split(",")) if names else None


def player_binary(build_dir):
    """Returns the path of the player the tests run: the built one, build/app/vestrel, unless
    VESTREL_E2E_PLAYER names another (an installed or unpacked player)."""
    return os.environ.get("VESTREL_E2E_PLAYER") or os.path.join(build_dir, "app", "vestrel")


def marker_library(folder, name):
    """Builds tests/marker/MarkerLibrary.cpp with the system's C++ compiler into folder/name: a
    shared object that creates the file named by VESTREL_MARKER as it loads. Returns its path."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "marker", "MarkerLibrary.cpp")
    target = os.path.join(folder, name)
    result = subprocess.run(["c++", "-shared", "-fPIC", "-o", target, source], capture_output=True, timeout=120)
    if result.returncode != 0:
        raise E2EError("the marker library did not build: %s" % result.stderr.decode(errors="replace"))
    return target


def lone_player(build_dir, folder):
    """Copies the built player alone into folder/bin, with no MIDI library where it looks for one
    (beside itself); returns the copy's path."""
    target = os.path.join(folder, "bin")
    os.makedirs(target, exist_ok=True)
    return shutil.copy(player_binary(build_dir), target)


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate() until it returns a true value, which is returned; raises E2EError on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise E2EError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Xvfb:
    """A private X server (Xvfb, 1024x768x24 by default) on a display that Xvfb picks as free.

    Use it as a context manager; .display is ":N" and .env() an environment with DISPLAY set.
    Set VESTREL_E2E_DISPLAY=N to ask for a fixed display number instead.
    """

    def __init__(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, depth=24):
        self.size = "%dx%dx%d" % (width, height, depth)
        self.display = None
        self.process = None

    def start(self):
        """Starts the server and waits until it accepts clients."""
        fixed = os.environ.get("VESTREL_E2E_DISPLAY")
        command = ["Xvfb"]
        if fixed:
            command.append(":" + fixed)
        read_end, write_end = os.pipe()
        # -displayfd makes the server pick a free display and write its number once it is ready.
        command += ["-displayfd", str(write_end), "-screen", "0", self.size, "-nolisten", "tcp", "-noreset"]
        self.process = subprocess.Popen(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        try:
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise E2EError("Xvfb did not start (%s)" % " ".join(command))
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise E2EError("Xvfb exited before naming its display")
                number += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        return self

    def env(self, extra=None):
        """Returns a copy of the environment with DISPLAY set to this server, changed by extra
        (a value None removes that variable)."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        # The player picks its video driver itself, as for a person (X11 here); no sound device is needed.
        env.pop("SDL_VIDEODRIVER", None)
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        for key, value in (extra or {}).items():
            if value is None:
                env.pop(key, None)  # None removes a variable, e.g. LANG for the C locale
            else:
                env[key] = value
        return env

    def run(self, *command, timeout=20, check=True):
        """Runs an X client (xdotool, xwininfo, import) on this display; returns its stdout as text."""
        result = subprocess.run(list(command), env=self.env(), capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise E2EError("%s failed (%d): %s" % (" ".join(command), result.returncode,
                                                  result.stderr.decode(errors="replace").strip()))
        return result.stdout.decode(errors="replace")

    def top_level_windows(self, name):
        """Returns the ids of the top-level windows (children of the root) named exactly name."""
        listing = self.run("xwininfo", "-root", "-children", check=False)
        pattern = re.compile(r'^\s*(0x[0-9a-fA-F]+) "%s":' % re.escape(name))
        return [int(match.group(1), 16) for match in map(pattern.match, listing.splitlines()) if match]

    def stop(self):
        """Stops the server; safe to call twice."""
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False


class StoryFolder:
    """A temporary story folder: dat/ with a story.

    story: text of dat/story.txt (str is encoded as code page 932, bytes are written as they are);
    dat_source: a folder whose files are copied into dat/ first (e.g. the bundled sample/dat);
    files: {name: bytes} written into dat/ last. .path is the folder, .dat its dat/ folder.
    """

    def __init__(self, build_dir, story=None, dat_source=None, files=None):
        self.build_dir = build_dir
        self.story = story
        self.dat_source = dat_source
        self.files = files or {}
        self.path = None
        self.dat = None

    def create(self):
        """Creates the folder and fills dat/."""
        self.path = tempfile.mkdtemp(prefix="vestrel-e2e-")
        self.dat = os.path.join(self.path, "dat")
        if self.dat_source:
            shutil.copytree(self.dat_source, self.dat)
        else:
            os.makedirs(self.dat)
        if self.story is not None:
            data = self.story.encode("cp932") if isinstance(self.story, str) else self.story
            with open(os.path.join(self.dat, "story.txt"), "wb") as handle:
                handle.write(data)
        for name, data in self.files.items():
            with open(os.path.join(self.dat, name), "wb") as handle:
                handle.write(data)
        return self

    def remove(self):
        """Deletes the folder and everything in it."""
        if self.path:
            shutil.rmtree(self.path, ignore_errors=True)
            self.path = None

    def __enter__(self):
        return self.create()

    def __exit__(self, *exc):
        self.remove()
        return False


class Pixels:
    """A screenshot as raw RGB bytes: .width, .height, .data; rgb(x, y) gives one pixel."""

    def __init__(self, width, height, data, png_path=None):
        self.width = width
        self.height = height
        self.data = data
        self.png_path = png_path

    def rgb(self, x, y):
        """Returns the (r, g, b) tuple of the pixel at x, y (top-left is 0, 0)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise E2EError("pixel %d,%d outside the %dx%d screenshot" % (x, y, self.width, self.height))
        offset = (y * self.width + x) * 3
        return tuple(self.data[offset:offset + 3])

    def differing_pixels(self, other):
        """Counts the pixels that differ from another screenshot of the same size."""
        if (self.width, self.height) != (other.width, other.height):
            raise E2EError("screenshots of different sizes")
        count = 0
        for offset in range(0, len(self.data), 3):
            if self.data[offset:offset + 3] != other.data[offset:offset + 3]:
                count += 1
        return count


class Player:
    """The real player (build/app/vestrel) running in a story folder on an Xvfb display.

    Started by the context manager (or start()); stderr and stdout are collected in files under
    OUTPUT_HOME and read with .stderr()/.stdout(). Leaving the context kills a player still running.
    """

    def __init__(self, build_dir, folder, server, binary=None, env=None, arguments=None):
        self.binary = binary or player_binary(build_dir)
        self.arguments = list(arguments or [])  # after the binary: e.g. the program a runner runs
        self.folder = folder
        self.server = server
        self.extra_env = env
        self.process = None
        self._out = None
        self._err = None

    def start(self):
        """Starts the player with the story folder as its current directory."""
        if not os.path.exists(self.binary):
            raise E2EError("the player %s was not built" % self.binary)
        output = tempfile.mkdtemp(dir=OUTPUT_HOME)
        self._out = open(os.path.join(output, "player.stdout"), "wb")
        self._err = open(os.path.join(output, "player.stderr"), "wb")
        env = self.server.env(self.extra_env)
        if "XDG_STATE_HOME" not in (self.extra_env or {}):
            env["XDG_STATE_HOME"] = tempfile.mkdtemp(dir=STATE_HOME)
        # A sanitizer build reports leaks of system libraries at exit; those are not the player's.
        env.setdefault("LSAN_OPTIONS", "suppressions=" + LSAN_SUPPRESSIONS)
        self.process = subprocess.Popen([self.binary] + self.arguments, cwd=self.folder, env=env,
                                        stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err)
        return self

    @property
    def pid(self):
        """The player's process id."""
        return self.process.pid

    def running(self):
        """True while the player process has not ended."""
        return self.process is not None and self.process.poll() is None

    def _read(self, handle):
        handle.flush()
        with open(handle.name, "rb") as reader:
            return reader.read().decode("utf-8", errors="replace")

    def stderr(self):
        """What the player wrote to standard error so far (UTF-8 text)."""
        return self._read(self._err)

    def stdout(self):
        """What the player wrote to standard output so far (UTF-8 text)."""
        return self._read(self._out)

    def find_window(self, name=WINDOW_NAME, timeout=15, besides=()):
        """Waits for a viewable top-level window whose name is exactly name, other than the windows
        in besides; returns its X window id.

        Top-level windows are listed with xwininfo, which reads the UTF-8 name (_NET_WM_NAME) as
        well as WM_NAME: SDL's message boxes set only the former, which xdotool of this vintage misses.
        """
        def search():
            if not self.running():
                raise E2EError("the player ended (code %s) before its window appeared; stderr: %s"
                               % (self.process.returncode, self.stderr().strip()))
            for window in self.server.top_level_windows(name):
                if window not in besides and self.viewable(window):
                    return window
            return None
        return wait_until(search, timeout, interval=0.1, what="a window named %r" % name)

    def viewable(self, window):
        """True while the window exists and is mapped on the screen."""
        return "IsViewable" in self.server.run("xwininfo", "-id", str(window), check=False)

    def wait_window_gone(self, window, timeout=10):
        """Waits until the window is no longer on the screen (closed or unmapped)."""
        wait_until(lambda: not self.viewable(window), timeout, what="window %#x to go" % window)

    def window_name(self, window):
        """Returns the window's current name (caption), as xwininfo reads it."""
        info = self.server.run("xwininfo", "-id", str(window))
        match = re.search(r'^xwininfo: Window id: 0x[0-9a-fA-F]+ "(.*)"$', info, re.MULTILINE)
        return match.group(1) if match else ""

    def geometry(self, window):
        """Returns the window's client area as a dict: x, y (absolute, on the screen), width, height."""
        info = self.server.run("xwininfo", "-id", str(window))
        fields = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("width", "Width"), ("height", "Height")):
            match = re.search(r"^\s*%s:\s*(-?\d+)" % re.escape(label), info, re.MULTILINE)
            if not match:
                raise E2EError("xwininfo gave no %s:\n%s" % (label, info))
            fields[key] = int(match.group(1))
        return fields

    def click(self, window, x, y, button=1):
        """Clicks a mouse button (1 left, 2 middle, 3 right) at client coordinates x, y of the window."""
        self.server.run("xdotool", "mousemove", "--window", str(window), str(x), str(y),
                        "click", str(button))

    def key(self, window, *keys):
        """Presses keys (xdotool names, e.g. "alt", "F10", "alt+F4") with the window focused."""
        # Without a window manager the focus follows the pointer: put it on the window first.
        self.server.run("xdotool", "mousemove", "--window", str(window), "5", "5")
        self.server.run("xdotool", "windowfocus", "--sync", str(window), check=False)
        for key in keys:
            self.server.run("xdotool", "key", "--clearmodifiers", key)

    def close_window(self, window):
        """Sends the window a close request (WM_DELETE_WINDOW), as a window manager's close button does."""
        send_delete_window(self.server.display, window)

    def screenshot(self, window, png_path=None, keep_as=None):
        """Takes a screenshot of the window's client area; returns Pixels. The PNG is kept at png_path,
        or as keep_as + ".png" in the folder VESTREL_E2E_SHOTS names when that is set."""
        shots = os.environ.get("VESTREL_E2E_SHOTS")
        if keep_as is not None and shots:
            os.makedirs(shots, exist_ok=True)
            png_path = os.path.join(shots, keep_as + ".png")
        keep = png_path is not None
        if not keep:
            png_path = os.path.join(self.folder, "shot-%d.png" % time.monotonic_ns())
        self.server.run("import", "-window", str(window), png_path, timeout=30)
        pixels = read_picture(png_path)
        if not keep:
            os.remove(png_path)
        else:
            pixels.png_path = png_path
        return pixels

    def cpu_seconds(self):
        """Processor time (user + system) the player has used so far, in seconds, from /proc/<pid>/stat."""
        with open("/proc/%d/stat" % self.pid) as handle:
            stat = handle.read()
        # Fields after the command name, which is in parentheses and may hold spaces.
        fields = stat[stat.rindex(")") + 2:].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime
        return ticks / os.sysconf("SC_CLK_TCK")

    def cpu_use(self, seconds=3.0):
        """Measures the player's processor use over the given wall-clock time, as a fraction of one core."""
        start_cpu, start_wall = self.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        if not self.running():
            raise E2EError("the player ended while its processor use was measured")
        return (self.cpu_seconds() - start_cpu) / (time.monotonic() - start_wall)

    def wait_with_usage(self, timeout=10):
        """Waits for the player to end; returns its exit code (negative: the signal that ended it) and
        the processor time (user + system, seconds) of its whole run, or raises E2EError on timeout."""
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.process.returncode = os.waitstatus_to_exitcode(status)
                return self.process.returncode, usage.ru_utime + usage.ru_stime
            if time.monotonic() >= deadline:
                raise E2EError("the player did not end within %.1f s" % timeout)
            time.sleep(0.02)

    def wait(self, timeout=10):
        """Waits for the player to end; returns its exit code, or raises E2EError on timeout."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EError("the player did not end within %.1f s" % timeout) from None

    def stop(self):
        """Kills the player if it still runs and closes its output files."""
        if self.running():
            self.process.kill()
            self.process.wait()
        for handle in (self._out, self._err):
            if handle is not None and not handle.closed:
                handle.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False


def read_picture(path):
    """Reads a picture file (PNG, BMP, whatever ImageMagick reads) into Pixels."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, check=True,
                          timeout=30).stdout.decode().split()
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True, timeout=30).stdout
    width, height = int(size[0]), int(size[1])
    if len(raw) != width * height * 3:
        raise E2EError("%s has %d bytes of pixels for %dx%d" % (path, len(raw), width, height))
    return Pixels(width, height, raw)


def shows_picture(shot, picture, bottom=290, tolerance=48, share=0.9):
    """True when the screenshot shows the picture above the text area: at least the given share of
    every fourth pixel there lies within tolerance of the picture's (the dissolve keeps shimmering)."""
    total = close = 0
    for y in range(1, min(bottom, picture.height) - 1, 4):
        for x in range(1, min(shot.width, picture.width) - 1, 4):
            total += 1
            if max(abs(a - b) for a, b in zip(shot.rgb(x, y), picture.rgb(x, y))) <= tolerance:
                close += 1
    return total > 0 and close >= share * total


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_delete_window(display, window):
    """Sends a WM_DELETE_WINDOW client message to a window through libX11 (what a close button does).

    xdotool of this vintage has no command for it, and windowkill would cut the client off instead of
    asking it to close.
    """
    path = ctypes.util.find_library("X11") or "libX11.so.6"
    x11 = ctypes.CDLL(path)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise E2EError("cannot open display %s" % display)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event)):
            raise E2EError("XSendEvent failed")
        x11.XFlush(connection)
    finally:
        x11.XCloseDisplay(connection)


def destroy_window(display, window):
    """Destroys another client's window through libX11, as nothing but a hostile client would: the
    client's next request on it fails with an X protocol error (BadWindow or BadDrawable)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise E2EError("cannot open display %s" % display)
    try:
        x11.XDestroyWindow(connection, window)
        x11.XSync(connection, 0)
    finally:
        x11.XCloseDisplay(connection)


# A message box's text pixels differ from the box's ground by more than this in brightness (0-255). The button's
# frame and face differ by less, so they are found apart from the text.
TEXT_CONTRAST = 120
BUTTON_CONTRAST = 30

def brightness(rgb):
    r, g, b = rgb
    return (r * 299 + g * 587 + b * 114) // 1000


def text_ink(pixels):
    """Counts the pixels of a box's text: those far brighter or darker than its ground (its most
    common colour), outside the button, which is the area of the mid-contrast pixels of its frame."""
    counts = {}
    for y in range(pixels.height):
        for x in range(pixels.width):
            rgb = pixels.rgb(x, y)
            counts[rgb] = counts.get(rgb, 0) + 1
    ground = brightness(max(counts, key=counts.get))
    button = [(x, y) for y in range(pixels.height) for x in range(pixels.width)
              if BUTTON_CONTRAST < abs(brightness(pixels.rgb(x, y)) - ground) < TEXT_CONTRAST]
    check(button, "the box shows no button")
    left, right = min(x for x, _ in button), max(x for x, _ in button)
    top, bottom = min(y for _, y in button), max(y for _, y in button)
    return sum(1 for y in range(pixels.height) for x in range(pixels.width)
               if not (left <= x <= right and top <= y <= bottom)
               and abs(brightness(pixels.rgb(x, y)) - ground) >= TEXT_CONTRAST)


def run_tests(tests):
    """Runs test functions in order, each catching its own failure; prints a line per test and the
    closing "N passed, N failed" line; returns the exit code (0 when all passed). With --only, runs
    just the tests it names, each of which must be among them."""
    if _ONLY is not None:
        unknown = _ONLY - {test.__name__ for test in tests}
        if unknown:
            raise E2EError("no tests named %s" % ", ".join(sorted(unknown)))
        tests = [test for test in tests if test.__name__ in _ONLY]
    passed = failed = 0
    for test in tests:
        started = time.monotonic()
        try:
            test()
        except Exception:  # noqa: BLE001 - every failure is reported and counted
            failed += 1
            print("FAIL %s (%.1f s)" % (test.__name__, time.monotonic() - started), flush=True)
            traceback.print_exc()
            sys.stdout.flush()
        else:
            passed += 1
            print("ok   %s (%.1f s)" % (test.__name__, time.monotonic() - started), flush=True)
    print("%d passed, %d failed" % (passed, failed), flush=True)
    return 0 if failed == 0 else 1


def check(condition, message):
    """Raises E2EError with the message unless the condition holds."""
    if not condition:
        raise E2EError(message)


# Ctrl+C in a test run must not leave an X server behind: turn SIGTERM into an exception.
def _terminate(signum, frame):  # noqa: ARG001
    raise KeyboardInterrupt


signal.signal(signal.SIGTERM, _terminate)
