"""Story archives for the tests: zips as Japanese Windows and other systems make them, and LHA.

    zip_bytes({"dat/story.txt": b"...", ...}, names="cp932")   # names as raw code page 932, no UTF-8 flag
    zip_bytes(files, names="utf-8")                              # names in UTF-8, flagged so
    lzh_bytes(files)                                             # LHA, stored (-lh0-), level 0 headers
    sample_files(sample_dat, folder="物語/")                     # the sample story as {name: bytes}

Names are str; their bytes follow the encoding asked for. Only the Python standard library is used.
"""

import io
import os
import struct
import zipfile


class _RawNameInfo(zipfile.ZipInfo):
    """A zip entry whose name is stored in code page 932 without the UTF-8 flag, as zips made on
    Japanese Windows store them (zipfile itself writes either ASCII or flagged UTF-8)."""

    def _encodeFilenameFlags(self):  # noqa: N802 - zipfile's own hook
        return self.filename.encode("cp932"), self.flag_bits


def zip_bytes(files, names="cp932", compression=zipfile.ZIP_DEFLATED):
    """A zip of files ({name: bytes}, in order) with names in code page 932 (no flag) or flagged UTF-8."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, data in files.items():
            info = _RawNameInfo(name) if names == "cp932" else zipfile.ZipInfo(name)
            info.compress_type = compression
            archive.writestr(info, data)
    return buffer.getvalue()


def _crc16(data):
    """The CRC of LHA headers: CRC-16 with the reflected polynomial 0xA001, starting at 0."""
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh_bytes(files):
    """An LHA archive of files ({name: bytes}), stored without compression (-lh0-) under level 0
    headers; names in code page 932 with "\\" between folders, as LHA on Windows writes them."""
    out = b""
    dos_time = (2000 - 1980) << 25 | 1 << 21 | 1 << 16  # 2000-01-01 00:00
    for name, data in files.items():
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
