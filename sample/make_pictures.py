#!/usr/bin/env python3
"""Draws the pictures of the sample story and writes them to sample/dat as BMP files.

Each scene is painted with a few flat shapes and banded gradients, so the palette pictures need
no dithering. The pictures use several BMP flavours on purpose: 24-bit, 8-bit with a palette,
8-bit run-length encoded and 4-bit. Every file is decoded again here and compared with the
painted scene before it is written.

Usage: python3 sample/make_pictures.py [output folder]   (default: sample/dat next to this file)
"""

import math
import os
import random
import struct
import sys

# The BMP writer the end-to-end tests use.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "e2e"))
import bmp  # noqa: E402
from bmp import BI_RGB, BI_RLE8, FILE_HEADER_SIZE, INFO_HEADER_SIZE, padded  # noqa: E402


WIDTH, HEIGHT = 600, 400


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    """An RGB picture, row 0 at the top, painted shape by shape."""

    def __init__(self, colour=(255, 255, 255)):
        self.rows = [[colour] * WIDTH for _ in range(HEIGHT)]

    def put(self, x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.rows[y][x] = colour

    def gradient(self, y0, y1, top, bottom, bands=None):
        """Horizontal bands from top colour to bottom colour; bands=None is smooth."""
        for y in range(max(0, y0), min(HEIGHT, y1)):
            t = (y - y0) / max(1, y1 - y0 - 1)
            if bands:
                t = math.floor(t * bands) / max(1, bands - 1) if bands > 1 else 0
                t = min(1.0, t)
            self.rows[y] = [mix(top, bottom, t)] * WIDTH

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            row = self.rows[y]
            for x in range(max(0, x0), min(WIDTH, x1)):
                row[x] = colour

    def circle(self, cx, cy, r, colour):
        for y in range(max(0, int(cy - r)), min(HEIGHT, int(cy + r) + 1)):
            dy = y - cy
            if dy * dy > r * r:
                continue
            half = math.sqrt(r * r - dy * dy)
            for x in range(max(0, math.ceil(cx - half)), min(WIDTH, math.floor(cx + half) + 1)):
                self.rows[y][x] = colour

    def glow(self, cx, cy, r, colour, bands, strength=1.0):
        """Rings that blend the picture towards colour, strongest at the centre."""
        for y in range(max(0, int(cy - r)), min(HEIGHT, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(WIDTH, int(cx + r) + 1)):
                d = math.hypot(x - cx, y - cy) / r
                if d >= 1:
                    continue
                t = math.ceil((1 - d) * bands) / bands * strength
                self.rows[y][x] = mix(self.rows[y][x], colour, t)

    def polygon(self, points, colour):
        """Fills a polygon by the even-odd rule, sampling pixel centres."""
        ys = [p[1] for p in points]
        for y in range(max(0, math.floor(min(ys))), min(HEIGHT, math.ceil(max(ys)) + 1)):
            sy = y + 0.5
            crossings = []
            for i in range(len(points)):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % len(points)]
                if (ya <= sy < yb) or (yb <= sy < ya):
                    crossings.append(xa + (sy - ya) * (xb - xa) / (yb - ya))
            crossings.sort()
            for a, b in zip(crossings[0::2], crossings[1::2]):
                for x in range(max(0, math.ceil(a - 0.5)), min(WIDTH, math.floor(b - 0.5) + 1)):
                    self.rows[y][x] = colour

    def uncover(self, cx, cy, r, background):
        """Paints a disc with the pixels of another canvas (to cut a shape out)."""
        for y in range(max(0, int(cy - r)), min(HEIGHT, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(WIDTH, int(cx + r) + 1)):
                if math.hypot(x - cx, y - cy) <= r:
                    self.rows[y][x] = background.rows[y][x]

    def ridge(self, height_at, colour):
        """Fills everything below the curve y = height_at(x)."""
        for x in range(WIDTH):
            for y in range(max(0, int(height_at(x))), HEIGHT):
                self.rows[y][x] = colour

    def colours(self):
        return {c for row in self.rows for c in row}


# ---------------------------------------------------------------- scenes


def sea():
    """Day: blue sky, the sun, the sea with a small sailing boat, a strip of sand."""
    c = Canvas()
    c.gradient(0, 230, (40, 110, 200), (190, 225, 250))
    c.glow(470, 80, 90, (255, 250, 220), 40, 0.8)
    c.circle(470, 80, 34, (255, 244, 190))
    for cx, cy, r in ((120, 70, 26), (150, 60, 32), (185, 72, 24), (300, 120, 18), (325, 112, 24), (350, 122, 16)):
        c.circle(cx, cy, r, (250, 252, 255))
    c.gradient(230, 360, (30, 90, 160), (20, 60, 120))
    for y in range(238, 360, 9):
        for x in range(WIDTH):
            if math.sin(x / 11.0 + y * 1.7) > 0.75:
                c.put(x, y, (150, 200, 235))
    # the boat
    c.polygon([(250, 250), (330, 250), (318, 266), (262, 266)], (120, 70, 40))
    c.rect(288, 180, 292, 250, (90, 60, 40))
    c.polygon([(293, 182), (293, 246), (330, 246)], (250, 248, 240))
    c.polygon([(287, 190), (287, 246), (258, 246)], (235, 230, 220))
    c.ridge(lambda x: 360 - 12 * math.sin(x / 90.0), (235, 215, 160))
    return c


def hills():
    """Green hills under a banded sky, clouds and a path winding up."""
    c = Canvas()
    c.gradient(0, 260, (90, 150, 225), (200, 230, 250), bands=24)
    for cx, cy, r in ((90, 80, 22), (120, 70, 30), (155, 82, 22), (400, 50, 20), (430, 42, 28), (462, 52, 20)):
        c.circle(cx, cy, r, (255, 255, 255))
    c.ridge(lambda x: 200 - 40 * math.sin(x / 120.0 + 1.0), (120, 170, 110))
    c.ridge(lambda x: 250 - 35 * math.sin(x / 80.0 + 2.5), (80, 150, 70))
    c.ridge(lambda x: 310 - 25 * math.sin(x / 140.0), (60, 125, 50))
    path = [(290, 400), (390, 400), (350, 330), (330, 280), (345, 235), (335, 236), (318, 280), (325, 330)]
    c.polygon(path, (200, 180, 130))
    for x, y in ((80, 300), (130, 320), (470, 290), (520, 330), (420, 350), (200, 370)):
        c.rect(x - 2, y, x + 2, y + 12, (90, 60, 30))
        c.circle(x, y - 4, 11, (40, 100, 40))
    for x, y, colour in ((60, 360, (250, 240, 90)), (160, 390, (250, 120, 150)), (560, 372, (250, 240, 90)),
                         (470, 392, (255, 255, 255)), (240, 356, (250, 120, 150))):
        c.circle(x, y, 4, colour)
    return c


def house():
    """Evening: a house with a red roof and a smoking chimney on a hill, a tree beside it."""
    c = Canvas()
    c.gradient(0, 300, (90, 70, 140), (250, 170, 100), bands=20)
    c.circle(120, 230, 40, (255, 210, 120))
    c.ridge(lambda x: 270 - 20 * math.sin(x / 150.0 + 0.5), (70, 110, 60))
    c.rect(230, 170, 390, 275, (235, 220, 190))           # walls
    c.polygon([(215, 172), (310, 105), (405, 172)], (180, 50, 40))  # roof
    c.rect(350, 110, 370, 150, (120, 80, 70))              # chimney
    for i, r in enumerate((8, 11, 14, 17)):
        c.circle(362 + 10 * i, 98 - 18 * i, r, (200, 195, 210))
    c.rect(290, 215, 325, 275, (110, 70, 40))              # door
    c.circle(318, 247, 2, (230, 200, 80))
    for wx in (248, 345):
        c.rect(wx, 192, wx + 30, 220, (255, 220, 120))     # lit windows
        c.rect(wx + 14, 192, wx + 16, 220, (110, 70, 40))
        c.rect(wx, 205, wx + 30, 207, (110, 70, 40))
    c.rect(478, 190, 490, 280, (90, 60, 35))               # tree
    for cx, cy, r in ((484, 170, 38), (458, 195, 28), (510, 195, 28)):
        c.circle(cx, cy, r, (40, 90, 45))
    return c


def night():
    """Night: stars, a crescent moon, dark hills and the house with one lit window (16 colours)."""
    sky = Canvas()
    sky.gradient(0, 290, (5, 10, 40), (30, 40, 90), bands=5)
    c = Canvas()
    c.rows = [list(row) for row in sky.rows]
    rng = random.Random(932)
    for _ in range(160):
        x, y = rng.randrange(WIDTH), rng.randrange(270)
        c.put(x, y, (255, 255, 230))
        if rng.random() < 0.15:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                c.put(x + dx, y + dy, (200, 200, 160))
    c.circle(470, 80, 36, (250, 240, 180))
    c.uncover(486, 70, 34, sky)
    c.ridge(lambda x: 265 - 25 * math.sin(x / 110.0 + 0.3), (20, 40, 30))
    c.ridge(lambda x: 320 - 15 * math.sin(x / 70.0), (10, 25, 20))
    c.rect(210, 205, 330, 280, (40, 35, 45))
    c.polygon([(198, 207), (270, 160), (342, 207)], (60, 25, 30))
    c.rect(240, 225, 266, 250, (255, 210, 90))
    return c


def lantern():
    """A paper lantern glowing in a dark room (run-length encoded)."""
    c = Canvas()
    c.gradient(0, 300, (35, 25, 20), (55, 40, 30), bands=6)
    c.rect(0, 300, WIDTH, HEIGHT, (70, 45, 30))
    for y in range(312, HEIGHT, 22):
        c.rect(0, y, WIDTH, y + 2, (55, 35, 25))
    c.glow(300, 170, 230, (255, 190, 90), 32, 0.75)
    c.rect(298, 0, 302, 78, (30, 20, 15))                 # cord
    c.rect(270, 78, 330, 92, (40, 30, 25))                 # cap
    c.circle(300, 170, 78, (255, 215, 130))
    c.circle(300, 170, 60, (255, 235, 175))
    c.circle(300, 170, 30, (255, 250, 220))
    for dy in (-50, -25, 0, 25, 50):
        half = int(math.sqrt(max(0, 78 * 78 - dy * dy)))
        c.rect(300 - half, 170 + dy, 300 + half, 172 + dy, (200, 120, 60))
    c.rect(270, 248, 330, 262, (40, 30, 25))               # base
    return c


def dawn():
    """Dawn over the sea: the sky brightens, the house on the hill still shows its light."""
    c = Canvas()
    c.gradient(0, 250, (70, 90, 160), (250, 190, 160))
    c.glow(150, 250, 140, (255, 220, 170), 48, 0.7)
    c.circle(150, 250, 28, (255, 230, 180))
    c.gradient(250, HEIGHT, (200, 140, 140), (60, 70, 120))
    for y in range(256, HEIGHT, 7):
        for x in range(WIDTH):
            if math.sin(x / 9.0 + y * 2.3) > 0.8:
                c.put(x, y, (250, 200, 170))
    c.ridge(lambda x: 400 if x < 380 else 250 - 90 * math.sin((x - 380) / 140.0), (50, 55, 70))
    c.rect(470, 148, 520, 180, (40, 40, 55))
    c.polygon([(464, 150), (495, 128), (526, 150)], (60, 35, 45))
    c.rect(488, 158, 500, 170, (255, 210, 100))
    c.polygon([(60, 278), (110, 278), (102, 288), (68, 288)], (50, 40, 40))
    c.rect(84, 248, 86, 278, (50, 40, 40))
    c.polygon([(87, 250), (87, 276), (104, 276)], (235, 200, 190))
    return c


# ---------------------------------------------------------------- BMP writing

def file_bytes(bits, compression, palette, pixel_data):
    return bmp.file_bytes(WIDTH, HEIGHT, bits, compression, palette, pixel_data)


def indexed(canvas, limit):
    palette = sorted(canvas.colours())
    if len(palette) > limit:
        raise SystemExit(f"a scene has {len(palette)} colours, more than {limit}")
    index = {c: i for i, c in enumerate(palette)}
    return palette, [bytes(index[c] for c in row) for row in canvas.rows]


def rle8_row(row):
    """Encodes one row: runs as (count, index), three or more unlike bytes in absolute mode."""
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 255 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += bytes((run, row[i]))
            i += run
            continue
        j = i
        while j < len(row) and j - i < 255 and (j + 1 >= len(row) or row[j + 1] != row[j]):
            j += 1
        literal = row[i:j]
        if len(literal) >= 3:
            out += bytes((0, len(literal))) + literal + (b"\0" if len(literal) % 2 else b"")
        else:
            for value in literal:
                out += bytes((1, value))
        i = j
    return bytes(out) + b"\0\0"


def rle8_decode(data):
    rows, row, i = [], bytearray(), 0
    while i < len(data):
        count, value = data[i], data[i + 1]
        i += 2
        if count:
            row += bytes([value]) * count
        elif value == 0:
            rows.append(bytes(row))
            row = bytearray()
        elif value == 1:
            break
        else:
            row += data[i:i + value]
            i += value + (value % 2)
    return rows


def write_24(canvas):
    data = b"".join(padded(bytes(v for (r, g, b) in row for v in (b, g, r))) for row in reversed(canvas.rows))
    return file_bytes(24, BI_RGB, [], data)


def write_8(canvas):
    palette, rows = indexed(canvas, 256)
    return file_bytes(8, BI_RGB, palette, b"".join(padded(row) for row in reversed(rows)))


def write_rle8(canvas):
    palette, rows = indexed(canvas, 256)
    data = b"".join(rle8_row(row) for row in reversed(rows)) + b"\0\1"
    assert rle8_decode(data) == list(reversed(rows)), "run-length encoding does not round-trip"
    return file_bytes(8, BI_RLE8, palette, data)


def write_4(canvas):
    palette, rows = indexed(canvas, 16)
    packed = []
    for row in reversed(rows):
        pairs = row + b"\0" * (len(row) % 2)
        packed.append(padded(bytes(pairs[k] << 4 | pairs[k + 1] for k in range(0, len(pairs), 2))))
    return file_bytes(4, BI_RGB, palette, b"".join(packed))


def check(canvas, data):
    """Decodes what was written and compares it with the painted scene."""
    offset, = struct.unpack_from("<I", data, 10)
    _, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, FILE_HEADER_SIZE)
    used, = struct.unpack_from("<I", data, FILE_HEADER_SIZE + 32)
    assert (width, height) == (WIDTH, HEIGHT)
    table = data[FILE_HEADER_SIZE + INFO_HEADER_SIZE:offset]
    palette = [(table[k + 2], table[k + 1], table[k]) for k in range(0, 4 * used, 4)]
    pixels = data[offset:]
    if compression == BI_RLE8:
        rows = [[palette[v] for v in row] for row in rle8_decode(pixels)]
    else:
        stride = (WIDTH * bits + 31) // 32 * 4
        rows = []
        for y in range(HEIGHT):
            raw = pixels[y * stride:(y + 1) * stride]
            if bits == 24:
                rows.append([(raw[3 * x + 2], raw[3 * x + 1], raw[3 * x]) for x in range(WIDTH)])
            elif bits == 8:
                rows.append([palette[raw[x]] for x in range(WIDTH)])
            else:
                rows.append([palette[raw[x // 2] >> (4 if x % 2 == 0 else 0) & 0xF] for x in range(WIDTH)])
    assert list(reversed(rows)) == canvas.rows, "written picture differs from the scene"


PICTURES = [
    ("sea.bmp", sea, write_24),
    ("hills.bmp", hills, write_8),
    ("house.bmp", house, write_rle8),
    ("night.bmp", night, write_4),
    ("lantern.bmp", lantern, write_rle8),
    ("dawn.bmp", dawn, write_24),
]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "dat")
    os.makedirs(folder, exist_ok=True)
    for name, scene, writer in PICTURES:
        canvas = scene()
        data = writer(canvas)
        check(canvas, data)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes, {len(canvas.colours())} colours")


if __name__ == "__main__":
    main()
