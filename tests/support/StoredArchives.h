// tests/support/StoredArchives.h -- zip and LHA archives of files stored as they are, written in
// memory for the tests and benchmarks that need many files (Python writes the small fixtures), and
// a file that counts the bytes read of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/Files.h"

namespace Testing {

using Files = std::vector<std::pair<std::string, std::string>>;  // names and data, in order

// Reflected CRC-32 with polynomial 0xEDB88320, bit by bit and without a table: the empty string
// gives ~0xFFFFFFFF = 0, and "123456789" gives 0xCBF43926.
inline std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : data) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320 : 0);
  }
  return ~crc;
}

// The same bit-by-bit loop in 16 bits, with polynomial 0xA001 and a start of 0, as LHA headers
// hold it; the empty string gives 0.
inline std::uint16_t Crc16(const std::string& data) {
  std::uint16_t crc = 0;
  for (const char c : data) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>((crc >> 1) ^ (crc & 1 ? 0xA001 : 0));
  }
  return crc;
}

// A little-endian field appended to a header.
inline void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  // Low byte first, and bytes above the count are dropped: 0x1234 in 2 bytes appends 0x34, 0x12,
  // and in 1 byte only 0x34.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A zip of the files stored as they are (ASCII names), with zip64 end records past 65,535 files.
inline std::string StoredZip(const Files& files) {
  std::string local, central;
  for (const auto& [name, data] : files) {
    const std::uint32_t crc = Crc32(data);
    // The local headers open the archive, so an entry's offset within local is also its offset in
    // the whole archive.
    const std::size_t offset = local.size();
    // Local header: signature, version 20, flags 0, method 0 (stored) and a zero time and date.
    AppendLittleEndian(local, 0x04034B50, 4), AppendLittleEndian(local, 20, 2), AppendLittleEndian(local, 0, 2), AppendLittleEndian(local, 0, 2), AppendLittleEndian(local, 0, 4);
    // Stored data has equal packed and unpacked sizes; both are 4-byte fields, so each file, and
    // each offset, must stay below 4 GiB.
    AppendLittleEndian(local, crc, 4), AppendLittleEndian(local, data.size(), 4), AppendLittleEndian(local, data.size(), 4), AppendLittleEndian(local, name.size(), 2), AppendLittleEndian(local, 0, 2);
    local += name + data;
    // Central directory record: a version-made-by field, then the local header's fields, then
    // comment length, disk, attributes at zero and the local header's offset.
    AppendLittleEndian(central, 0x02014B50, 4), AppendLittleEndian(central, 20, 2), AppendLittleEndian(central, 20, 2), AppendLittleEndian(central, 0, 2), AppendLittleEndian(central, 0, 2);
    AppendLittleEndian(central, 0, 4), AppendLittleEndian(central, crc, 4), AppendLittleEndian(central, data.size(), 4), AppendLittleEndian(central, data.size(), 4);
    AppendLittleEndian(central, name.size(), 2), AppendLittleEndian(central, 0, 2), AppendLittleEndian(central, 0, 2), AppendLittleEndian(central, 0, 2), AppendLittleEndian(central, 0, 2);
    AppendLittleEndian(central, 0, 4), AppendLittleEndian(central, offset, 4);
    central += name;
  }
  std::string out = local + central;
  const std::size_t count = files.size();
  // Past 65,535 files the 2-byte counts cannot hold the number, so a zip64 end record (44 bytes
  // after its size field, version 45, 8-byte counts, central size and offset) and its locator come
  // first; the locator points just past the central directory, on disk 1 of 1.
  if (count > 0xFFFF) {
    AppendLittleEndian(out, 0x06064B50, 4), AppendLittleEndian(out, 44, 8), AppendLittleEndian(out, 45, 2), AppendLittleEndian(out, 45, 2), AppendLittleEndian(out, 0, 4), AppendLittleEndian(out, 0, 4);
    AppendLittleEndian(out, count, 8), AppendLittleEndian(out, count, 8), AppendLittleEndian(out, central.size(), 8), AppendLittleEndian(out, local.size(), 8);
    AppendLittleEndian(out, 0x07064B50, 4), AppendLittleEndian(out, 0, 4), AppendLittleEndian(out, local.size() + central.size(), 8), AppendLittleEndian(out, 1, 4);
  }
  // The classic end record closes every archive; for 70,000 files it shows 65,535 (0xFFFF), which
  // sends readers to the zip64 record.
  const std::size_t shown = std::min<std::size_t>(count, 0xFFFF);
  AppendLittleEndian(out, 0x06054B50, 4), AppendLittleEndian(out, 0, 2), AppendLittleEndian(out, 0, 2), AppendLittleEndian(out, shown, 2), AppendLittleEndian(out, shown, 2);
  AppendLittleEndian(out, central.size(), 4), AppendLittleEndian(out, local.size(), 4), AppendLittleEndian(out, 0, 2);
  return out;
}

// An LHA archive of the files stored as they are, under level 0 headers.
inline std::string StoredLzh(const Files& files) {
  std::string out;
  for (const auto& [name, data] : files) {
    std::string body = "-lh0-";
    // Level 0 header after the method "-lh0-": packed and original size (equal, as stored), a
    // fixed time field, an attribute byte and the level 0.
    AppendLittleEndian(body, data.size(), 4), AppendLittleEndian(body, data.size(), 4), AppendLittleEndian(body, 0x28210000, 4), AppendLittleEndian(body, 0x20, 1), AppendLittleEndian(body, 0, 1);
    // The name length and the header size are one byte each; the header is 22 bytes plus the name,
    // so names may be at most 233 bytes.
    AppendLittleEndian(body, name.size(), 1);
    body += name;
    AppendLittleEndian(body, Crc16(data), 2);
    // The header checksum is the byte sum, mod 256, of everything after the size and checksum
    // bytes, which is exactly body.
    std::uint8_t sum = 0;
    for (const char c : body) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    AppendLittleEndian(out, body.size(), 1), AppendLittleEndian(out, sum, 1);
    out += body + data;
  }
  // A header size of 0 ends the archive.
  return out + '\0';
}

// The bytes asked of a file, counted.
class CountingFile : public Host::RandomAccessFile {
 public:
  explicit CountingFile(std::unique_ptr<Host::RandomAccessFile> file) : file_(std::move(file)) {}
  std::uint64_t Size() const override { return file_->Size(); }
  long long ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    const long long got = file_->ReadAt(offset, buffer);
    // A negative result from the wrapped file is passed on but counts as 0 bytes.
    bytesRead += static_cast<std::uint64_t>(std::max(got, 0LL));
    return got;
  }
  // Starts at 0 and is never reset; tests read it directly.
  std::uint64_t bytesRead = 0;

 private:
  std::unique_ptr<Host::RandomAccessFile> file_;
};

}  // namespace Testing
