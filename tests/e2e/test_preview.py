"""vestrel-preview run as a process on small story folders: the pages listing, page images, the
contact sheet, every problem `check` reports with its line, and the command-line errors.

No X server is needed: the tool renders off-screen.
"""

import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

import bmp
import xvfb
from xvfb import check

ARGS = xvfb.parse_args()
PREVIEW = os.path.join(ARGS.build_dir, "tools", "vestrel-preview")
KEYS = {"step", "text", "picture", "image", "boxes", "quit"}
PICTURE_COLOUR = (40, 90, 200)  # red, green, blue


def bmp24(width, height, rgb):
    """A 24-bit BMP of one colour."""
    return bmp.rgb24(width, height, lambda x, y: rgb)


def read_bmp(path):
    """Reads one of the tool's 24-bit BMP files: rgb(x, y) with y counted from the top."""
    return xvfb.Pixels(*bmp.read_rgb24(path))


def run(args, cwd=None):
    """Runs the tool; returns (exit status, stdout, stderr) as text."""
    result = subprocess.run([PREVIEW] + args, cwd=cwd, capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def story_folder(story, files=None):
    return xvfb.StoryFolder(ARGS.build_dir, story=story, files=files)


def read_listing(out):
    with open(os.path.join(out, "pages.jsonl"), "rb") as handle:
        lines = handle.read().decode("utf-8").splitlines()
    return [json.loads(line) for line in lines]


def step(text=(), picture=None, image=False, boxes=(), quit=False):
    return {"text": list(text), "picture": picture, "image": image, "boxes": list(boxes), "quit": quit}


def error_box(text):
    return {"kind": "error", "caption": "Vestrel", "text": text}


PICTURES = {"pic.bmp": bmp24(200, 120, PICTURE_COLOUR)}

PAGE_CASES = [
    ("four text lines without blanks", "a\nb\nc\nd\n", {}, [
        step(["a", "b", "c"], image=True),
        step(["d"], image=True),
        step(["d"], quit=True),
    ]),
    ("blank lines before content are skipped", "a\n\n\nb\n", {}, [
        step(["a"], image=True),
        step(["b"], image=True),
        step(["b"], quit=True),
    ]),
    ("picture, #notext, marker and #end", "#cg pic.bmp\n#notext\n@\n#end\n", PICTURES, [
        step([], picture="pic.bmp", image=True),
        step([], picture="pic.bmp", quit=True),
    ]),
    ("first line #end ends at start-up", "#end\nnever shown\n", {}, [
        step([], quit=True),
    ]),
    ("missing picture mid-story: error box, then the story goes on",
     "#CG pic.bmp\na\n\n#cg gone.bmp\nb\n\nc\n", PICTURES, [
        step(["a"], picture="pic.bmp", image=True),
        step([], picture="pic.bmp", boxes=[error_box("ファイル dat\\gone.bmp は開けません.")]),
        step(["b"], picture="pic.bmp", image=True),
        step(["c"], picture="pic.bmp", image=True),
        step(["c"], picture="pic.bmp", quit=True),
    ]),
    ("missing story file", None, {}, [
        step([], boxes=[{"kind": "message", "caption": "MyScript",
                         "text": "『dat\\story.txt』が見つかりません。終了します。"}], quit=True),
    ]),
    ("quotes, backslashes, tabs, trail bytes and invalid bytes survive as JSON",
     'say "hi" \\ \ttab\n'.encode("cp932") + "表示する\n".encode("cp932") + b"\xff bad\n", {}, [
        step(['say "hi" \\ \ttab', "表示する", "\ufffd bad"], image=True),
        step([], quit=True),  # the third line closed the page; the end is read with nothing on it
    ]),
]


def test_pages_listing():
    for name, story, files, expected in PAGE_CASES:
        with story_folder(story, files) as folder:
            out = os.path.join(folder.path, "out")
            status, stdout, stderr = run(["pages", "--out", out, folder.path])
            check(status == 0, "%s: exit %d, %s" % (name, status, stderr))
            listing = read_listing(out)
            check(len(listing) == len(expected), "%s: %d steps, expected %d: %s" %
                  (name, len(listing), len(expected), listing))
            for number, (record, want) in enumerate(zip(listing, expected), start=1):
                check(set(record) == KEYS, "%s: keys %s" % (name, sorted(record)))
                check(record["step"] == number, "%s: step %s at position %d" % (name, record["step"], number))
                got = dict(record)
                del got["step"]
                want = dict(want, image="page-%03d.bmp" % number if want["image"] else None)
                check(got == want, "%s, step %d:\n got  %s\n want %s" % (name, number, got, want))
            written = sorted(f for f in os.listdir(out) if f.endswith(".bmp"))
            check(written == sorted(r["image"] for r in listing if r["image"]),
                  "%s: image files %s" % (name, written))
            for image in written:
                page = read_bmp(os.path.join(out, image))
                check((page.width, page.height) == (600, 400), "%s: %s is %dx%d" % (name, image, page.width, page.height))


def test_page_images_show_the_page():
    story = "#cg pic.bmp\n#notext\n\nText on a white page\n"
    with story_folder(story, PICTURES) as folder:
        out = os.path.join(folder.path, "out")
        check(run(["pages", "--out", out, folder.path])[0] == 0, "pages failed")
        picture = read_bmp(os.path.join(out, "page-001.bmp"))
        # The 200 x 120 picture sits at the top-left; the rest of the page is white.
        check(picture.rgb(0, 0) == PICTURE_COLOUR and picture.rgb(199, 119) == PICTURE_COLOUR,
              "picture corners %s %s" % (picture.rgb(0, 0), picture.rgb(199, 119)))
        check(picture.rgb(200, 0) == (255, 255, 255) and picture.rgb(0, 120) == (255, 255, 255),
              "beside and below the picture %s %s" % (picture.rgb(200, 0), picture.rgb(0, 120)))
        # The next page keeps the picture and draws its text in black from x = 50 on the first line.
        text = read_bmp(os.path.join(out, "page-002.bmp"))
        dark = [(x, y) for y in range(300, 319) for x in range(0, 600) if max(text.rgb(x, y)) < 80]
        check(dark, "no dark text pixels in the first text line")
        check(min(x for x, _ in dark) >= 50, "text starts left of x = 50: %s" % min(x for x, _ in dark))
        check(text.rgb(10, 10) == PICTURE_COLOUR, "picture gone on page 2: %s" % (text.rgb(10, 10),))


class SheetParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.images = []
        self.tags = set()
        self.text = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag == "img":
            self.images.append(dict(attrs)["src"])

    def handle_data(self, data):
        self.text.append(data)


def test_contact_sheet():
    story = "#cg pic.bmp\n一行目 <b>bold?</b> & more\n\n#cg gone.bmp\n二ページ目\n"
    with story_folder(story, PICTURES) as folder:
        out = os.path.join(folder.path, "out")
        check(run(["pages", "--out", out, folder.path])[0] == 0, "pages failed")
        listing = read_listing(out)
        with open(os.path.join(out, "index.html"), "rb") as handle:
            sheet = handle.read().decode("utf-8")
        parser = SheetParser()
        parser.feed(sheet)
        text = " ".join(parser.text)
        check(parser.images == [r["image"] for r in listing if r["image"]], "images %s" % parser.images)
        check("b" not in parser.tags, "page text was taken as markup")
        check("一行目 <b>bold?</b> & more" in text, "first page text missing from the sheet")
        check("二ページ目" in text, "second page text missing from the sheet")
        check("ファイル dat\\gone.bmp は開けません." in text, "error box missing from the sheet")
        for record in listing:
            check("Step %d" % record["step"] in text, "step %d missing from the sheet" % record["step"])


def test_story_folder_defaults_to_the_current_folder():
    with story_folder("only page\n") as folder:
        status, _, stderr = run(["pages", "--out", "here"], cwd=folder.path)
        check(status == 0, "pages in the current folder: %s" % stderr)
        check(read_listing(os.path.join(folder.path, "here"))[0]["text"] == ["only page"], "wrong listing")
        # A relative --out is taken from where the tool was started, not from the story folder.
        parent = os.path.dirname(folder.path)
        name = os.path.basename(folder.path)
        out = tempfile.mkdtemp(prefix="vestrel-preview-out-")
        try:
            status, _, stderr = run(["pages", "--out", os.path.relpath(out, parent), name], cwd=parent)
            check(status == 0, "pages with relative folders: %s" % stderr)
            check(os.path.exists(os.path.join(out, "pages.jsonl")), "listing not where --out pointed")
        finally:
            shutil.rmtree(out, ignore_errors=True)


# (name, story bytes or text, picture files, expected problems as (line, text in the message)).
CHECK_CASES = [
    ("a clean story", "#cg pic.bmp\n// a comment\n@ marker\nあいうえお\nline two  // note\n\n#notext\n#end\n"
     "\n// after the end\n@\n", PICTURES, []),
    ("#cg without a name", "a\n#cg\nb\n#CG   \n", {}, [
        (2, "#cg without a picture name"), (4, "#cg without a picture name")]),
    ("missing picture", "#cg gone.bmp\na\n", {}, [
        (1, 'picture "gone.bmp" is missing: ファイル dat\\gone.bmp は開けません')]),
    ("picture the reader rejects", "a\n#cg bad.bmp\n", {"bad.bmp": b"XY" + b"\0" * 60}, [
        (2, 'picture "bad.bmp" is rejected by the picture reader: ビットマップイメージが不正です')]),
    ("text wider than the picture", "short line\n" + "W" * 80 + "\n" + "あ" * 40 + "\n", {}, [
        (2, "runs off the right edge"), (3, "runs off the right edge")]),
    ("bytes that are not code page 932", b"fine\nok\x81\x20x\n\xffz\n", {}, [
        (2, "not valid code page 932 at column 3"), (3, "not valid code page 932 at column 1")]),
    ("text after #end", "a\n#end\n\n// comment\n@mark\nnever\nnor this\n", {}, [
        (6, "no reader gets here: the story ends at the #end on line 2")]),
    ("#end before the content of a page", "a\n\n#end\nb\n", {}, [
        (4, "no reader gets here: the story ends at the #end on line 3")]),
    ("a picture alone is no page", "#cg pic.bmp\n#end\n", PICTURES, [(2, "the story shows no page")]),
    ("an empty story", "", {}, [(1, "the story shows no page")]),
    ("comments only", "// nothing\n\n", {}, [(2, "the story shows no page")]),
    ("CR LF line ends keep the line numbers", b"a\r\nb\r\n\r\n#cg\r\n", {}, [(4, "#cg without a picture name")]),
    ("0x1A at the start of a line ends the text", b"a\n\x1a\n#cg\n", {}, []),
]


def test_check_problems():
    for name, story, files, expected in CHECK_CASES:
        with story_folder(story, files) as folder:
            status, stdout, stderr = run(["check", folder.path])
            lines = stdout.splitlines()
            check(status == (1 if expected else 0), "%s: exit %d\n%s%s" % (name, status, stdout, stderr))
            check(len(lines) == len(expected), "%s: got\n%s" % (name, stdout))
            for line, (number, message) in zip(lines, expected):
                prefix = "dat/story.txt:%d: " % number
                check(line.startswith(prefix) and message in line,
                      "%s: %r, expected %r and %r" % (name, line, prefix, message))
            check(sorted(os.listdir(folder.dat)) == sorted(["story.txt"] + list(files)),
                  "%s: check changed the story folder" % name)


def test_check_missing_story_file():
    with story_folder(None) as folder:
        status, stdout, _ = run(["check", folder.path])
        check(status == 1, "exit %d" % status)
        check(stdout == "dat/story.txt: the story file is missing (the player says it is not found and ends)\n",
              "output %r" % stdout)


def test_argument_errors():
    with story_folder("page\n") as folder:
        out = os.path.join(folder.path, "never")
        story_file = os.path.join(folder.dat, "story.txt")
        frames = ["frames", "--count", "1", "--out", out, folder.path, "--seed"]
        cases = [
            ([], "no command given"),
            (["bogus"], "unknown command 'bogus'"),
            (["pages", "--out", out, os.path.join(folder.path, "nowhere")], "was not found"),
            (["check", story_file], "is no archive that can be read"),
            (["pages", folder.path], "--out is required"),
            (["pages", folder.path, "--out"], "--out needs a value"),
            (["pages", "--out", out, "--zoom", "2", folder.path], "unknown option '--zoom'"),
            (["pages", "--out", out, folder.path, folder.path], "more than one story:"),
            (["check", "--out", out, folder.path], "unknown option '--out'"),
            (["frames", "--count", "1", "--out", out, folder.path], "--seed is required"),
            (["frames", "--seed", "1", "--out", out, folder.path], "--count is required"),
            (["frames", "--seed", "1", "--seed", "2", "--count", "1", "--out", out, folder.path], "given twice"),
        ]
        cases += [(frames + [seed], "--seed must be a whole number from 0 to 4294967295")
                  for seed in ["4294967296", "-1", "abc", "", "0x10", "+5", "99999999999999999999"]]
        cases += [(["frames", "--seed", "1", "--out", out, folder.path, "--count", count], "--count must be")
                  for count in ["0", "-3", "x", "100001", "2.5"]]
        cases += [(["pages", "--out", out, folder.path, "--max", count], "--max must be") for count in ["0", "x", "-1"]]
        cases += [(["pages", "--all", "--max", "3", "--out", out, folder.path], "exclude each other")]
        for args, message in cases:
            status, stdout, stderr = run(args)
            check(status == 2, "%s: exit %d" % (args, status))
            check(message in stderr and stdout == "", "%s: stderr %r stdout %r" % (args, stderr, stdout))
        check(not os.path.exists(out), "a usage error created the output folder")


def test_pages_writes_at_most_its_limit():
    # 130 pages: 131 steps with the click that ends the program.
    story = "".join("page %d\n@\n" % n for n in range(1, 131)) + "#end\n"
    cases = [
        # (options, steps written, pages left out)
        ([], 100, 30),
        (["--max", "7"], 7, 123),
        (["--all"], 131, 0),
    ]
    with story_folder(story) as folder:
        for options, steps, left_out in cases:
            out = os.path.join(folder.path, "out")
            status, _, stderr = run(["pages"] + options + ["--out", out, folder.path])
            listing = read_listing(out)
            images = [name for name in os.listdir(out) if name.startswith("page-")]
            check(status == 0 and len(listing) == steps and len(images) == min(steps, 130),
                  "%s: exit %d, %d steps, %d images" % (options, status, len(listing), len(images)))
            if left_out:
                check("%d more pages of the story were left out" % left_out in stderr, "%s: stderr %r" % (options, stderr))
            else:
                check(stderr == "", "%s: stderr %r" % (options, stderr))
            shutil.rmtree(out)


def test_story_over_the_size_limit_names_the_file_and_the_limit():
    with story_folder("page\n") as folder:
        # Sparse: 300 MB on paper, next to nothing on disk.
        os.truncate(os.path.join(folder.dat, "story.txt"), 300 << 20)
        out = os.path.join(folder.path, "out")
        message = "ファイル dat\\story.txt は大きすぎます (上限 256 MiB)"
        for args in (["pages", "--out", out, folder.path], ["frames", "--seed", "1", "--count", "1", "--out", out,
                                                                folder.path], ["check", folder.path]):
            status, stdout, stderr = run(args)
            check(status == 1 and message in stdout + stderr, "%s: exit %d, %r" % (args[0], status, stdout + stderr))
        check(not os.path.exists(out), "pages or frames wrote output for a story they cannot read")


def test_check_reports_a_missing_midi_library():
    # A copy of the tool alone in a folder of a folder: no MIDI library where the player would look.
    with story_folder("page\n") as folder:
        os.makedirs(os.path.join(folder.path, "bin"))
        lone = shutil.copy(PREVIEW, os.path.join(folder.path, "bin"))
        result = subprocess.run([lone, "check", folder.path], capture_output=True, timeout=120)
        lines = result.stdout.decode("utf-8").splitlines()
        check(result.returncode == 1 and len(lines) == 1
              and lines[0].startswith("GuruGuruSMF.so: The MIDI library GuruGuruSMF.so was not found; looked for: "
                                      + folder.path + "/"),
              "exit %d, output %r" % (result.returncode, lines))


def test_help_and_seed_bounds():
    for args, words in [(["--help"], ["pages", "frames", "check"]), (["pages", "--help"], ["pages.jsonl", "--max", "--all"]),
                        (["frames", "--help"], ["--seed", "--each"]), (["check", "--help"], ["dat/story.txt:LINE"])]:
        status, stdout, _ = run(args)
        check(status == 0 and stdout.startswith("Usage: vestrel-preview"), "%s: exit %d %r" % (args, status, stdout))
        for word in words:
            check(word in stdout, "%s: help does not mention %s" % (args, word))
    with story_folder("page\n") as folder:
        for seed in ["0", "4294967295"]:
            out = os.path.join(folder.path, "seed-" + seed)
            status, _, stderr = run(["frames", "--seed", seed, "--count", "2", "--out", out, folder.path])
            check(status == 0, "seed %s: %s" % (seed, stderr))
            check(sorted(os.listdir(out)) == ["frame-2.bmp"], "seed %s wrote %s" % (seed, os.listdir(out)))
            frame = read_bmp(os.path.join(out, "frame-2.bmp"))
            check((frame.width, frame.height) == (600, 400), "frame size")


def test_sample_story():
    """The bundled story passes the check and plays to its end without a box."""
    sample = os.path.join(ARGS.source_dir, "sample")
    status, stdout, stderr = run(["check", sample])
    check(status == 0 and stdout == "", "check of the sample: exit %d\n%s%s" % (status, stdout, stderr))
    out = tempfile.mkdtemp(prefix="vestrel-preview-sample-")
    try:
        check(run(["pages", "--out", out, sample])[0] == 0, "pages of the sample failed")
        listing = read_listing(out)
        check(all(not r["boxes"] for r in listing), "the sample showed boxes")
        check(all(r["image"] for r in listing[:-1]) and listing[-1]["quit"], "the sample does not page to its end")
        check(sum(1 for r in listing if r["image"]) >= 8, "the sample has fewer than eight pages")
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    check(os.path.exists(PREVIEW), "build vestrel-preview first: %s" % PREVIEW)
    sys.exit(xvfb.run_tests([
        test_pages_listing,
        test_page_images_show_the_page,
        test_contact_sheet,
        test_story_folder_defaults_to_the_current_folder,
        test_check_problems,
        test_check_missing_story_file,
        test_argument_errors,
        test_pages_writes_at_most_its_limit,
        test_story_over_the_size_limit_names_the_file_and_the_limit,
        test_check_reports_a_missing_midi_library,
        test_help_and_seed_bounds,
        test_sample_story,
    ]))
