#!/usr/bin/env python3
"""Writes the small story archives the unit tests read (tests/unit/archive_test.cpp) and the
archive fuzzer starts from: python3 tests/data/archives/make_archives.py (run from anywhere)."""

import os
import struct
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "e2e"))
import archives  # noqa: E402


def bmp(width, height, rgb):
    """A 24-bit BMP of one colour."""
    row = bytes(rgb[::-1]) * width
    row += b"\0" * (-len(row) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


STORY = "#cg 海.bmp\n海だ。\n@\n#cg 表.bmp\n表だ。\n#end\n".encode("cp932")
SEA, TABLE = bmp(2, 2, (20, 60, 200)), bmp(2, 2, (30, 160, 60))
# Japanese names (表 ends in the byte 0x5C, "\"), a folder around dat/, and what macOS and hidden
# files add beside a story.
JAPANESE = {"物語/dat/story.txt": STORY, "物語/dat/海.bmp": SEA, "物語/dat/表.bmp": TABLE,
            "__MACOSX/物語/dat/._海.bmp": b"\0\5\26\7", "物語/.DS_Store": b"\0\0\0\1Bud1"}
# A story folder whose name decomposes ("が" is "か" and a combining mark in macOS's names).
MACOS = {name.replace("物語", "ものがたり"): data for name, data in JAPANESE.items()}
STORY_FILES = {"dat/story.txt": STORY, "dat/海.bmp": SEA, "dat/表.bmp": TABLE}


def damaged_directory(packed):
    """The zip with its central directory's second entry's signature broken."""
    second = packed.index(b"PK\1\2", packed.index(b"PK\1\2") + 4)
    return packed[:second] + b"XX" + packed[second + 2:]


def past_the_end(packed):
    """The stored zip with its last file's sizes, in its local header and in the central directory,
    made 64 KiB larger than the archive holds."""
    out = bytearray(packed)
    local = packed.rindex(b"PK\3\4")
    central = packed.rindex(b"PK\1\2")
    for at in (local + 18, central + 20):  # the compressed and uncompressed sizes
        for field in (at, at + 4):
            size = struct.unpack_from("<I", out, field)[0]
            struct.pack_into("<I", out, field, size + (64 << 10))
    return bytes(out)


FILES = {
    # The same story as the systems that stories come from pack it.
    "cp932.zip": archives.zip_bytes(JAPANESE, names="cp932"),
    "utf8.zip": archives.zip_bytes(JAPANESE, names="utf-8"),
    "infozip.zip": archives.zip_bytes(JAPANESE, names="utf-8-unmarked"),
    "macos.zip": archives.zip_bytes(MACOS, names="macos"),
    "story.lzh": archives.lzh_bytes(JAPANESE),
    "level1.lzh": archives.lzh_bytes(JAPANESE, level=1),
    "level2.lzh": archives.lzh_bytes(JAPANESE, level=2),
    "zip64.zip": archives.zip_bytes(JAPANESE, zip64=True),
    # Unmarked names of two encodings (UTF-8 and code page 932), and unmarked UTF-8 that code page
    # 932 cannot hold.
    "mixed.zip": archives.zip_entries([("dat/story.txt", "cp932", STORY), ("dat/海.bmp", "utf-8-unmarked", SEA),
                                       ("dat/表.bmp", "cp932", TABLE)]),
    "beyond-cp932.zip": archives.zip_bytes({"dat/story.txt": STORY, "dat/\U0001F30A.bmp": SEA, "dat/海.bmp": SEA},
                                           names="utf-8-unmarked"),
    # A story folder with a film beside dat/, and a second dat/ deeper down: neither is the story's.
    "beside.zip": archives.zip_bytes({"物語/dat/story.txt": STORY, "物語/Dat/海.bmp": SEA, "物語/film.mpg": b"\0" * 64,
                                      "物語/extra/dat/表.bmp": TABLE}),
    # A story whose files say they are protected by a password.
    "password.zip": archives.zip_bytes({"dat/story.txt": STORY, "dat/海.bmp": SEA}, encrypted=True,
                                       compression=zipfile.ZIP_STORED),
    # Entries that would reach outside the story folder; the story's own story.txt is harmless.
    "traversal.zip": archives.zip_bytes({"../dat/story.txt": b"outside\n", "/dat/evil.bmp": SEA,
                                         "dat/../../x.txt": b"x", "dat/story.txt": b"inside\n"}, names="utf-8"),
    "two-stories.zip": archives.zip_bytes({"a/dat/story.txt": b"a\n", "b/DAT/Story.txt": b"b\n"}),
    "no-story.zip": archives.zip_bytes({"story/pictures/sea.bmp": SEA, "dat/story.bak": b"x\n"}),
    "damaged.zip": archives.zip_bytes(JAPANESE)[:300],
    # A central directory whose second entry is no entry.
    "damaged-directory.zip": damaged_directory(archives.zip_bytes(JAPANESE)),
    # The last file's data said to run on past the end of the archive.
    "past-the-end.zip": past_the_end(archives.zip_bytes(STORY_FILES, compression=zipfile.ZIP_STORED)),
}

for name, data in FILES.items():
    with open(os.path.join(HERE, name), "wb") as handle:
        handle.write(data)
