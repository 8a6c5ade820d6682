#!/usr/bin/env python3
"""The desktop player's memory with a large story in an archive beside the same story as a folder,
and its launch to the first page beside a small zip.

Writes, once, with bench/large_story.py: a story of PICTURES distinct 600 x 400 pictures (560: about
400 MB) as a folder, a zip and an LHA archive, and a zip of 7 pictures (about 5 MB). Then, under one
Xvfb, plays each form of the large story: its resident memory (VmRSS) once its first page shows, and
again after PAGES clicks once that page shows (each picture's top band tells its number), with the
peak (VmHWM); then launches the player on the large zip and on the small one in alternating rounds,
timing each to its window's mapping (the first page is composed before the window shows). The
summary gives each archive's memory less the folder's and the launch times' ratio.

Usage: python3 bench/archive_memory.py --build-dir BUILD [--stories FOLDER] [--pictures 560]
       [--pages 100] [--rounds 5]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
import xvfb  # noqa: E402
from standing_page import MapWatcher  # noqa: E402
from large_story import band_colour  # noqa: E402

SMALL_PICTURES = 7
BAND_POINT = (300, 20)  # a point of the picture's top band


def write_stories(folder, pictures):
    """The large story as a folder, a zip and an LHA archive, and the small zip: {form: path}."""
    stories = {"folder": os.path.join(folder, "story"), "zip": os.path.join(folder, "story.zip"),
               "lzh": os.path.join(folder, "story.lzh"), "small zip": os.path.join(folder, "small.zip")}
    for form, path in stories.items():
        if not os.path.exists(path):
            count = SMALL_PICTURES if form == "small zip" else pictures
            print("writing %s (%d pictures)" % (path, count), flush=True)
            subprocess.run([sys.executable, os.path.join(HERE, "large_story.py"), path, "--pictures", str(count)],
                           check=True)
    return stories


def status_kib(pid, field):
    """A field of /proc/PID/status in KiB (VmRSS, VmHWM)."""
    with open("/proc/%d/status" % pid) as handle:
        return int(re.search(r"^%s:\s+(\d+) kB" % field, handle.read(), re.MULTILINE).group(1))


def shows_page(player, window, number):
    """True when the picture's top band has picture number - 1's colour."""
    shot = player.screenshot(window)
    want = band_colour(number - 1)
    return max(abs(a - b) for a, b in zip(shot.rgb(*BAND_POINT), want)) <= 8


def memory_of(build_dir, server, story, pages):
    """Resident memory on the first page and after pages clicks, and the peak, in MiB."""
    state = tempfile.mkdtemp(prefix="vestrel-bench-state-")
    with xvfb.Player(build_dir, os.path.dirname(story), server, arguments=[story],
                     env={"XDG_STATE_HOME": state}) as player:
        window = player.find_window(timeout=60)
        xvfb.wait_until(lambda: shows_page(player, window, 1), 60, interval=0.2, what="page 1")
        first = status_kib(player.pid, "VmRSS")
        for _ in range(pages):
            player.click(window, 300, 200)
        xvfb.wait_until(lambda: shows_page(player, window, pages + 1), 120, interval=0.3, what="page %d" % (pages + 1))
        after = status_kib(player.pid, "VmRSS")
        peak = status_kib(player.pid, "VmHWM")
    return first / 1024, after / 1024, peak / 1024


def launch_ms(build_dir, server, watcher, story):
    """Milliseconds from launch to the mapped window (the first page composed)."""
    env = server.env({"XDG_STATE_HOME": tempfile.mkdtemp(prefix="vestrel-bench-state-")})
    watcher.drain()
    launched = time.monotonic()
    process = subprocess.Popen([xvfb.player_binary(build_dir), story], cwd=os.path.dirname(story), env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return (watcher.wait_for_map(process, timeout=60) - launched) * 1000
    finally:
        process.kill()
        process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--stories", help="where the stories are written and kept (default: a temporary folder)")
    parser.add_argument("--pictures", type=int, default=560)
    parser.add_argument("--pages", type=int, default=100)
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    options.build_dir = os.path.abspath(options.build_dir)  # the player runs in the story's folder
    temporary = None
    if options.stories is None:
        temporary = tempfile.TemporaryDirectory(prefix="vestrel-large-")
        options.stories = temporary.name
    os.makedirs(options.stories, exist_ok=True)
    stories = write_stories(options.stories, options.pictures)
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    with xvfb.Xvfb() as server:
        memory = {}
        for form in ("folder", "zip", "lzh"):
            memory[form] = memory_of(options.build_dir, server, stories[form], options.pages)
            size = subprocess.run(["du", "-sm", stories[form]], capture_output=True, text=True).stdout.split()[0]
            print("%-7s %5s MB  first page %6.1f MiB  after %d pages %6.1f MiB  peak %6.1f MiB"
                  % (form, size, memory[form][0], options.pages, memory[form][1], memory[form][2]), flush=True)
        watcher = MapWatcher(server.display)
        launches = {"zip": [], "small zip": []}
        for round_number in range(options.rounds):
            order = ("zip", "small zip") if round_number % 2 == 0 else ("small zip", "zip")
            for form in order:
                launches[form].append(launch_ms(options.build_dir, server, watcher, stories[form]))
        watcher.close()
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    print()
    for form in ("zip", "lzh"):
        print("%s less the folder: first page %+.1f MiB, after %d pages %+.1f MiB, peak %+.1f MiB"
              % (form, memory[form][0] - memory["folder"][0], options.pages, memory[form][1] - memory["folder"][1],
                 memory[form][2] - memory["folder"][2]))
    large, small = statistics.median(launches["zip"]), statistics.median(launches["small zip"])
    print("launch to the first page (median of %d): %d-picture zip %.0f ms, %d-picture zip %.0f ms, ratio %.2f"
          % (options.rounds, options.pictures, large, SMALL_PICTURES, small, large / small))
    if temporary is not None:
        temporary.cleanup()


if __name__ == "__main__":
    main()
