#!/usr/bin/env python3
"""The standing page beside its floor: processor time and time to the mapped window.

Runs the player (a page of the sample story with three text lines) and bench/x11_floor (a bare X11
program that shows a 600 x 400 picture ten times a second with one MIT-SHM put) under one Xvfb,
alternating, several runs each. For every run it gives the time from launch to the window's
MapNotify and the processor time over a standing stretch (from /proc/PID/task/*/schedstat, in
nanoseconds), with the X server's processor time over the same stretch beside it. Then both are
launched again, alternating and back to back, and only timed to their mapped window: after a long
standing stretch an idle processor may first have to wake up, which the runs' figures include. The
summary gives the player's median processor time as a multiple of the floor's and the median times
to the mapped window. Timings depend on the machine and its load: give the load with them.

Usage: python3 bench/standing_page.py --build-dir BUILD [--runs 3] [--seconds 10] [--launches 7]
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
import xvfb  # noqa: E402

STORY = ("#cg sea.bmp\n遠い海の向こうから、小さな船がやって来た。\n"
         "Far away, a little bell was ringing.\n波はおだやかで、空はどこまでも青い。\n#end\n")
SETTLE_SECONDS = 1.0
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _XMapEvent), ("pad", ctypes.c_long * 24)]


class MapWatcher:
    """Listens on the root window for top-level windows being mapped."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow",):
            getattr(self.x11, name).restype = ctypes.c_ulong
            getattr(self.x11, name).argtypes = [ctypes.c_void_p]
        self.x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = self.x11.XOpenDisplay(display.encode())
        if not self.connection:
            raise RuntimeError("cannot open display %s" % display)
        root = self.x11.XDefaultRootWindow(self.connection)
        self.x11.XSelectInput(self.connection, root, SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XSync(self.connection, 0)

    def drain(self):
        event = _XEvent()
        while self.x11.XPending(self.connection):
            self.x11.XNextEvent(self.connection, ctypes.byref(event))

    def wait_for_map(self, process, timeout=10.0):
        """Returns the monotonic time at which the next top-level window was mapped."""
        event = _XEvent()
        deadline = time.monotonic() + timeout
        fd = self.x11.XConnectionNumber(self.connection)
        while True:
            while self.x11.XPending(self.connection):
                self.x11.XNextEvent(self.connection, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
                    return time.monotonic()
            if process.poll() is not None:
                raise RuntimeError("%s ended (code %s) before mapping a window" % (process.args[0], process.returncode))
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("%s mapped no window within %.0f s" % (process.args[0], timeout))
            select.select([fd], [], [], min(left, 0.05))

    def close(self):
        self.x11.XCloseDisplay(self.connection)


def cpu_ns(pid):
    """Processor time of every thread of a process so far, in nanoseconds."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as handle:
                total += int(handle.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended while the list was read
    return total


def time_to_map(command, cwd, server, watcher):
    """Starts a program and ends it once its window is mapped; returns the milliseconds between."""
    watcher.drain()
    launched = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, env=server.env(), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return (watcher.wait_for_map(process) - launched) * 1000
    finally:
        process.kill()
        process.wait()


def measure(command, cwd, server, watcher, seconds):
    """Starts a program, times its window's mapping, measures a standing stretch, ends it."""
    watcher.drain()
    env = server.env()
    launched = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        mapped = watcher.wait_for_map(process)
        time.sleep(SETTLE_SECONDS)
        start_cpu, start_server, start_wall = cpu_ns(process.pid), cpu_ns(server.process.pid), time.monotonic()
        time.sleep(seconds)
        if process.poll() is not None:
            raise RuntimeError("%s ended while it was measured" % command[0])
        wall = time.monotonic() - start_wall
        return {
            "mapped_ms": (mapped - launched) * 1000,
            "cpu_share": (cpu_ns(process.pid) - start_cpu) / 1e9 / wall,
            "server_share": (cpu_ns(server.process.pid) - start_server) / 1e9 / wall,
        }
    finally:
        process.kill()
        process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True, help="the build folder (holds app/vestrel, bench/x11_floor)")
    parser.add_argument("--source-dir", default=os.path.join(HERE, os.pardir), help="the source folder")
    parser.add_argument("--runs", type=int, default=3, help="runs of each program (at least 3)")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each standing stretch")
    parser.add_argument("--launches", type=int, default=7, help="launches of each program timed to the mapped window")
    args = parser.parse_args()
    if args.runs < 3 or args.launches < 3:
        parser.error("--runs and --launches must be 3 or more")
    build = os.path.abspath(args.build_dir)
    player = xvfb.player_binary(build)
    floor = os.path.join(build, "bench", "x11_floor")
    for program in (player, floor):
        if not os.path.exists(program):
            parser.error("%s was not built" % program)

    print("load average before: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    results = {"player": [], "floor": []}
    launches = {"player": [], "floor": []}
    with xvfb.Xvfb() as server, xvfb.StoryFolder(build, story=STORY,
                                                 dat_source=os.path.join(args.source_dir, "sample", "dat")) as folder:
        watcher = MapWatcher(server.display)
        try:
            for run in range(1, args.runs + 1):
                for name, command in (("player", [player]), ("floor", [floor])):
                    result = measure(command, folder.path, server, watcher, args.seconds)
                    results[name].append(result)
                    print("run %d %-6s mapped after %6.1f ms, processor %6.3f %% of a core (X server %6.3f %%)"
                          % (run, name, result["mapped_ms"], 100 * result["cpu_share"], 100 * result["server_share"]),
                          flush=True)
            for _ in range(args.launches):
                for name, command in (("player", [player]), ("floor", [floor])):
                    launches[name].append(time_to_map(command, folder.path, server, watcher))
            for name in ("player", "floor"):
                print("launches %-6s mapped after %s ms" % (name, " ".join("%.1f" % ms for ms in launches[name])))
        finally:
            watcher.close()
    print("load average after: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))

    def median(name, key):
        return statistics.median(result[key] for result in results[name])

    player_cpu, floor_cpu = median("player", "cpu_share"), median("floor", "cpu_share")
    print("standing page: player %.3f %%, floor %.3f %% of a core (medians): %.2f x the floor (target at most 3)"
          % (100 * player_cpu, 100 * floor_cpu, player_cpu / floor_cpu))
    print("window mapped: player %.1f ms, floor %.1f ms after launch (medians of the launches; of the runs: "
          "%.1f ms, %.1f ms; target at most 25 ms)"
          % (statistics.median(launches["player"]), statistics.median(launches["floor"]),
             median("player", "mapped_ms"), median("floor", "mapped_ms")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
