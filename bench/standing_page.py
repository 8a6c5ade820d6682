#!/usr/bin/env python3
"""The standing page beside its floor and beside the baseline player: processor time and time to the mapped window.

Builds the baseline player (a git revision of this repository, by default 1ebf3bf, main as it was
before the standing-page work) in a temporary git worktree, once per revision, into
BUILD/baseline/REVISION/. Then, under one Xvfb, runs the player of BUILD (a page of the sample
story with three text lines), the baseline player and bench/x11_floor (a bare X11 program that shows
a 600 x 400 picture ten times a second with one MIT-SHM put) in interleaved rounds, each program
once a round, the order turning from round to round. For every run it gives the time from launch
to the window's MapNotify and the processor time over a standing stretch (from
/proc/PID/task/*/schedstat, in nanoseconds), with the X server's processor time over the same
stretch beside it. Then the programs are launched again, alternating and back to back, and only
timed to their mapped window. Last, bench/frame_stages_bench (when built) gives the stage costs of a
frame in a window of the same server, hot and with 100 ms idle between frames. The summary gives
the medians: the player's processor time as a multiple of the floor's and its saving against the
baseline. Timings depend on the machine and its load: the load average is printed before and after.

Usage: python3 bench/standing_page.py --build-dir BUILD [--baseline REV] [--rounds 5] [--seconds 10]
       [--launches 7] [--no-stages]
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import statistics
import subprocess
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
import xvfb  # noqa: E402

STORY = ("#cg sea.bmp\n遠い海の向こうから、小さな船がやって来た。\n"
         "Far away, a little bell was ringing.\n波はおだやかで、空はどこまでも青い。\n#end\n")
SETTLE_SECONDS = 1.0
BASELINE = "1ebf3bf"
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


def build_type(build_dir):
    """The CMAKE_BUILD_TYPE a build folder was configured with."""
    with open(os.path.join(build_dir, "CMakeCache.txt")) as handle:
        for line in handle:
            if line.startswith("CMAKE_BUILD_TYPE:"):
                return line.split("=", 1)[1].strip()
    return ""


def build_baseline(source_dir, build_dir, revision):
    """Builds the player of a git revision in a temporary worktree, unless built before; returns its path."""
    commit = subprocess.run(["git", "-C", source_dir, "rev-parse", "--verify", revision + "^{commit}"],
                            check=True, capture_output=True, text=True).stdout.strip()
    folder = os.path.join(build_dir, "baseline", commit[:12])
    player = os.path.join(folder, "app", "vestrel")
    if os.path.exists(player):
        return player
    worktree = tempfile.mkdtemp(prefix="vestrel-baseline-")
    subprocess.run(["git", "-C", source_dir, "worktree", "add", "--quiet", "--detach", worktree, commit], check=True)
    try:
        print("building the baseline player %s in %s" % (commit[:12], folder), flush=True)
        subprocess.run(["cmake", "-S", worktree, "-B", folder, "-DCMAKE_BUILD_TYPE=" + build_type(build_dir),
                        "-DVESTREL_TESTS=OFF", "-DVESTREL_BENCH=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", folder, "-j2", "--target", "vestrel"], check=True,
                        stdout=subprocess.DEVNULL)
    finally:
        subprocess.run(["git", "-C", source_dir, "worktree", "remove", "--force", worktree], check=False)
        shutil.rmtree(worktree, ignore_errors=True)
    return player


def load_average():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True,
                        help="the build folder (holds app/vestrel, bench/x11_floor, bench/frame_stages_bench)")
    parser.add_argument("--source-dir", default=os.path.join(HERE, os.pardir), help="the source folder (a git checkout)")
    parser.add_argument("--baseline", default=BASELINE,
                        help="git revision of the player to compare with (default %s)" % BASELINE)
    parser.add_argument("--rounds", type=int, default=5, help="interleaved rounds (at least 5)")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each standing stretch")
    parser.add_argument("--launches", type=int, default=7, help="launches of each program timed to the mapped window")
    parser.add_argument("--no-stages", action="store_true", help="leave out the stage costs of a frame")
    args = parser.parse_args()
    if args.rounds < 5 or args.launches < 3:
        parser.error("--rounds must be 5 or more and --launches 3 or more")
    build = os.path.abspath(args.build_dir)
    source = os.path.abspath(args.source_dir)
    programs = {"player": xvfb.player_binary(build), "floor": os.path.join(build, "bench", "x11_floor")}
    for program in programs.values():
        if not os.path.exists(program):
            parser.error("%s was not built" % program)
    programs["baseline"] = build_baseline(source, build, args.baseline)
    stages = os.path.join(build, "bench", "frame_stages_bench")
    names = ["player", "baseline", "floor"]

    print("load average before: %s" % load_average(), flush=True)
    results = {name: [] for name in names}
    launches = {name: [] for name in names}
    with xvfb.Xvfb() as server, xvfb.StoryFolder(build, story=STORY,
                                                 dat_source=os.path.join(source, "sample", "dat")) as folder:
        watcher = MapWatcher(server.display)
        try:
            for run in range(1, args.rounds + 1):
                turn = (run - 1) % len(names)
                for name in names[turn:] + names[:turn]:
                    result = measure([programs[name]], folder.path, server, watcher, args.seconds)
                    results[name].append(result)
                    print("round %d %-8s mapped after %6.1f ms, processor %6.3f %% of a core (X server %6.3f %%)"
                          % (run, name, result["mapped_ms"], 100 * result["cpu_share"], 100 * result["server_share"]),
                          flush=True)
                print("  load average: %s" % load_average(), flush=True)
            for _ in range(args.launches):
                for name in names:
                    launches[name].append(time_to_map([programs[name]], folder.path, server, watcher))
            for name in names:
                print("launches %-8s mapped after %s ms" % (name, " ".join("%.1f" % ms for ms in launches[name])))
        finally:
            watcher.close()
        if not args.no_stages and os.path.exists(stages):
            print("stage costs of a frame (processor time of the player's thread, microseconds a frame):", flush=True)
            subprocess.run([stages, "--benchmark_counters_tabular=true"], cwd=folder.path, env=server.env(), check=True)
    print("load average after: %s" % load_average())

    def median(name, key):
        return statistics.median(result[key] for result in results[name])

    player_cpu, baseline_cpu, floor_cpu = (median(name, "cpu_share") for name in names)
    print("standing page (medians of %d rounds): player %.3f %%, baseline %.3f %%, floor %.3f %% of a core"
          % (args.rounds, 100 * player_cpu, 100 * baseline_cpu, 100 * floor_cpu))
    print("player: %.2f x the floor (target at most 4), %.1f %% less than the baseline (target at least 35 %%); "
          "baseline: %.2f x the floor" % (player_cpu / floor_cpu, 100 * (1 - player_cpu / baseline_cpu),
                                          baseline_cpu / floor_cpu))
    print("window mapped: player %.1f ms, baseline %.1f ms, floor %.1f ms after launch (medians of the launches; "
          "of the rounds: %.1f ms, %.1f ms, %.1f ms; target at most 25 ms)"
          % (tuple(statistics.median(launches[name]) for name in names) +
             tuple(median(name, "mapped_ms") for name in names)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
