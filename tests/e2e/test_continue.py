#!/usr/bin/env python3
"""End to end: the reader's place. Turn three pages and close; reopened, the story asks in a box
whether to continue: Return continues at the fourth page, No (Escape) starts at the first and keeps
the place until a page is turned; Tab and the arrows move between the box's buttons and Space presses
the one chosen; the box follows the desktop's scale, and the question is not copied to standard error; vestrel --continue shows the fourth without asking; a changed story
starts at its first page; a state folder that cannot be written, or none at all, still plays, with
one line on standard error; a state folder that fills up and is freed again catches the place up at
the next turn, and the story read to its end on a full folder leaves no place. Set VESTREL_E2E_SHOTS
to keep a screenshot of the box.
"""

import contextlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bmp  # noqa: E402
import xvfb  # noqa: E402

ARGS = xvfb.parse_args()

# One colour a page, so a screenshot tells the page.
COLOURS = [(200, 30, 30), (30, 160, 60), (40, 60, 200), (220, 200, 40), (150, 40, 160), (40, 180, 190)]
PICTURES = {"page%d.bmp" % n: bmp.rgb24(600, 400, lambda x, y, c=colour: c) for n, colour in enumerate(COLOURS, 1)}
STORY = "".join("#cg page%d.bmp\n#notext\n@\n" % n for n in range(1, len(COLOURS) + 1)) + "#end\n"


def close(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def shows_page(player, window, number):
    """Waits until the window shows page number (1 for the first)."""
    colour = COLOURS[number - 1]
    xvfb.wait_until(lambda: close(player.screenshot(window).rgb(300, 200), colour), 15, interval=0.3,
                    what="page %d" % number)


def question_ink(shot):
    """Dark pixels of the box's text: those above its buttons (its lower third) on its light face."""
    return sum(1 for y in range(shot.height * 2 // 3) for x in range(shot.width) if xvfb.brightness(shot.rgb(x, y)) < 100)


def play(server, folder, state, arguments=(), clicks=0, first_page=1, answer=(), env=None, box_size=None):
    """Starts the player in the folder (with env, else XDG_STATE_HOME set to state; pressing the keys of
    answer on the box that asks whether to continue, which must then appear first, and noting its size
    in box_size), checks its first page, clicks through clicks pages (checking each) and closes it;
    returns its standard error."""
    env = env or {"XDG_STATE_HOME": state}
    with xvfb.Player(ARGS.build_dir, folder, server, env=env, arguments=list(arguments)) as player:
        if answer:
            box = player.find_window()
            ink = question_ink(player.screenshot(box, keep_as="continue-box"))
            xvfb.check(ink > 200, "the box that asks whether to continue shows %d text pixels" % ink)
            if box_size is not None:
                box_size.update(player.geometry(box))
            for key in answer:
                player.key(box, key)
            window = player.find_window(besides=(box,))
        else:
            window = player.find_window()
        shows_page(player, window, first_page)
        for click in range(1, clicks + 1):
            player.click(window, 300, 200)
            shows_page(player, window, first_page + click)
        player.close_window(window)
        code = player.wait(10)
        xvfb.check(code == 0, "exit code %s; stderr: %s" % (code, player.stderr()))
        xvfb.check("Continue" not in player.stderr(), "the question went to standard error: %r" % player.stderr())
        return player.stderr()


def test_continue_shows_the_fourth_page_after_three_turns():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=STORY, files=PICTURES) as folder:
        state = os.path.join(folder.path, "state")
        play(server, folder.path, state, clicks=3)
        places = os.listdir(os.path.join(state, "vestrel"))
        xvfb.check(len(places) == 1, "places kept: %s" % places)
        # Reopened, it asks: Return continues at the fourth page; No starts at page one and keeps the
        # place until a page is turned; --continue and --page ask nothing.
        place = os.path.join(state, "vestrel", places[0])
        with open(place) as handle:
            xvfb.check(handle.read() == "3\n", "the place records %r" % open(place).read())
        play(server, folder.path, state, first_page=4, answer=["Return"])
        play(server, folder.path, state, first_page=1, answer=["Escape"])
        with open(place) as handle:
            xvfb.check(handle.read() == "3\n", "after a start at page one the place records %r" % open(place).read())
        # The keys a desktop's boxes take: Tab and the arrows choose a button, Space presses it.
        for keys, page in ((["Tab", "space"], 1), (["Right", "Left", "space"], 4), (["Down", "Return"], 1)):
            play(server, folder.path, state, first_page=page, answer=keys)
        play(server, folder.path, state, arguments=["--page", "2"], first_page=2)
        play(server, folder.path, state, arguments=["--continue"], first_page=4)
        # A changed story is a new one.
        with open(os.path.join(folder.dat, "story.txt"), "ab") as handle:
            handle.write(b"// changed\n")
        play(server, folder.path, state, arguments=["--continue"], first_page=1)


def test_the_box_follows_the_desktops_scale():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=STORY, files=PICTURES) as folder:
        state = os.path.join(folder.path, "state")
        play(server, folder.path, state, clicks=3)
        sizes = []
        for scale in ("1", "2"):
            size = {}
            play(server, folder.path, state, first_page=1, answer=["Escape"], box_size=size,
                 env={"XDG_STATE_HOME": state, "GDK_SCALE": scale})
            sizes.append(size)
        # Text twice as large is about twice as wide: its glyphs are fitted to the pixels at each size.
        ratios = [sizes[1][side] / sizes[0][side] for side in ("width", "height")]
        xvfb.check(all(1.9 <= ratio <= 2.1 for ratio in ratios), "the box at scales 1 and 2: %s" % sizes)


def test_the_end_clears_the_place():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=STORY, files=PICTURES) as folder:
        state = os.path.join(folder.path, "state")
        play(server, folder.path, state, clicks=4)
        env = {"XDG_STATE_HOME": state}
        with xvfb.Player(ARGS.build_dir, folder.path, server, env=env, arguments=["--continue"]) as player:
            window = player.find_window()
            shows_page(player, window, 5)
            player.click(window, 300, 200)
            shows_page(player, window, 6)
            player.click(window, 300, 200)
            xvfb.check(player.wait(10) == 0, "exit code %s" % player.process.returncode)
        xvfb.check(os.listdir(os.path.join(state, "vestrel")) == [], "the place outlived the story's end")


def test_a_state_folder_that_cannot_be_written_still_plays():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=STORY, files=PICTURES) as folder:
        # A file where the state folder would go: nothing can be made there (root ignores modes).
        blocked = os.path.join(folder.path, "blocked")
        with open(blocked, "w") as handle:
            handle.write("not a folder")
        said = play(server, folder.path, blocked, clicks=3)
        lines = [line for line in said.splitlines() if "place" in line]
        xvfb.check(len(lines) == 1 and "not kept" in lines[0], "standard error: %r" % said)
        # No state folder at all (neither XDG_STATE_HOME nor HOME): the same one line, saying why.
        said = play(server, folder.path, None, clicks=1, env={"XDG_STATE_HOME": None, "HOME": None})
        lines = [line for line in said.splitlines() if "place" in line]
        xvfb.check(len(lines) == 1 and "not kept" in lines[0] and "HOME" in lines[0], "standard error: %r" % said)


@contextlib.contextmanager
def state_folder_that_fills(path):
    """A state folder that fill() makes unwritable and free() writable again: a small tmpfs filled with
    a file and emptied, where the test may mount one, else a folder made read-only and writable again
    (which root would ignore). Yields None where neither can be done."""
    os.makedirs(path)
    if os.geteuid() == 0:
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs", path],
                          stderr=subprocess.DEVNULL).returncode != 0:
            yield None
            return
        filler = os.path.join(path, "filler")

        def fill():
            descriptor = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_APPEND)
            with contextlib.suppress(OSError):
                while True:
                    os.write(descriptor, b"\0" * 4096)
            os.close(descriptor)

        def free():
            os.remove(filler)
        try:
            yield fill, free
        finally:
            subprocess.run(["umount", path])
    else:
        places = os.path.join(path, "vestrel")
        os.makedirs(places)
        try:
            yield lambda: os.chmod(places, 0o500), lambda: os.chmod(places, 0o700)
        finally:
            os.chmod(places, 0o700)


def test_a_full_state_folder_catches_up_and_the_end_still_forgets():
    with xvfb.Xvfb() as server, xvfb.StoryFolder(ARGS.build_dir, story=STORY, files=PICTURES) as folder:
        state = os.path.join(folder.path, "state")
        with state_folder_that_fills(state) as filling:
            if filling is None:
                print("skipped: root without mount, so no folder here can be filled")
                return
            fill, free = filling
            places = os.path.join(state, "vestrel")

            def recorded():
                names = [name for name in os.listdir(places) if name.endswith(".place")]
                return open(os.path.join(places, names[0])).read() if names else None

            with xvfb.Player(ARGS.build_dir, folder.path, server, env={"XDG_STATE_HOME": state}) as player:
                window = player.find_window()
                shows_page(player, window, 1)
                for page in (2, 3):
                    player.click(window, 300, 200)
                    shows_page(player, window, page)
                xvfb.check(recorded() == "2\n", "before the folder filled the place records %r" % recorded())
                fill()
                for page in (4, 5):
                    player.click(window, 300, 200)
                    shows_page(player, window, page)
                xvfb.wait_until(lambda: "not kept" in player.stderr(), 10, what="the line on standard error")
                xvfb.check(recorded() == "2\n", "on the full folder the place records %r" % recorded())
                free()
                player.click(window, 300, 200)
                shows_page(player, window, 6)
                xvfb.check(recorded() == "5\n", "freed, the place records %r" % recorded())
                # Full again to the end: the place goes all the same, and no copy stays beside it.
                fill()
                player.click(window, 300, 200)
                xvfb.check(player.wait(10) == 0, "exit code %s; stderr: %s" % (player.process.returncode, player.stderr()))
                said = [line for line in player.stderr().splitlines() if "place" in line]
                xvfb.check(len(said) == 2 and "not kept" in said[0] and "kept again" in said[1],
                           "standard error: %r" % player.stderr())
            xvfb.check(os.listdir(places) == [], "the end left %s" % os.listdir(places))


if __name__ == "__main__":
    sys.exit(xvfb.run_tests([
        test_continue_shows_the_fourth_page_after_three_turns,
        test_the_box_follows_the_desktops_scale,
        test_the_end_clears_the_place,
        test_a_state_folder_that_cannot_be_written_still_plays,
        test_a_full_state_folder_catches_up_and_the_end_still_forgets,
    ]))
