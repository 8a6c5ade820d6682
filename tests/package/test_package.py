#!/usr/bin/env python3
"""The Debian package: its fields and files, lintian's verdict, its hardening, the desktop files and
manual pages it carries, and the unpacked tree at work: the unpacked player plays the unpacked sample
under Xvfb from its first page to the click that ends it with code 0, continues it where it was left
(--continue), and plays a story folder taken from Windows; a
copy of it elsewhere, beside a library of a download's own, takes only the installed one.

The packaged player takes its MIDI library from /usr/lib/<multiarch>/vestrel alone, so the unpacked
player runs where that folder holds the unpacked one: in a mount namespace of its own, over which the
unpacked library folder is laid (an overlay), the system itself untouched. That takes root (sudo -n
when the tests do not run as root).

Usage: test_package.py --deb dist/vestrel_VERSION_ARCH.deb --build-dir build/package --source-dir .
(scripts/test.sh runs it after scripts/package.sh; the build folder is the one the package was made from).
"""

import argparse
import filecmp
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))
import xvfb  # noqa: E402

APP_ID = "org.vestrel.Vestrel"
# The player is a game, in /usr/games; vestrel-preview is a command-line tool, in /usr/bin.
ALLOWED_LINTIAN_TAGS = {"package-section-games-but-has-usr-bin"}


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    args = parser.parse_args()
    for name in ("deb", "build_dir", "source_dir"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    return args


ARGS = parse_args()
SAMPLE_DAT = os.path.join(ARGS.source_dir, "sample", "dat")
UNPACKED = tempfile.mkdtemp(prefix="vestrel-unpacked-")  # the package unpacked with dpkg-deb -x


def run(*command, check=True, env=None):
    """Runs a command; returns (exit code, stdout + stderr as text)."""
    result = subprocess.run(list(command), capture_output=True, timeout=600, env=env)
    output = (result.stdout + result.stderr).decode(errors="replace")
    if check and result.returncode != 0:
        raise xvfb.E2EError("%s failed (%d):\n%s" % (" ".join(command), result.returncode, output))
    return result.returncode, output


def field(name):
    return run("dpkg-deb", "--field", ARGS.deb, name)[1].strip()


def multiarch():
    return run("dpkg-architecture", "-qDEB_HOST_MULTIARCH")[1].strip()


def installed(command):
    """The command run where /usr/lib/<multiarch> holds the unpacked package's library folder too."""
    libraries = "/usr/lib/%s" % multiarch()
    layer = os.path.join(UNPACKED, libraries.lstrip("/"))
    mount = 'mount -t overlay overlay -o "lowerdir=$1:$2" "$2" && shift 2 && exec "$@"'
    root = [] if os.geteuid() == 0 else ["sudo", "-n", "-E"]
    return root + ["unshare", "--mount", "--propagation", "private", "sh", "-c", mount, "sh", layer, libraries] + command


def installed_player(folder):
    """A script that runs the unpacked player as installed() does, for the story folder tests."""
    path = os.path.join(folder, "vestrel")
    with open(path, "w") as handle:
        handle.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join("'%s'" % part for part in
                                                          installed([os.path.join(UNPACKED, "usr", "games", "vestrel")])))
    os.chmod(path, 0o755)
    return path


def test_fields():
    print("Depends: %s" % field("Depends"))
    print("Recommends: %s" % field("Recommends"))
    print("Installed-Size: %s KiB, package size: %d bytes" % (field("Installed-Size"), os.path.getsize(ARGS.deb)))
    xvfb.check(field("Package") == "vestrel", "Package: %s" % field("Package"))
    xvfb.check(os.path.basename(ARGS.deb) == "vestrel_%s_%s.deb" % (field("Version"), field("Architecture")),
               "file name %s" % os.path.basename(ARGS.deb))
    xvfb.check(field("Section") == "games", "Section: %s" % field("Section"))
    depends = {re.sub(r"\s*\(.*\)", "", part.strip()) for part in field("Depends").split(",")}
    for needed in ("fonts-ipafont-gothic", "libsdl2-2.0-0", "libfreetype6", "libfontconfig1", "libspeechd2", "libmecab2",
                   "libc6", "libstdc++6"):
        xvfb.check(needed in depends, "Depends lacks %s: %s" % (needed, field("Depends")))
    xvfb.check(field("Recommends") == "xfonts-base, speech-dispatcher, mecab-ipadic-utf8 | mecab-naist-jdic",
               "Recommends: %s" % field("Recommends"))


def test_file_list():
    listing = run("dpkg-deb", "--contents", ARGS.deb)[1]
    files = {line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d")}
    expected = {
        "/usr/games/vestrel",
        "/usr/bin/vestrel-preview",
        "/usr/lib/%s/vestrel/GuruGuruSMF.so" % multiarch(),
        "/usr/share/applications/%s.desktop" % APP_ID,
        "/usr/share/metainfo/%s.metainfo.xml" % APP_ID,
        "/usr/share/icons/hicolor/256x256/apps/%s.png" % APP_ID,
        "/usr/share/man/man6/vestrel.6.gz",
        "/usr/share/man/man1/vestrel-preview.1.gz",
        "/usr/share/doc/vestrel/copyright",
        "/usr/share/doc/vestrel/changelog.gz",
    } | {"/usr/share/vestrel/sample/dat/" + name for name in os.listdir(SAMPLE_DAT)}
    xvfb.check(files == expected, "files missing: %s; files not expected: %s"
               % (sorted(expected - files), sorted(files - expected)))


def test_lintian():
    code, output = run("lintian", "--pedantic", ARGS.deb, check=False)
    print("lintian --pedantic (exit code %d):\n%s" % (code, output.rstrip()))
    tags = re.findall(r"^([EWIPX]): vestrel: (\S+)", output, re.MULTILINE)
    errors = [tag for level, tag in tags if level == "E"]
    warnings = [tag for level, tag in tags if level == "W" and tag not in ALLOWED_LINTIAN_TAGS]
    xvfb.check(code == 0 and not errors and not warnings,
               "lintian errors %s, warnings %s (exit code %d)" % (errors, warnings, code))


# The build flags the package is made with (scripts/package.sh) that hardening-check of Debian 12
# cannot always see in the binaries: it finds stack clash probes only in functions whose frames
# pass a page, control flow marking only where the system's own start files carry it too (Debian
# 12's do not), and fortified calls only where a size is known when compiling.
HARDENING_FLAGS = {
    "CMAKE_CXX_FLAGS": ["-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection",
                        "-D_FORTIFY_SOURCE=3"],
    "CMAKE_EXE_LINKER_FLAGS": ["-Wl,-z,relro", "-Wl,-z,now"],
    "CMAKE_SHARED_LINKER_FLAGS": ["-Wl,-z,relro", "-Wl,-z,now"],
}
# The lines hardening-check must answer "yes" for each file of the package.
HARDENED_LINES = {
    "/usr/games/vestrel": ["Position Independent Executable", "Stack protected", "Fortify Source functions",
                           "Read-only relocations", "Immediate binding"],
    "/usr/bin/vestrel-preview": ["Position Independent Executable", "Stack protected", "Fortify Source functions",
                                 "Read-only relocations", "Immediate binding"],
    "/usr/lib/%s/vestrel/GuruGuruSMF.so" % multiarch(): ["Stack protected", "Read-only relocations",
                                                         "Immediate binding"],
}


def test_hardening():
    with open(os.path.join(ARGS.build_dir, "CMakeCache.txt")) as handle:
        cache = dict(re.findall(r"^(\w+):\w+=(.*)$", handle.read(), re.MULTILINE))
    for variable, flags in HARDENING_FLAGS.items():
        missing = [flag for flag in flags if flag not in cache.get(variable, "").split()]
        xvfb.check(not missing, "%s lacks %s: %s" % (variable, missing, cache.get(variable)))
    for path, lines in HARDENED_LINES.items():
        _, output = run("hardening-check", os.path.join(UNPACKED, path.lstrip("/")), check=False)
        print(output.rstrip())
        answers = dict(re.findall(r"^ (.+?): (.*)$", output, re.MULTILINE))
        wrong = {line: answers.get(line) for line in lines if not (answers.get(line) or "").startswith("yes")}
        xvfb.check(not wrong, "%s: hardening-check says %s" % (path, wrong))


def test_unpacked_tree():
    root = UNPACKED
    share = os.path.join(root, "usr", "share")
    run("desktop-file-validate", os.path.join(share, "applications", APP_ID + ".desktop"))
    with open(os.path.join(share, "applications", APP_ID + ".desktop")) as handle:
        entry = handle.read()
    for line in ("Exec=/usr/games/vestrel %f", "Path=/usr/share/vestrel/sample", "Icon=" + APP_ID,
                 "MimeType=application/x-lha;application/x-lzh-compressed;"):
        xvfb.check(line in entry.splitlines(), "the desktop entry lacks %s:\n%s" % (line, entry))
    run("appstreamcli", "validate", "--no-net", os.path.join(share, "metainfo", APP_ID + ".metainfo.xml"))
    icon = os.path.join(share, "icons", "hicolor", "256x256", "apps", APP_ID + ".png")
    size = run("identify", "-format", "%m %w %h", icon)[1].strip()
    xvfb.check(size == "PNG 256 256", "icon: %s" % size)
    # The manual pages render without a warning from groff.
    for page in ("man6/vestrel.6.gz", "man1/vestrel-preview.1.gz"):
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        code, output = run("man", "--warnings", "-l", os.path.join(share, "man", page), env=env)
        xvfb.check("warning" not in output.lower() and "NAME" in output, "%s:\n%s" % (page, output[:2000]))
    sample = os.path.join(share, "vestrel", "sample", "dat")
    names = sorted(os.listdir(SAMPLE_DAT))
    same, different, missing = filecmp.cmpfiles(SAMPLE_DAT, sample, names, shallow=False)
    xvfb.check(same == names, "unpacked sample differs: %s, missing: %s" % (different, missing))


def test_unpacked_player_plays_the_unpacked_sample():
    """Runs where the desktop entry runs it: the sample folder as the current folder."""
    root = UNPACKED
    player_path = os.path.join(root, "usr", "games", "vestrel")
    sample = os.path.join(root, "usr", "share", "vestrel", "sample")
    with tempfile.TemporaryDirectory(prefix="vestrel-pages-") as pages:
        run(os.path.join(root, "usr", "bin", "vestrel-preview"), "pages", "--out", pages, sample)
        with open(os.path.join(pages, "pages.jsonl"), encoding="utf-8") as handle:
            steps = [json.loads(line) for line in handle]
        xvfb.check(len(steps) >= 9 and steps[-1]["quit"] and not any(step["quit"] for step in steps[:-1]),
                   "vestrel-preview pages gave %d steps" % len(steps))
        first_page = xvfb.read_picture(os.path.join(pages, steps[0]["image"]))
    command = installed([player_path])
    with xvfb.Xvfb() as server, xvfb.Player(ARGS.build_dir, sample, server, binary=shutil.which(command[0]),
                                            arguments=command[1:]) as player:
        window = player.find_window()
        xvfb.wait_until(lambda: xvfb.shows_picture(player.screenshot(window), first_page, bottom=400), 15,
                        interval=0.3, what="the first page of the sample, picture and text")
        for number in range(1, len(steps)):
            time.sleep(0.3)
            xvfb.check(player.running(), "the player ended before click %d (code %s)" % (number, player.process.returncode))
            player.click(window, 300, 150)
        code = player.wait(10)
        xvfb.check(code == 0, "the last click ended the player with code %s; stderr: %s" % (code, player.stderr()))


def test_unpacked_player_continues_the_sample():
    """The sample given as STORY from elsewhere, two pages turned and the window closed; --continue
    then opens at the third page."""
    root = UNPACKED
    player_path = os.path.join(root, "usr", "games", "vestrel")
    sample = os.path.join(root, "usr", "share", "vestrel", "sample")
    with tempfile.TemporaryDirectory(prefix="vestrel-pages-") as pages, \
            tempfile.TemporaryDirectory(prefix="vestrel-state-") as state:
        run(os.path.join(root, "usr", "bin", "vestrel-preview"), "pages", "--out", pages, sample)
        with open(os.path.join(pages, "pages.jsonl"), encoding="utf-8") as handle:
            images = [json.loads(line)["image"] for line in handle]
        page = [xvfb.read_picture(os.path.join(pages, images[n])) for n in range(3)]
        env = {"XDG_STATE_HOME": state}
        command = installed([player_path])
        with xvfb.Xvfb() as server:
            with xvfb.Player(ARGS.build_dir, state, server, binary=shutil.which(command[0]), env=env,
                             arguments=command[1:] + [sample]) as player:
                window = player.find_window()
                for number in (1, 2, 3):
                    if number > 1:
                        player.click(window, 300, 150)
                    xvfb.wait_until(lambda: xvfb.shows_picture(player.screenshot(window), page[number - 1], bottom=400),
                                    15, interval=0.3, what="page %d of the sample" % number)
                player.close_window(window)
                xvfb.check(player.wait(10) == 0, "exit code %s" % player.process.returncode)
            with xvfb.Player(ARGS.build_dir, state, server, binary=shutil.which(command[0]), env=env,
                             arguments=command[1:] + ["--continue", sample]) as player:
                window = player.find_window()
                xvfb.wait_until(lambda: xvfb.shows_picture(player.screenshot(window), page[2], bottom=400), 15,
                                interval=0.3, what="the third page after --continue")
                player.close_window(window)
                xvfb.check(player.wait(10) == 0, "exit code %s" % player.process.returncode)


def test_unpacked_player_plays_a_story_from_windows():
    # The tests of a player that takes its library from beside itself (a lone copy reports it
    # missing) are not for the packaged one: the next test is its own.
    with tempfile.TemporaryDirectory(prefix="vestrel-installed-") as folder:
        env = dict(os.environ, VESTREL_E2E_PLAYER=installed_player(folder))
        script = os.path.join(ARGS.source_dir, "tests", "e2e", "test_story_folders.py")
        code, output = run(sys.executable, script, "--build-dir", ARGS.build_dir, "--source-dir", ARGS.source_dir,
                           "--only", "test_story_from_windows_plays_with_the_stand_in_beside_the_player,"
                           "test_no_library_from_the_story_folder_runs", check=False, env=env)
    print(output.rstrip())
    xvfb.check(code == 0, "the story folder tests failed with the unpacked player")


def test_a_copy_of_the_packaged_player_takes_only_the_installed_library():
    """A download holding a story and a MIDI library laid out as an installation's, side by side, and
    the packaged player copied (or hard-linked) into the story's folder: it plays with the library of
    the installation and never loads the download's."""
    for how in ("copy", "hard link"):
        with tempfile.TemporaryDirectory(prefix="vestrel-download-") as download, xvfb.Xvfb() as server:
            story = os.path.join(download, "lantern")
            shutil.copytree(SAMPLE_DAT, os.path.join(story, "dat"))
            planted = os.path.join(download, "lib", multiarch(), "vestrel")
            os.makedirs(planted)
            library = xvfb.marker_library(planted, "GuruGuruSMF.so")
            marker = os.path.join(download, "marker-was-loaded")
            packaged = os.path.join(UNPACKED, "usr", "games", "vestrel")
            player_path = os.path.join(story, "vestrel")
            if how == "copy":
                shutil.copy(packaged, player_path)
            else:
                os.link(packaged, player_path)
            command = installed([player_path])
            with xvfb.Player(ARGS.build_dir, story, server, binary=shutil.which(command[0]), arguments=command[1:],
                             env={"VESTREL_MARKER": marker}) as player:
                window = player.find_window()
                player.close_window(window)
                code = player.wait(10)
                xvfb.check(code == 0, "%s: exit code %s; stderr: %s" % (how, code, player.stderr()))
            xvfb.check(os.path.exists(library) and not os.path.exists(marker),
                       "%s: the player loaded the download's library" % how)


def main():
    try:
        run("dpkg-deb", "-x", ARGS.deb, UNPACKED)
        return xvfb.run_tests([
            test_fields,
            test_file_list,
            test_lintian,
            test_hardening,
            test_unpacked_tree,
            test_unpacked_player_plays_the_unpacked_sample,
            test_unpacked_player_continues_the_sample,
            test_unpacked_player_plays_a_story_from_windows,
            test_a_copy_of_the_packaged_player_takes_only_the_installed_library,
        ])
    finally:
        shutil.rmtree(UNPACKED, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
