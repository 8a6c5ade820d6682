"""Story archives for the tests: zips as Japanese Windows and other systems make them, and LHA.

    zip_bytes({"dat/story.txt": b"...", ...}, names="cp932")   # names as raw code page 932, no UTF-8 flag
                                                                 # (Japanese Windows)
    zip_bytes(files, names="utf-8")                              # names in UTF-8, flagged so
    zip_bytes(files, names="utf-8-unmarked")                     # UTF-8 without the flag (Info-ZIP on Linux)
    zip_bytes(files, names="macos")                              # UTF-8 unmarked and decomposed (NFD), as
                                                                 # macOS writes it (its __MACOSX/ is the caller's)
    zip_bytes(files, encrypted=True)                             # entries marked as protected by a password
    zip_bytes(files, zip64=True)                                 # zip64 extra fields in every header
    lzh_bytes(files)                                             # LHA, stored (-lh0-), level 0 headers
    lzh_bytes(files, level=1)                                    # level 1 headers (folders in an extended header)
    lzh_bytes(files, level=2)                                    # level 2 headers (names in extended headers)
    sample_files(sample_dat, folder="物語/")                     # the sample story as {name: bytes}

Names are str; their bytes follow the encoding asked for. Only the Python standard library is used.
"""

import io
import os
import struct
import unicodedata
import zipfile


class _RawNameInfo(zipfile.ZipInfo):
    """A zip entry whose name is stored in an encoding of its own without the UTF-8 flag, as zips made
    on Japanese Windows (code page 932), Linux and macOS (UTF-8) store them (zipfile itself writes
    either ASCII or flagged UTF-8)."""

    encoding = "cp932"

    def _encodeFilenameFlags(self):  # noqa: N802 - zipfile's own hook
        return self.filename.encode(self.encoding), self.flag_bits


_ENCRYPTED = 0x1  # the general purpose flag that says an entry's data is encrypted


def zip_bytes(files, names="cp932", compression=zipfile.ZIP_DEFLATED, encrypted=False, zip64=False):
    """A zip of files ({name: bytes}, in order) with names in code page 932 (no flag), flagged UTF-8,
    unmarked UTF-8 ("utf-8-unmarked") or unmarked decomposed UTF-8 ("macos"). Encrypted: each entry
    says it is protected by a password (its data stays as it is). Zip64: each entry's sizes and
    place are in a zip64 extra field, as for files past 4 GiB."""
    return zip_entries([(name, names, data) for name, data in files.items()], compression, encrypted, zip64)


def zip_entries(entries, compression=zipfile.ZIP_DEFLATED, encrypted=False, zip64=False):
    """A zip of entries [(name, names, data)], each name written as zip_bytes's names says."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, names, data in entries:
            if names == "utf-8":
                info = zipfile.ZipInfo(name)
            else:
                info = _RawNameInfo(unicodedata.normalize("NFD", name) if names == "macos" else name)
                info.encoding = "cp932" if names == "cp932" else "utf-8"
                # Linux and macOS zips say they come from Unix.
                info.create_system = 0 if names == "cp932" else 3
            info.compress_type = compression
            if zip64:
                with archive.open(info, "w", force_zip64=True) as entry:
                    entry.write(data)
            else:
                archive.writestr(info, data)
    packed = buffer.getvalue()
    if encrypted:
        # zipfile writes its own flags: the mark goes into each local and central header after.
        headers = archive.infolist()
        marked = bytearray(packed)
        for info in headers:
            marked[info.header_offset + 6] |= _ENCRYPTED
        central = struct.unpack_from("<I", packed, packed.rindex(b"PK\5\6") + 16)[0]
        for _ in headers:
            marked[central + 8] |= _ENCRYPTED
            central += 46 + sum(struct.unpack_from("<HHH", packed, central + 28))
        packed = bytes(marked)
    return packed


def _crc16(data):
    """The CRC of LHA headers: CRC-16 with the reflected polynomial 0xA001, starting at 0."""
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def _lzh_level_2(name, data):
    """A level 2 header and its data: the names in code page 932 in extended headers (the folders
    in one, 0xFF after each folder; the file's name in another), the header's own CRC in a third."""
    folder, _, base = name.rpartition("/")
    extended = [b"\x01" + base.encode("cp932")]
    if folder:
        extended.append(b"\x02" + b"".join(part.encode("cp932") + b"\xff" for part in folder.split("/")))
    extended.insert(0, b"\x00\0\0")  # the header's CRC, filled in below
    fixed_size = 24
    header = bytearray(struct.pack("<H5sIIIBBHB", 0, b"-lh0-", len(data), len(data), 946684800, 0x20, 2,
                                   _crc16(data), ord("M")))
    for part in extended:
        header += struct.pack("<H", len(part) + 2) + part
    header += struct.pack("<H", 0)
    header[0:2] = struct.pack("<H", len(header))  # the whole header's size, at its start
    crc_at = fixed_size + 2 + 1
    header[crc_at:crc_at + 2] = struct.pack("<H", _crc16(bytes(header)))
    return bytes(header) + data


def _lzh_level_1(name, data, dos_time):
    """A level 1 header and its data: the file's name in the header, its folders in an extended
    header (0xFF after each), whose size the compressed size counts."""
    folder, _, base = name.rpartition("/")
    raw = base.encode("cp932")
    extended = [b"\x02" + b"".join(part.encode("cp932") + b"\xff" for part in folder.split("/"))] if folder else []
    # Each extended header is its type, its data and the size of the next one (0: none).
    sizes = [len(part) + 2 for part in extended] + [0]
    body = (b"-lh0-" + struct.pack("<IIIBB", len(data) + sum(sizes), len(data), dos_time, 0x20, 1) + bytes([len(raw)])
            + raw + struct.pack("<H", _crc16(data)) + b"M" + struct.pack("<H", sizes[0]))
    out = bytes([len(body), sum(body) & 0xFF]) + body
    for part, next_size in zip(extended, sizes[1:]):
        out += part + struct.pack("<H", next_size)
    return out + data


def lzh_bytes(files, level=0):
    """An LHA archive of files ({name: bytes}), stored without compression (-lh0-), under level 0
    headers (names in code page 932 with "\\" between folders, as LHA on Windows writes them),
    level 1 or level 2 headers."""
    out = b""
    dos_time = (2000 - 1980) << 25 | 1 << 21 | 1 << 16  # 2000-01-01 00:00
    for name, data in files.items():
        if level == 2:
            out += _lzh_level_2(name, data)
            continue
        if level == 1:
            out += _lzh_level_1(name, data, dos_time)
            continue
        raw = name.replace("/", "\\").encode("cp932")
        body = (b"-lh0-" + struct.pack("<IIIBB", len(data), len(data), dos_time, 0x20, 0) + bytes([len(raw)]) + raw
                + struct.pack("<H", _crc16(data)))
        out += bytes([len(body), sum(body) & 0xFF]) + body + data
    return out + b"\0"


def sample_files(sample_dat, folder="", extra=None):
    """The files of a dat folder as {folder + "dat/" + name: bytes}, then the extra ones."""
    files = {}
    for name in sorted(os.listdir(sample_dat)):
        with open(os.path.join(sample_dat, name), "rb") as handle:
            files[folder + "dat/" + name] = handle.read()
    files.update(extra or {})
    return files
