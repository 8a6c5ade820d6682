#!/usr/bin/env python3
"""The desktop entry as a desktop with no defaults set takes it: installed beside another program
that opens folders and zips (a file manager and an archiver in one, named to come after Vestrel, as
xarchiver and pcmanfm do), in a data folder of the test's own, the other program stays the default
for folders and zips (xdg-mime and gio agree), Vestrel is not offered for them, and it stays the
program for LHA archives.
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()
APP_ID = "org.vestrel.Vestrel"
ENTRY = os.path.join(ARGS.build_dir, "packaging", APP_ID + ".desktop")
OTHER_ID = "xfiles.desktop"
OTHER = """[Desktop Entry]
Type=Application
Name=Files
Exec=true %U
MimeType=inode/directory;application/zip;
"""


def test_the_entry_never_becomes_the_default_for_folders_or_zips():
    with tempfile.TemporaryDirectory(prefix="vestrel-desktop-") as root:
        applications = os.path.join(root, "share", "applications")
        os.makedirs(applications)
        # The entry as installed, but for the player's place: gio offers only programs that exist.
        with open(ENTRY) as handle:
            entry = handle.read()
        player = os.path.join(ARGS.build_dir, "app", "vestrel")
        with open(os.path.join(applications, APP_ID + ".desktop"), "w") as handle:
            handle.write(re.sub(r"^Exec=\S+", "Exec=" + player, entry, flags=re.MULTILINE))
        with open(os.path.join(applications, OTHER_ID), "w") as handle:
            handle.write(OTHER)
        subprocess.run(["update-desktop-database", applications], check=True)
        # The system's MIME types (their aliases), and no other program.
        os.symlink("/usr/share/mime", os.path.join(root, "share", "mime"))
        # This desktop and no other: no user's choices, no system's.
        env = {"PATH": os.environ["PATH"], "HOME": root, "XDG_DATA_HOME": os.path.join(root, "home"),
               "XDG_DATA_DIRS": os.path.join(root, "share"), "XDG_CONFIG_HOME": os.path.join(root, "config"),
               "XDG_CONFIG_DIRS": os.path.join(root, "etc")}

        def ask(*command):
            return subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout.strip()

        cases = {"inode/directory": OTHER_ID, "application/zip": OTHER_ID,
                 "application/x-lzh-compressed": APP_ID + ".desktop", "application/x-lha": APP_ID + ".desktop"}
        for mime, expected in cases.items():
            default = ask("xdg-mime", "query", "default", mime)
            xvfb.check(default == expected, "xdg-mime: the default for %s is %r" % (mime, default))
            said = ask("gio", "mime", mime)
            xvfb.check(said.splitlines()[0].endswith(expected), "gio: %s" % said)
            offered = APP_ID + ".desktop" in said
            xvfb.check(offered == (expected != OTHER_ID), "gio offers Vestrel for %s: %s" % (mime, said))


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([test_the_entry_never_becomes_the_default_for_folders_or_zips]))
