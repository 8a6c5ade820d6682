#!/usr/bin/env python3
"""End to end: vestrel STORY, started from another folder, with STORY a story folder, its dat/
folder, zips with code page 932 or UTF-8 names (marked, or unmarked as Info-ZIP and macOS write
them), a folder around dat/ and macOS's __MACOSX/ beside it, zip64, and LHA (levels 0 to 2): each plays
its pages as vestrel-preview pages of the same STORY shows them. Stories
that cannot be opened (nothing there, a damaged archive, no dat/story.txt, an archive inflating
past the story limit, an entry reaching outside) give their box or exit code with bounded memory,
and a large archive is read where it lies, not held in memory.
"""

import json
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import archives  # noqa: E402
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")
PREVIEW = os.path.join(ARGS.build_dir, "tools", "vestrel-preview")
EXIT_CANNOT_START = 2

# Pictures with Japanese names (表 ends in the byte 0x5C, "\") and a script naming them.
STORY = "#cg 海.bmp\n海だ。\n@\n#cg 表.bmp\n表だ。\n@\n#cg 丘.bmp\n丘だ。\n#end\n"


def story_files(folder=""):
    files = {}
    for name, picture in (("海.bmp", "sea.bmp"), ("表.bmp", "night.bmp"), ("丘.bmp", "hills.bmp")):
        with open(os.path.join(SAMPLE_DAT, picture), "rb") as handle:
            files[folder + "dat/" + name] = handle.read()
    files[folder + "dat/story.txt"] = STORY.encode("cp932")
    return files


def preview_pages(story, out):
    """The pages vestrel-preview writes for STORY: a list of page image paths, one per page."""
    subprocess.run([PREVIEW, "pages", "--out", out, story], check=True, capture_output=True, timeout=120)
    with open(os.path.join(out, "pages.jsonl"), encoding="utf-8") as handle:
        steps = [json.loads(line) for line in handle]
    return [os.path.join(out, step["image"]) for step in steps if step["image"]]


def plays_like_the_preview(server, story, cwd):
    """Plays STORY started in cwd: each page as the preview's, the last click ending with code 0."""
    with tempfile.TemporaryDirectory(prefix="vestrel-pages-") as out:
        pages = preview_pages(story, out)
        xvfb.check(len(pages) == 3, "the preview wrote %d pages of %s" % (len(pages), story))
        with xvfb.Player(ARGS.build_dir, cwd, server, arguments=[story]) as player:
            window = player.find_window()
            for number, page in enumerate(pages, start=1):
                if number > 1:
                    player.click(window, 300, 150)
                expected = xvfb.read_picture(page)
                xvfb.wait_until(lambda: xvfb.shows_picture(player.screenshot(window), expected, bottom=400), 15,
                                interval=0.3, what="page %d of %s" % (number, os.path.basename(story)))
            player.click(window, 300, 150)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s; stderr: %s" % (code, player.stderr().strip()))


def test_folders_and_archives_play_from_another_folder():
    with xvfb.Xvfb() as server, tempfile.TemporaryDirectory(prefix="vestrel-e2e-") as root:
        elsewhere = os.path.join(root, "elsewhere")
        os.makedirs(elsewhere)
        folder = os.path.join(root, "物語")
        for name, data in story_files().items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name.replace("/", os.sep)), "wb") as handle:
                handle.write(data)
        macos = {"__MACOSX/物語/dat/._海.bmp": b"\0\5\26\7", "物語/.DS_Store": b"\0\0\0\1Bud1"}
        stories = {
            "the folder": folder,
            "its dat folder": os.path.join(folder, "dat"),
            "code page 932 names": archives.zip_bytes(story_files(), names="cp932"),
            "UTF-8 names": archives.zip_bytes(story_files(), names="utf-8"),
            "a folder around dat and __MACOSX": archives.zip_bytes(dict(story_files("物語/"), **macos)),
            "Info-ZIP on Linux (UTF-8, unmarked)": archives.zip_bytes(story_files("物語/"), names="utf-8-unmarked"),
            "macOS (UTF-8 unmarked, decomposed)": archives.zip_bytes(dict(story_files("ものがたり/"), **macos),
                                                                     names="macos"),
            "zip64": archives.zip_bytes(story_files("物語/"), zip64=True),
            "LHA": archives.lzh_bytes(story_files("物語/")),
            "LHA level 1": archives.lzh_bytes(story_files("物語/"), level=1),
            "LHA level 2": archives.lzh_bytes(story_files("物語/"), level=2),
        }
        for number, (what, story) in enumerate(stories.items()):
            print("  %s" % what, flush=True)
            if isinstance(story, bytes):
                path = os.path.join(root, "story-%d.%s" % (number, "lzh" if what.startswith("LHA") else "zip"))
                with open(path, "wb") as handle:
                    handle.write(story)
                story = path
            plays_like_the_preview(server, story, elsewhere)


def peak_memory_kib(pid):
    """The most memory the process has held so far (VmHWM), in KiB."""
    with open("/proc/%d/status" % pid) as handle:
        return int(re.search(r"^VmHWM:\s+(\d+) kB", handle.read(), re.MULTILINE).group(1))


def box_and_exit(server, story, cwd):
    """Starts the player on STORY; returns the one line its box left on standard error and the exit
    code after Return dismisses the box (the main window never opens)."""
    with xvfb.Player(ARGS.build_dir, cwd, server, arguments=[story]) as player:
        box = player.find_window()
        geometry = player.geometry(box)
        xvfb.check((geometry["width"], geometry["height"]) != (600, 400), "the main window opened for %s" % story)
        player.key(box, "Return")
        code = player.wait(10)
        return player.stderr().strip(), code


def test_stories_that_cannot_be_opened():
    with xvfb.Xvfb() as server, tempfile.TemporaryDirectory(prefix="vestrel-e2e-") as root:
        good = archives.zip_bytes(story_files())
        cases = {
            "missing.zip": (None, "was not found"),
            "damaged.zip": (good[:len(good) // 3], "is no archive that can be read"),
            "notes.zip": (b"plain text, no archive\n", "is no archive that can be read"),
            "empty.zip": (archives.zip_bytes({"readme.txt": b"x"}), "holds no dat/story.txt"),
            # The story's files reachable only through "..": none of it is the story's.
            "outside.zip": (archives.zip_bytes({"../dat/story.txt": b"page\n", "x/../../dat/story.txt": b"p\n"}),
                            "holds no dat/story.txt"),
        }
        for name, (data, message) in cases.items():
            path = os.path.join(root, name)
            if data is not None:
                with open(path, "wb") as handle:
                    handle.write(data)
            said, code = box_and_exit(server, path, root)
            xvfb.check(code == EXIT_CANNOT_START, "%s: exit code %s" % (name, code))
            xvfb.check(message in said and path in said, "%s: the box said %r" % (name, said))
        xvfb.check(not os.path.exists(os.path.join(os.path.dirname(root), "dat")),
                   "something was written outside the story folder")


def test_an_archive_inflating_past_the_story_limit():
    # About 300 KB that inflates to 300 MiB: a story file past the 256 MiB a story may have. The
    # sizes it declares are patched to 10 bytes, so only the inflating tells.
    data = archives.zip_bytes({"dat/story.txt": b"\0" * (300 << 20)}, names="utf-8")
    data = data.replace((300 << 20).to_bytes(4, "little"), (10).to_bytes(4, "little"))
    with xvfb.Xvfb() as server, tempfile.TemporaryDirectory(prefix="vestrel-e2e-") as root:
        path = os.path.join(root, "bomb.zip")
        with open(path, "wb") as handle:
            handle.write(data)
        xvfb.check(os.path.getsize(path) < 1 << 20, "the archive is %d bytes" % os.path.getsize(path))
        with xvfb.Player(ARGS.build_dir, root, server, arguments=[path]) as player:
            # The error box of start-up, then the window, whose story has nothing to play.
            box = player.find_window()
            xvfb.wait_until(lambda: "256 MiB" in player.stderr(), 15, what="the message on standard error")
            peak = peak_memory_kib(player.pid)
            print("peak memory reading the archive: %d MiB" % (peak >> 10))
            xvfb.check(peak < 768 << 10, "the player held %d MiB" % (peak >> 10))
            player.key(box, "Return")
            window = player.find_window(besides=(box,))
            player.click(window, 300, 200)
            code = player.wait(10)
            xvfb.check(code == 0, "exit code %s" % code)


def test_a_large_archive_is_not_held_in_memory():
    # A story with 100 MiB of film beside its pictures, stored and listed first: as a zip, the player
    # holds about what it holds for the folder (the old reader held the whole archive).
    files = dict({"dat/film.bin": bytes(100 << 20)}, **story_files())
    with xvfb.Xvfb() as server, tempfile.TemporaryDirectory(prefix="vestrel-e2e-") as root:
        folder = os.path.join(root, "story")
        for name, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as handle:
                handle.write(data)
        path = os.path.join(root, "story.zip")
        with open(path, "wb") as handle:
            handle.write(archives.zip_bytes(files, compression=zipfile.ZIP_STORED))
        first_page = xvfb.read_picture(os.path.join(folder, "dat", "海.bmp"))
        peaks = {}
        for story in (folder, path):
            with xvfb.Player(ARGS.build_dir, root, server, arguments=[story]) as player:
                window = player.find_window()
                xvfb.wait_until(lambda: xvfb.shows_picture(player.screenshot(window), first_page), 15, interval=0.3,
                                what="the first page of %s" % story)
                peaks[story] = peak_memory_kib(player.pid) >> 10
        print("peak memory on the first page: folder %d MiB, zip %d MiB" % (peaks[folder], peaks[path]))
        xvfb.check(peaks[path] < peaks[folder] + 32, "the zip took %d MiB, the folder %d MiB" % (peaks[path], peaks[folder]))


def many_folders_zip(count):
    """A zip of `count` empty folders and nothing else (zip64 end records, for more than 65,535
    entries), written directly: zipfile takes many times longer."""
    local, central, offset = [], [], 0
    for i in range(count):
        name = b"f%06d/" % i
        header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, 0, 0, 0, len(name), 0) + name
        central.append(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0, 0, 0, 0, len(name), 0, 0, 0, 0,
                                   0x10, offset) + name)
        local.append(header)
        offset += len(header)
    directory = b"".join(central)
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, len(directory), offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, offset + len(directory), 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, len(directory), offset, 0)
    return b"".join(local) + directory + end64 + locator + end


def test_an_ending_signal_is_heard_while_an_archive_is_scanned():
    # 200,000 entries take the player more than a second to scan, before its window exists.
    with xvfb.Xvfb() as server, tempfile.TemporaryDirectory(prefix="vestrel-e2e-") as root:
        path = os.path.join(root, "many.zip")
        with open(path, "wb") as handle:
            handle.write(many_folders_zip(200000))
        with xvfb.Player(ARGS.build_dir, root, server, arguments=[path]) as player:
            time.sleep(0.6)
            xvfb.check(player.running(), "the player ended before the signal: %s" % player.stderr())
            os.kill(player.pid, signal.SIGTERM)
            sent = time.monotonic()
            code = player.wait(5)
            print("ended %.2f s after SIGTERM" % (time.monotonic() - sent))
            xvfb.check(code == -signal.SIGTERM, "exit code %s; stderr: %s" % (code, player.stderr().strip()))
            xvfb.check(time.monotonic() - sent < 1, "the player took %.1f s to end" % (time.monotonic() - sent))


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_folders_and_archives_play_from_another_folder,
        test_stories_that_cannot_be_opened,
        test_an_archive_inflating_past_the_story_limit,
        test_a_large_archive_is_not_held_in_memory,
        test_an_ending_signal_is_heard_while_an_archive_is_scanned,
    ]))
