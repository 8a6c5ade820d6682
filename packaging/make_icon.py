#!/usr/bin/env python3
"""Draws Vestrel's 256 x 256 application icon and writes it as a PNG file, and as the Windows
icon file that vestrel.exe carries among its resources (256, 48, 32 and 16 pixels).

The motif: a framed picture whose dusk sky dissolves into scattered light towards the bottom, with a
white text box near its bottom holding two lines of dark glyphs. The drawing is deterministic, so the
committed PNG can be made again byte for byte. Only the Python standard library is used. It is the
one drawing of the icon: the Linux player's window icon is this drawing at 32 pixels too, written
by the build (--window-icon) into the pixels runtime/sdl/SdlBackend.cpp gives the window.

The web page's icons are the same drawing at 192 and 512 pixels, and a maskable one: the picture
smaller, on the frame's colour to every edge, inside the circle a platform may cut it to.

Usage: python3 packaging/make_icon.py [output file]   (default: packaging/vestrel.png next to this file)
       python3 packaging/make_icon.py --ico [output file]   (default: packaging/vestrel.ico)
       python3 packaging/make_icon.py --web [folder]   (default: web/page; icon-192.png, icon-512.png,
                                                        icon-maskable-512.png)
       python3 packaging/make_icon.py --window-icon FILE   (the 32-pixel icon as C++ ARGB values)
"""

import math
import os
import random
import struct
import sys
import zlib

SIZE = 256
FRAME = (0x30, 0x38, 0x48)
WHITE = (255, 255, 255)
GLYPH = (0x20, 0x20, 0x20)
SKY_TOP = (60, 70, 200)
SKY_BOTTOM = (215, 163, 107)
SPARK = (235, 235, 235)
SUN = (255, 238, 190)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def inside_rounded(x, y, x0, y0, x1, y1, radius):
    """True when the pixel centre x + 0.5, y + 0.5 lies in the rectangle x0..x1, y0..y1 with rounded corners."""
    px, py = x + 0.5, y + 0.5
    if not (x0 <= px <= x1 and y0 <= py <= y1):
        return False
    cx = min(max(px, x0 + radius), x1 - radius)
    cy = min(max(py, y0 + radius), y1 - radius)
    return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2


# The maskable icon: the drawing at this share of the icon's size, centred on the frame's colour,
# so that the picture lies inside the central circle of 80 % that platforms keep.
MASKABLE_SCALE = 0.62


def draw(size=SIZE, scale=1.0, background=None):
    """Returns the icon as rows of (r, g, b, a) pixels, row 0 at the top: the drawing of SIZE pixels
    at size x size, shrunk by scale around the centre, on background (transparent when None)."""
    sparks = random.Random(7)
    # The scattered light of the dissolve, in 4 x 4 cells, thicker towards the bottom.
    lit = {(cx, cy) for cy in range(SIZE // 4) for cx in range(SIZE // 4)
           if cy * 4 > 100 and sparks.random() < (cy * 4 - 100) / 400}
    # Each pixel takes the drawing's pixel under its centre (at size SIZE and scale 1, the same pixel).
    step = SIZE / (size * scale)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x = math.floor((px + 0.5 - size / 2) * step + SIZE / 2)
            y = math.floor((py + 0.5 - size / 2) * step + SIZE / 2)
            if not inside_rounded(x, y, 8, 8, 248, 248, 24):
                row.append(background + (255,) if background else (0, 0, 0, 0))
                continue
            if not inside_rounded(x, y, 22, 22, 234, 234, 10):
                row.append(FRAME + (255,))
                continue
            colour = mix(SKY_TOP, SKY_BOTTOM, (y - 22) / (234 - 22))
            sun = ((x - 172) ** 2 + (y - 82) ** 2) ** 0.5
            if sun <= 24:
                colour = SUN
            elif sun <= 44:
                colour = mix(SUN, colour, (sun - 24) / 20)
            if (x // 4, y // 4) in lit:
                colour = SPARK
            if inside_rounded(x, y, 40, 166, 216, 216, 6):
                colour = WHITE
                # Two lines of glyph cells, gaps between words.
                line = 0 if 176 <= y < 188 else 1 if 194 <= y < 206 else None
                right = 196 if line == 0 else 148
                if line is not None and 52 <= x < right and (x - 52) % 12 < 9 and (x - 52) // 12 % 5 != 4:
                    colour = GLYPH
            row.append(colour + (255,))
        rows.append(row)
    return rows


def png(rows):
    """The bytes of an 8-bit RGBA PNG file holding the rows."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


ICO_SIZES = (256, 48, 32, 16)


def shrink(rows, size):
    """The rows scaled down to size x size: each pixel the alpha-weighted mean of the area it covers."""
    scale = len(rows) / size
    out = []
    for y in range(size):
        row = []
        y0, y1 = int(y * scale), int((y + 1) * scale)
        for x in range(size):
            x0, x1 = int(x * scale), int((x + 1) * scale)
            area = [rows[j][i] for j in range(y0, y1) for i in range(x0, x1)]
            alpha = sum(p[3] for p in area)
            if alpha == 0:
                row.append((0, 0, 0, 0))
                continue
            colour = tuple(round(sum(p[c] * p[3] for p in area) / alpha) for c in range(3))
            row.append(colour + (round(alpha / len(area)),))
        out.append(row)
    return out


def ico(rows):
    """The bytes of a Windows icon file whose images are PNG files of ICO_SIZES pixels."""
    images = [png(rows if size == len(rows) else shrink(rows, size)) for size in ICO_SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, image in zip(ICO_SIZES, images):
        # Width and height 0 stand for 256; one plane, 32 bits per pixel.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return header + entries + b"".join(images)


WINDOW_ICON_SIZE = 32


def window_icon(rows):
    """The rows as the elements of a C++ array of 32-bit ARGB pixels, row by row from the top."""
    values = ["0x%02X%02X%02X%02Xu" % (a, r, g, b) for row in rows for r, g, b, a in row]
    lines = [", ".join(values[i:i + 8]) + "," for i in range(0, len(values), 8)]
    return "// Written by packaging/make_icon.py --window-icon: the icon, %d x %d ARGB pixels.\n%s\n" % (
        len(rows), len(rows), "\n".join(lines))


WEB_ICONS = (
    ("icon-192.png", lambda: shrink(draw(384), 192)),
    ("icon-512.png", lambda: draw(512)),
    ("icon-maskable-512.png", lambda: draw(512, MASKABLE_SCALE, FRAME)),
)


def main():
    arguments = sys.argv[1:]
    here = os.path.dirname(os.path.abspath(__file__))
    if arguments[:1] == ["--web"]:
        folder = arguments[1] if len(arguments) > 1 else os.path.join(here, "..", "web", "page")
        for name, rows in WEB_ICONS:
            target = os.path.join(folder, name)
            with open(target, "wb") as handle:
                handle.write(png(rows()))
            print("wrote %s" % target)
        return
    if arguments[:1] == ["--window-icon"] and len(arguments) == 2:
        with open(arguments[1], "w", encoding="ascii") as handle:
            handle.write(window_icon(shrink(draw(), WINDOW_ICON_SIZE)))
        return
    windows = arguments[:1] == ["--ico"]
    if windows:
        arguments = arguments[1:]
    target = arguments[0] if arguments else os.path.join(here, "vestrel.ico" if windows else "vestrel.png")
    with open(target, "wb") as handle:
        handle.write(ico(draw()) if windows else png(draw()))
    print("wrote %s" % target)


if __name__ == "__main__":
    main()
