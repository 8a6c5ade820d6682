#!/usr/bin/env python3
"""What hostile input costs: the standing page's processor share for a short text line and for
lines of 1, 32 and 128 MiB (the player on Linux under Xvfb, and the Windows build under Wine), and
the peak memory of the player, `vestrel-preview check` and `vestrel-preview pages` for a story of
one 256 MB line and for a story showing a 256 MiB picture (8192 x 8192, 32 bits a pixel).

Each figure is taken for the build given and, with --baseline-build-dir (and
--baseline-windows-build-dir), for a second build beside it, in interleaved rounds; the summary
gives the medians side by side. Processor time comes from /proc/PID/task/*/schedstat over a
standing stretch after the window has been on the screen for a while; peak memory is the largest
resident set (VmHWM, or ru_maxrss of a tool run under a shell) of the process. The stories are written once into
BUILD/input-costs/. Timings depend on the machine and its load: the load average is printed.

Usage: python3 bench/input_costs.py --build-dir BUILD [--baseline-build-dir BASE]
       [--windows-build-dir WIN [--baseline-windows-build-dir WINBASE]] [--rounds 3] [--seconds 10]
       [--only standing|memory]
"""

import argparse
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
sys.path.insert(0, HERE)
import xvfb  # noqa: E402
from standing_page import cpu_ns  # noqa: E402

MIB = 1 << 20
LINE_SIZES = [("short line", 0), ("1 MiB line", 1 * MIB), ("32 MiB line", 32 * MIB), ("128 MiB line", 128 * MIB)]
BIG_STORY_BYTES = 256 * 1000 * 1000
PICTURE_SIDE = 8192
SETTLE_SECONDS = 3.0
WINDOW_TIMEOUT = 300.0


def load_average():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def write_story(folder, parts):
    """A story folder with dat/story.txt made of parts: bytes, or (byte, count) for a run of one byte
    (written a piece at a time, so that this script stays small)."""
    dat = os.path.join(folder, "dat")
    os.makedirs(dat, exist_ok=True)
    with open(os.path.join(dat, "story.txt.part"), "wb") as handle:
        for part in parts:
            if isinstance(part, bytes):
                handle.write(part)
                continue
            byte, count = part
            piece = byte * MIB
            for _ in range(count // MIB):
                handle.write(piece)
            handle.write(byte * (count % MIB))
    os.rename(os.path.join(dat, "story.txt.part"), os.path.join(dat, "story.txt"))
    return folder


def line_story(data_dir, label, size):
    folder = os.path.join(data_dir, label.replace(" ", "-"))
    if not os.path.exists(os.path.join(folder, "dat", "story.txt")):
        write_story(folder, [b"a short line" if size == 0 else (b"A", size), b"\n#end\n"])
    return folder


def big_story(data_dir):
    folder = os.path.join(data_dir, "256MB-story")
    if not os.path.exists(os.path.join(folder, "dat", "story.txt")):
        write_story(folder, [(b"A", BIG_STORY_BYTES - 1), b"\n"])
    return folder


def big_picture_story(data_dir):
    """A bottom-up 8192 x 8192 x 32 BMP: 256 MiB of pixels in stripes, and a story showing it."""
    folder = os.path.join(data_dir, "256MiB-picture")
    picture = os.path.join(folder, "dat", "big.bmp")
    if not os.path.exists(picture):
        os.makedirs(os.path.dirname(picture), exist_ok=True)
        row_bytes = PICTURE_SIDE * 4
        header = struct.pack("<2sIHHI", b"BM", 54 + row_bytes * PICTURE_SIDE, 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, PICTURE_SIDE, PICTURE_SIDE, 1, 32, 0, row_bytes * PICTURE_SIDE,
                           3780, 3780, 0, 0)
        rows = [bytes([(x * 7 + y) & 0xFF for x in range(64)]) * (row_bytes // 64) for y in range(4)]
        with open(picture + ".part", "wb") as handle:
            handle.write(header + info)
            for y in range(PICTURE_SIDE):
                handle.write(rows[(y // 64) % 4])
        os.rename(picture + ".part", picture)
        write_story(folder, [b"#cg big.bmp\nthe big picture\n#end\n"])
    return folder


class Wine:
    """A Wine prefix of its own (tests/wine/prefix.sh) with one wineserver for the run, ended at the end."""

    def __init__(self, build_dir, source_dir, server):
        self.prefix = os.path.join(build_dir, "input-costs", "wine")
        self.source_dir = source_dir
        self.server = server

    def env(self):
        return self.server.env({"WINEPREFIX": self.prefix, "WINEDEBUG": "-all", "LC_ALL": "ja_JP.UTF-8",
                                "WINEDLLOVERRIDES": "mscoree,mshtml=;winebus.sys=d;winedbg.exe=d"})

    def __enter__(self):
        subprocess.run(["sh", os.path.join(self.source_dir, "tests", "wine", "prefix.sh"), self.prefix], check=True,
                       env=self.env())
        subprocess.run(["wineserver", "-p60"], env=self.env(), check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

    def __exit__(self, *exc):
        subprocess.run(["wineserver", "-k"], env=self.env(), check=False)
        return False


def shown_window(server, process, timeout=WINDOW_TIMEOUT):
    """Waits until a viewable top-level window named Vestrel is on the screen; returns the seconds waited."""
    started = time.monotonic()
    while True:
        for window in server.top_level_windows(xvfb.WINDOW_NAME):
            if "IsViewable" in server.run("xwininfo", "-id", str(window), check=False):
                return time.monotonic() - started
        if process.poll() is not None:
            raise RuntimeError("%s ended (code %s) before its window showed" % (process.args, process.returncode))
        if time.monotonic() - started > timeout:
            raise RuntimeError("%s showed no window within %.0f s" % (process.args, timeout))
        time.sleep(0.1)


def peak_memory(pid):
    """The largest resident set of a running process since it started its program (VmHWM), in bytes.
    (ru_maxrss would count this script's own memory: a child's is at least its parent's at the fork.)"""
    with open("/proc/%d/status" % pid) as handle:
        for line in handle:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no VmHWM for process %d" % pid)


def end(process):
    """Kills a process; returns its peak resident set in bytes."""
    peak = peak_memory(process.pid)
    process.send_signal(signal.SIGKILL)
    process.wait()
    return peak


def standing(command, folder, env, server, seconds):
    """Processor share of a standing page, peak memory and the seconds to the window."""
    process = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        to_window = shown_window(server, process)
        time.sleep(SETTLE_SECONDS)
        start_cpu, start_wall = cpu_ns(process.pid), time.monotonic()
        time.sleep(seconds)
        if process.poll() is not None:
            raise RuntimeError("%s ended while it was measured" % command)
        share = (cpu_ns(process.pid) - start_cpu) / 1e9 / (time.monotonic() - start_wall)
    finally:
        peak = end(process)
    return {"share": share, "peak": peak, "window": to_window}


def tool_run(command, folder):
    """Runs a tool to its end; its peak memory, wall time and exit code. The tool is the child of a
    shell, whose own small memory is the floor of the peak that waiting for the shell reports."""
    started = time.monotonic()
    process = subprocess.Popen(["sh", "-c", '"$@"; exit $?', "sh"] + command, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    return {"peak": usage.ru_maxrss * 1024, "seconds": time.monotonic() - started,
            "code": os.waitstatus_to_exitcode(status)}


def megabytes(value):
    return "%.1f MB" % (value / 1e6)


def kilobytes(value):
    return "%.1f kB" % (value / 1e3)


def print_summary(title, rows, key, builds, format_value):
    print("\n%s" % title)
    print("  %-28s %s" % ("", "".join("%-22s" % name for name in builds)))
    for label, by_build in rows.items():
        cells = []
        for name in builds:
            values = [result[key] for result in by_build.get(name, [])]
            cells.append(format_value(statistics.median(values)) if values else "-")
        print("  %-28s %s" % (label, "".join("%-22s" % cell for cell in cells)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True, help="holds app/vestrel and tools/vestrel-preview")
    parser.add_argument("--baseline-build-dir", help="a second build measured beside it")
    parser.add_argument("--windows-build-dir", help="holds app/vestrel.exe and midi/GuruGuruSMF.dll")
    parser.add_argument("--baseline-windows-build-dir")
    parser.add_argument("--source-dir", default=os.path.join(HERE, os.pardir))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each standing stretch")
    parser.add_argument("--only", choices=["standing", "memory"])
    args = parser.parse_args()
    source = os.path.abspath(args.source_dir)
    data_dir = os.path.join(os.path.abspath(args.build_dir), "input-costs")
    os.makedirs(data_dir, exist_ok=True)

    builds = {"this build": os.path.abspath(args.build_dir)}
    if args.baseline_build_dir:
        builds["baseline"] = os.path.abspath(args.baseline_build_dir)
    windows = {}
    if args.windows_build_dir:
        windows["this build"] = os.path.abspath(args.windows_build_dir)
        if args.baseline_windows_build_dir:
            windows["baseline"] = os.path.abspath(args.baseline_windows_build_dir)
    names = list(builds)

    print("load average before: %s" % load_average(), flush=True)
    linux_standing, wine_standing, player_memory, tool_memory = {}, {}, {}, {}
    with xvfb.Xvfb() as server:
        if args.only != "memory":
            folders = {label: line_story(data_dir, label, size) for label, size in LINE_SIZES}
            for run in range(args.rounds):
                order = names[run % len(names):] + names[:run % len(names)]
                for label, folder in folders.items():
                    for name in order:
                        result = standing([os.path.join(builds[name], "app", "vestrel")], folder, server.env(),
                                          server, args.seconds)
                        linux_standing.setdefault(label, {}).setdefault(name, []).append(result)
                        print("round %d linux %-14s %-10s processor %6.2f %% of a core, peak %s, window after %.1f s"
                              % (run + 1, label, name, 100 * result["share"], megabytes(result["peak"]),
                                 result["window"]), flush=True)
                print("  load average: %s" % load_average(), flush=True)
            if windows:
                with Wine(os.path.abspath(args.build_dir), source, server) as wine:
                    for run in range(args.rounds):
                        order = list(windows)[run % len(windows):] + list(windows)[:run % len(windows)]
                        for label, folder in folders.items():
                            for name in order:
                                library = os.path.join(windows[name], "midi", "GuruGuruSMF.dll")
                                shutil.copy(library, os.path.join(folder, "dat", "GuruGuruSMF.dll"))
                                result = standing(["wine", os.path.join(windows[name], "app", "vestrel.exe")], folder,
                                                  wine.env(), server, args.seconds)
                                os.remove(os.path.join(folder, "dat", "GuruGuruSMF.dll"))
                                wine_standing.setdefault(label, {}).setdefault(name, []).append(result)
                                print("round %d wine  %-14s %-10s processor %6.2f %% of a core, peak %s"
                                      % (run + 1, label, name, 100 * result["share"], megabytes(result["peak"])),
                                      flush=True)
                        print("  load average: %s" % load_average(), flush=True)
        if args.only != "standing":
            stories = {"256 MB story": big_story(data_dir), "256 MiB picture": big_picture_story(data_dir)}
            for label, folder in stories.items():
                for name in names:
                    result = standing([os.path.join(builds[name], "app", "vestrel")], folder, server.env(), server, 1.0)
                    player_memory.setdefault(label, {}).setdefault(name, []).append(result)
                    print("%s %-10s player: peak %s, window after %.1f s"
                          % (label, name, megabytes(result["peak"]), result["window"]), flush=True)
                    preview = os.path.join(builds[name], "tools", "vestrel-preview")
                    result = tool_run([preview, "check", folder], folder)
                    tool_memory.setdefault("check, " + label, {}).setdefault(name, []).append(result)
                    print("%s %-10s check: peak %s, %.1f s, exit %d"
                          % (label, name, megabytes(result["peak"]), result["seconds"], result["code"]), flush=True)
                    out = tempfile.mkdtemp(prefix="vestrel-pages-", dir=data_dir)
                    try:
                        result = tool_run([preview, "pages", "--out", out, folder], folder)
                        result["output"] = sum(os.path.getsize(os.path.join(out, f)) for f in os.listdir(out)
                                               if not f.endswith(".bmp"))
                    finally:
                        shutil.rmtree(out, ignore_errors=True)
                    tool_memory.setdefault("pages, " + label, {}).setdefault(name, []).append(result)
                    print("%s %-10s pages: peak %s, %.1f s, exit %d, pages.jsonl and index.html %s"
                          % (label, name, megabytes(result["peak"]), result["seconds"], result["code"],
                             kilobytes(result["output"])), flush=True)
    print("\nload average after: %s" % load_average())

    percent = lambda value: "%.2f %%" % (100 * value)  # noqa: E731
    if linux_standing:
        print_summary("standing page, Linux, processor (median of %d rounds)" % args.rounds, linux_standing, "share",
                      names, percent)
        print_summary("standing page, Linux, peak memory", linux_standing, "peak", names, megabytes)
    if wine_standing:
        print_summary("standing page, Wine, processor (median of %d rounds)" % args.rounds, wine_standing, "share",
                      list(windows), percent)
        print_summary("standing page, Wine, peak memory", wine_standing, "peak", list(windows), megabytes)
    if player_memory:
        print_summary("player, peak memory", player_memory, "peak", names, megabytes)
        print_summary("player, seconds to the window", player_memory, "window", names, lambda v: "%.1f s" % v)
        print_summary("vestrel-preview, peak memory", tool_memory, "peak", names, megabytes)
        print_summary("vestrel-preview, seconds", tool_memory, "seconds", names, lambda v: "%.1f s" % v)
        print_summary("vestrel-preview pages, pages.jsonl + index.html", {k: v for k, v in tool_memory.items()
                                                                         if k.startswith("pages")},
                      "output", names, kilobytes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
