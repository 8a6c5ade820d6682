#!/usr/bin/env python3
"""Writes a large story for the benchmarks and the by-hand checks of stories of any size: one
distinct full-size picture a page (600 x 400, 24 bits, 720 KB each), as a folder, a zip or an LHA
archive, so the same story can be played and measured in each form.

Each picture is noise that no archiver can shrink much (as photographs are), under a band along its
top whose colour tells the picture's number, so a screenshot says which picture a page shows:
picture n has the band (n % 256, n // 256 % 256, 200).

    python3 bench/large_story.py OUT --pictures 560            # OUT/dat/story.txt, OUT/dat/p0000.bmp, ...
    python3 bench/large_story.py OUT.zip --pictures 560        # the same story zipped (deflate)
    python3 bench/large_story.py OUT.lzh --pictures 560        # LHA, stored, level 2 headers
    python3 bench/large_story.py OUT --pictures 3 --pages 50000  # many pages, the pictures in turn

560 pictures make about 400 MB. Only the Python standard library is used; the same seed gives the
same bytes.
"""

import argparse
import os
import random
import struct
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "e2e"))
import archives  # noqa: E402
import bmp  # noqa: E402

WIDTH, HEIGHT = 600, 400
BAND_ROWS = 40


def band_colour(number):
    """The colour of the band along the top of picture number (r, g, b)."""
    return (number % 256, number // 256 % 256, 200)


def picture(number, seed):
    """Picture number as a 24-bit BMP: noise below a band of its own colour."""
    noise = random.Random(seed * 100003 + number)
    row_bytes = WIDTH * 3
    r, g, b = band_colour(number)
    band = bytes((b, g, r)) * WIDTH
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up, as BMP files store them
        rows.append(bmp.padded(band if y < BAND_ROWS else noise.randbytes(row_bytes)))
    return bmp.file_bytes(WIDTH, HEIGHT, 24, bmp.BI_RGB, [], b"".join(rows))


def script(pictures, pages):
    """The story's script (code page 932): page n shows picture n % pictures and two lines."""
    lines = []
    for page in range(1, pages + 1):
        lines.append(f"#cg p{(page - 1) % pictures:04d}.bmp")
        lines.append(f"{page} ページ目：絵 {(page - 1) % pictures} 番。")
        lines.append(f"Page {page} of {pages}.")
        lines.append("")
    lines.append("#end")
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


def story_files(pictures, pages, seed):
    """The story's files in order, {path below the story folder: bytes}, made as they are asked for."""
    yield "dat/story.txt", script(pictures, pages)
    for number in range(pictures):
        yield f"dat/p{number:04d}.bmp", picture(number, seed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out", help="a folder, or a file ending in .zip or .lzh")
    parser.add_argument("--pictures", type=int, default=560, help="distinct pictures (default 560, about 400 MB)")
    parser.add_argument("--pages", type=int, default=0, help="pages (default: one a picture)")
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    pages = options.pages or options.pictures
    files = story_files(options.pictures, pages, options.seed)
    if options.out.endswith(".zip"):
        with zipfile.ZipFile(options.out, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
            for path, data in files:
                archive.writestr(path, data)
    elif options.out.endswith((".lzh", ".lha")):
        with open(options.out, "wb") as out:
            for path, data in files:
                out.write(archives.lzh_bytes({path: data}, level=2)[:-1])  # each without the end mark
            out.write(b"\0")
    else:
        for path, data in files:
            target = os.path.join(options.out, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
