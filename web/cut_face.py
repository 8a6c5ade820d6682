#!/usr/bin/env python3
"""web/cut_face.py -- cuts the web page's face into pieces of characters, so that a story's first page
needs only the pieces that hold its characters.

Each piece is the face with every table it has, cut by fontTools' subsetter to some of its
characters: the outlines, their instructions, the font and control value programs, the metrics and
the header stay as they are, so FreeType draws each glyph from a piece exactly as from the whole
face. The pieces are a font derived from the face, and the face's licence
lets no derived font carry the face's name: they are named FAMILY in their name table (copyright,
version and licence stay). Only characters of code page 932 that the face has are kept (the others
can never be drawn). The first piece holds the letters, kana, punctuation and symbols of
everyday text, the second the other symbols; the kanji follow, the most frequent first (by the
newspaper frequency ranks of Debian's kanjidic), then the rest in code page order, a hundred and
twenty to a piece.

The table from code to piece goes to the page as JSON: for each single byte and for each lead and
trail byte pair of code page 932, the piece holding its character (a digit of DIGITS), or NONE for
a code that forms no character or one the face lacks (every piece draws those alike, with the
face's .notdef).

Usage: cut_face.py --face FACE --ranks KANJIDIC --out FOLDER --prefix NAME --family FAMILY --facts FILE
                   -- LISTER...
  LISTER is the command of cp932-characters (the web build's runs under Node); NAME is what the
  pieces' file names start with.
"""

import argparse
import io
import json
import os
import re
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# The most frequent kanji, which nearly every story uses, make one piece; the others go this many to
# a piece, so that a rare kanji brings few others along (the whole face is some sixty pieces, a few
# dozen requests to keep offline).
FREQUENT_KANJI = 400
KANJI_PER_PIECE = 120
# The table names piece N by DIGITS[N]; NONE (no digit) stands for no piece.
DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
NONE = "-"
# The name table's records that name the font: family, unique identifier, full name, PostScript
# name, and the typographic family and full names where a face has them.
NAMING_IDS = {1, 3, 4, 6, 16, 18, 21}


def read_characters(lister):
    """The lead bytes, and each code's code point, from what cp932-characters prints."""
    leads, characters = [], {}
    listing = subprocess.run(lister, check=True, capture_output=True, encoding="ascii").stdout
    for line in listing.splitlines():
        code, character = line.split()
        if character == "-":
            leads.append(int(code, 16))
        else:
            characters[int(code, 16)] = int(character, 16)
    return leads, characters


def read_ranks(path):
    """Each kanji's frequency rank (1 the most frequent) from kanjidic, which is in EUC-JP."""
    ranks = {}
    with open(path, encoding="euc_jp") as dictionary:
        for line in dictionary:
            found = re.search(r" F(\d+)", line)
            if not line.startswith("#") and found:
                ranks[ord(line[0])] = int(found.group(1))
    return ranks


def is_kanji(code_point):
    return 0x3400 <= code_point <= 0x9FFF or 0xF900 <= code_point <= 0xFAFF


def is_common_symbol(code_point):
    """Letters, kana, punctuation, arrows and shapes of everyday text (not Greek or Cyrillic letters,
    mathematical signs, box drawing, circled numbers, units and the like)."""
    return (code_point < 0x100 or 0x2010 <= code_point <= 0x206F or 0x2190 <= code_point <= 0x21FF
            or 0x25A0 <= code_point <= 0x26FF or 0x3000 <= code_point <= 0x30FF or 0xFF00 <= code_point <= 0xFFEF)


def group_characters(characters, covered, ranks):
    """The pieces as lists of code points: the everyday symbols, the other symbols, the most
    frequent kanji, then the others, by frequency and then in code page order."""
    first_code = {}
    for code, code_point in sorted(characters.items()):
        if code_point in covered:
            first_code.setdefault(code_point, code)
    symbols = sorted(c for c in first_code if not is_kanji(c))
    kanji = sorted((c for c in first_code if is_kanji(c)),
                   key=lambda c: (ranks.get(c, len(ranks) + 1), first_code[c]))
    pieces = [[c for c in symbols if is_common_symbol(c)], [c for c in symbols if not is_common_symbol(c)],
              kanji[:FREQUENT_KANJI]]
    rest = kanji[FREQUENT_KANJI:]
    pieces += [rest[i:i + KANJI_PER_PIECE] for i in range(0, len(rest), KANJI_PER_PIECE)]
    return pieces


def subset_options():
    options = subset.Options()
    # Everything FreeType draws with stays as it is: the glyphs' instructions and the hinting
    # tables, the .notdef glyph's outline, the glyphs' bounding boxes as the face has them (the
    # hinting starts from them), the vertical metrics.
    options.hinting = True
    options.notdef_outline = True
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.prune_unicode_ranges = False
    # The names, with the face's copyright and licence, whole.
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    # Nothing draws with the layout tables, or with glyph names.
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF"]
    options.glyph_names = False
    return options


def cut_piece(face_path, code_points, family):
    face = TTFont(face_path)
    subsetter = subset.Subsetter(subset_options())
    subsetter.populate(unicodes=code_points)
    subsetter.subset(face)
    for record in face["name"].names:
        if record.nameID in NAMING_IDS:
            record.string = family
    out = io.BytesIO()
    face.save(out)
    return out.getvalue()


def code_table(leads, characters, piece_of):
    """For each single byte, and for each lead byte each trail byte, the piece digit or NONE."""
    def digit(code):
        piece = piece_of.get(characters.get(code))
        return NONE if piece is None else DIGITS[piece]
    single = "".join(NONE if byte in leads else digit(byte) for byte in range(256))
    pairs = {}
    for lead in leads:
        # Every lead byte is a key, also of a row without characters: the page pairs it with the next byte.
        pairs[str(lead)] = "".join(digit(lead << 8 | trail) for trail in range(256)).rstrip(NONE)
    return single, pairs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--face", required=True)
    parser.add_argument("--ranks", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--family", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("lister", nargs="+")
    arguments = parser.parse_args()

    leads, characters = read_characters(arguments.lister)
    covered = set(TTFont(arguments.face).getBestCmap())
    pieces = group_characters(characters, covered, read_ranks(arguments.ranks))
    if len(pieces) > len(DIGITS):
        sys.exit(f"cut_face.py: {len(pieces)} pieces, more than the table can name")
    os.makedirs(arguments.out, exist_ok=True)
    names = []
    for number, code_points in enumerate(pieces):
        name = f"{arguments.prefix}-{number:02d}.ttf"
        with open(os.path.join(arguments.out, name), "wb") as piece:
            piece.write(cut_piece(arguments.face, code_points, arguments.family))
        names.append(name)
    piece_of = {c: number for number, code_points in enumerate(pieces) for c in code_points}
    single, pairs = code_table(leads, characters, piece_of)
    with open(arguments.facts, "w", encoding="ascii") as facts:
        json.dump({"pieces": names, "digits": DIGITS, "single": single, "pairs": pairs}, facts, separators=(",", ":"))


if __name__ == "__main__":
    main()
