"""BMP files for the end-to-end tests and the sample pictures: one writer for every kind they use
(24-bit, paletted, run-length encoded) and a reader of the uncompressed 24-bit files the tools write.
"""

import struct

FILE_HEADER_SIZE = 14
INFO_HEADER_SIZE = 40
BI_RGB, BI_RLE8 = 0, 1
PIXELS_PER_METRE = 3780  # 96 dots per inch


def padded(row):
    """A stored row: its bytes, padded with zeros to a multiple of four."""
    return row + b"\0" * (-len(row) % 4)


def file_bytes(width, height, bits, compression, palette, pixel_data):
    """A Windows BMP file: the headers, the colour table of (r, g, b) entries, then pixel_data as
    stored (rows bottom-up for a positive height)."""
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = FILE_HEADER_SIZE + INFO_HEADER_SIZE + len(colour_table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixel_data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", INFO_HEADER_SIZE, width, height, 1, bits, compression, len(pixel_data),
                       PIXELS_PER_METRE, PIXELS_PER_METRE, len(palette), 0)
    return header + info + colour_table + pixel_data


def rgb24(width, height, colour_at):
    """An uncompressed 24-bit BMP; colour_at(x, y) gives the (r, g, b) of a pixel, y from the top."""
    rows = []
    for y in range(height - 1, -1, -1):
        rows.append(padded(b"".join(bytes((b, g, r)) for r, g, b in (colour_at(x, y) for x in range(width)))))
    return file_bytes(width, height, 24, BI_RGB, [], b"".join(rows))


def read_rgb24(path):
    """Reads an uncompressed 24-bit BMP file: returns (width, height, RGB bytes top row first)."""
    with open(path, "rb") as handle:
        data = handle.read()
    if data[:2] != b"BM":
        raise ValueError("%s is not a BMP" % path)
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, FILE_HEADER_SIZE + 4)
    if bits != 24 or compression != BI_RGB:
        raise ValueError("%s is not an uncompressed 24-bit BMP" % path)
    stride = (width * 3 + 3) // 4 * 4
    if len(data) != offset + stride * abs(height):
        raise ValueError("%s has %d bytes" % (path, len(data)))
    out = bytearray()
    for row in range(abs(height)):
        source = height - 1 - row if height > 0 else row
        line = data[offset + source * stride: offset + source * stride + width * 3]
        out += b"".join(bytes((line[k + 2], line[k + 1], line[k])) for k in range(0, len(line), 3))
    return width, abs(height), bytes(out)
