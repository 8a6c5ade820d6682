// The BMP reader: the public decoder suite driven from its manifest, file-level errors, the size
// limits, channel widening, run-length details and inputs found by fuzzing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/BitmapFile.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Files.h"
#include "image/Bitmap.h"
#include "image/BmpReader.h"
#include "tests/support/OffscreenTest.h"
#include "tools/BmpWriter.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ---- SHA-256 of a picture's rows, top-down, width * 3 bytes each without padding ----

class Sha256 {
 public:
  // Appends bytes one at a time to the 64-byte block and compresses each time the block fills, so
  // input can arrive in pieces of any size. length_ keeps the running byte count that HexDigest
  // turns into the length field.
  void Update(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      block_[used_++] = data[i];
      if (used_ == 64) Compress();
    }
    length_ += size;
  }

  // Reads the bit count before padding, because the padding below goes through Update and also
  // adds to length_. The 0x80 byte and zeros fill the block up to 56 bytes, and the 8-byte length
  // completes it and triggers the last Compress. Empty input: 0x80 plus 55 zeros plus 8 length
  // bytes make one block. A 56-byte input has used_ at 57 after 0x80, so the zeros wrap into a
  // second block. The state is changed by this call.
  std::string HexDigest() {
    std::uint64_t bits = length_ * 8;
    std::uint8_t one = 0x80, zero = 0;
    Update(&one, 1);
    while (used_ != 56) Update(&zero, 1);
    // The bit length goes in big-endian, most significant byte first.
    for (int i = 7; i >= 0; --i) {
      std::uint8_t byte = static_cast<std::uint8_t>(bits >> (8 * i));
      Update(&byte, 1);
    }
    std::string hex;
    // Eight hex digits and the terminator that snprintf writes.
    char digits[9];
    // Each of the eight state words becomes eight lowercase hex digits, 64 characters in all.
    for (std::uint32_t word : state_) {
      std::snprintf(digits, sizeof digits, "%08x", word);
      hex += digits;
    }
    return hex;
  }

 private:
  // Rotates right. Every caller passes n between 2 and 25, so neither shift is by 32 or more.
  static std::uint32_t Rotate(std::uint32_t x, int n) { return x >> n | x << (32 - n); }

  // Runs on a full block_. It builds the 64-word schedule, runs 64 rounds on copies of the state,
  // then adds the result back into state_ and empties the block.
  void Compress() {
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t w[64];
    // Packs each group of four block bytes big-endian, first byte highest.
    for (int i = 0; i < 16; ++i) {
      w[i] = static_cast<std::uint32_t>(block_[4 * i]) << 24 | static_cast<std::uint32_t>(block_[4 * i + 1]) << 16 |
             static_cast<std::uint32_t>(block_[4 * i + 2]) << 8 | block_[4 * i + 3];
    }
    // Each later schedule word mixes four earlier ones, going back 2, 7, 15 and 16 positions.
    for (int i = 16; i < 64; ++i) {
      std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
      std::uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      std::uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    // Unsigned addition wraps modulo 2^32, which the digest depends on.
    state_[0] += a; state_[1] += b; state_[2] += c; state_[3] += d;
    state_[4] += e; state_[5] += f; state_[6] += g; state_[7] += h;
    used_ = 0;
  }

  // Running hash words; HexDigest prints them as the digest once padding has been compressed.
  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  // Bytes waiting for compression; only the first used_ are current.
  std::array<std::uint8_t, 64> block_{};
  std::size_t used_ = 0;
  // Message length in bytes, counted by every Update, padding included.
  std::uint64_t length_ = 0;
};

// Hashes Width() * 3 bytes from each row, in row order 0 upward, so row padding never enters the
// hash. Only the pixels decide it, whatever the stride.
std::string PictureHash(Image::TBitmap& bitmap) {
  Sha256 sha;
  for (int row = 0; row < bitmap.Height(); ++row) {
    sha.Update(Image::RowAddress(bitmap, row), static_cast<std::size_t>(bitmap.Width()) * 3);
  }
  return sha.HexDigest();
}

// The empty digest exercises padding alone in a single block.
TEST(Sha256, KnownDigests) {
  Sha256 empty;
  EXPECT_EQ(empty.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 56 bytes: the padding needs a second block.
  std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  Sha256 two;
  two.Update(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_EQ(two.HexDigest(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// ---- helpers ----

const std::string kSuiteDir = std::string(VESTREL_TESTDATA_DIR) + "/bmpsuite";

// The message the player shows for the exception being handled: the host words the image library's failures.
std::string CurrentMessage() { return Host::Utf8FromCp932(Host::ErrorMessage(std::current_exception())); }
// The message expected for rejected headers and for manifest rows marked error-invalid.
const std::string kInvalid = "ビットマップイメージが不正です";
// The message expected when the bytes end inside the headers, and for rows marked error-short.
const std::string kShort = "ストリームからの読み込みエラー";

// Drops the first line as column names and skips blank lines. Each remaining line is split on
// tabs. A file that cannot be opened gives no rows, which the manifest test catches with its size
// check.
std::vector<std::vector<std::string>> ReadTsv(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this a variable definition, not a function declaration.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The colour of a decoded pixel as 0xRRGGBB.
std::uint32_t PixelAt(const Image::DecodedBitmap& picture, int x, int y) {
  // Decoded rows are BitmapStride(width) bytes apart, with three bytes per pixel in blue, green,
  // red order. So p[2] is red: the bytes 0x56, 0x34, 0x12 give 0x123456.
  const std::uint8_t* p = picture.rows.data() + Image::BitmapStride(picture.width) * static_cast<std::size_t>(y) +
                          static_cast<std::size_t>(x) * 3;
  return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// Row 0 first, then left to right, so the expected lists in the tests read top-down.
std::vector<std::uint32_t> AllPixels(const Image::DecodedBitmap& picture) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) pixels.push_back(PixelAt(picture, x, y));
  }
  return pixels;
}

// Each case changes one field of the project's BMP writer.
using BmpWriter::BmpFields;
Bytes WriteBmp(const BmpFields& bmp) { return BmpWriter::EncodeBmp(bmp); }

// ---- the decoder suite ----

// Our stated choices where the suite leaves the picture open: 5-5-5 and every other field width
// widened by exact rounding; RLE-skipped pixels and out-of-range palette indices black; the row
// that is only partly in a cut-short file keeps the pixels it has.
const char* const kOurVariants[] = {"conv-R", "rle-black", "out-of-range-black", "partial-row-kept", "if-decoded"};

// Manifest columns used: 0 path, 1 expectation, 2 and 3 width and height, 5 hash. The alternatives
// file maps a path and a variant name to a hash. Rows expecting an error must give that exact
// message. "any" accepts either message or a decode. Anything else must decode. "pixels" rows are
// compared with the manifest hash. Other rows are compared with one of our variants' hashes when
// one is listed, and are otherwise only required to decode.
TEST(BmpSuite, EveryManifestRowHasItsOutcome) {
  std::map<std::string, std::map<std::string, std::string>> alternatives;
  for (const auto& row : ReadTsv(kSuiteDir + "/ALT-SHA256.tsv")) alternatives[row.at(0)][row.at(1)] = row.at(2);
  // Looks variants up in kOurVariants order, and the first listed for the path wins. Indexing
  // alternatives with an unknown path only adds an empty map, so the lookup falls through to
  // nullopt.
  auto ourAlternative = [&](const std::string& path) -> std::optional<std::string> {
    for (const char* variant : kOurVariants) {
      auto found = alternatives[path].find(variant);
      if (found != alternatives[path].end()) return found->second;
    }
    return std::nullopt;
  };

  const auto manifest = ReadTsv(kSuiteDir + "/MANIFEST.tsv");
  // ReadTsv returns nothing for a missing file, so this keeps a missing suite from passing as zero
  // rows.
  ASSERT_GT(manifest.size(), 80u) << "the suite's manifest is missing or cut short";
  for (const auto& row : manifest) {
    const std::string& path = row.at(0);
    const std::string& expect = row.at(1);
    SCOPED_TRACE(path + " (" + expect + ")");
    Image::TBitmap bitmap;
    std::optional<std::string> error;
    try {
      Host::LoadBitmapFile(bitmap, kSuiteDir + "/" + path);
    } catch (const std::exception&) {
      // CurrentMessage reads std::current_exception, so it must be called inside the handler.
      error = CurrentMessage();
    }

    if (expect == "error-invalid" || expect == "error-short") {
      // value_or makes an unexpected decode show as a mismatch with a readable value instead of an
      // empty optional.
      EXPECT_EQ(error.value_or("(decoded)"), expect == "error-invalid" ? kInvalid : kShort);
      continue;
    }
    if (expect == "any" && error) {
      EXPECT_TRUE(*error == kInvalid || *error == kShort) << *error;
      continue;
    }
    // ASSERT returns from the whole test, so the first unexpected error stops the rows after it
    // from being checked.
    ASSERT_FALSE(error) << *error;
    // A "-" in the width column means the size is not checked.
    if (row.at(2) != "-") {
      EXPECT_EQ(bitmap.Width(), std::stoi(row.at(2)));
      EXPECT_EQ(bitmap.Height(), std::stoi(row.at(3)));
    }
    if (expect == "pixels") {
      EXPECT_EQ(PictureHash(bitmap), row.at(5));
    } else if (auto hash = ourAlternative(path)) {
      EXPECT_EQ(PictureHash(bitmap), *hash);
    }
  }
}

// Each bitmap starts in the opposite format from the expected one, so a match proves the loader
// set it. Palette and RLE files end as pfDevice, and 16-, 24- and 32-bit files end as pf24bit.
TEST(BmpSuite, PixelFormatFollowsTheBitCount) {
  const std::pair<const char*, Image::TPixelFormat> cases[] = {
      {"g/pal1.bmp", Image::TPixelFormat::pfDevice},    {"g/pal8rle.bmp", Image::TPixelFormat::pfDevice},
      {"g/rgb16.bmp", Image::TPixelFormat::pf24bit},    {"g/rgb24.bmp", Image::TPixelFormat::pf24bit},
      {"g/rgb32bf.bmp", Image::TPixelFormat::pf24bit},
  };
  for (const auto& [path, format] : cases) {
    SCOPED_TRACE(path);
    Image::TBitmap bitmap;
    bitmap.SetPixelFormat(format == Image::TPixelFormat::pf24bit ? Image::TPixelFormat::pfDevice
                                                                : Image::TPixelFormat::pf24bit);
    Host::LoadBitmapFile(bitmap, kSuiteDir + "/" + path);
    EXPECT_EQ(bitmap.PixelFormat(), format);
  }
}

// A kept area decodes to the same pixels as the corner of the whole picture, in every encoding,
// row order and cut of the suite, and gives the same errors.
TEST(BmpSuite, KeptAreaIsTheCornerOfTheWholePicture) {
  // Clips the requested area to the whole picture, matching the clipped size the kept decode must
  // report.
  const auto corner = [](const Image::DecodedBitmap& whole, int width, int height) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < std::min(height, whole.height); ++y) {
      for (int x = 0; x < std::min(width, whole.width); ++x) pixels.push_back(PixelAt(whole, x, y));
    }
    return pixels;
  };
  // Counts kept decodes actually compared. The closing check keeps the test from passing if nearly
  // every file fails or is skipped.
  int compared = 0;
  for (const auto& row : ReadTsv(kSuiteDir + "/MANIFEST.tsv")) {
    // Decodes the raw bytes with DecodeBmp directly rather than through the file loader.
    const Bytes bytes = ReadBytes(kSuiteDir + "/" + row.at(0));
    std::optional<Image::DecodedBitmap> whole;
    std::optional<std::string> error;
    try {
      whole = Image::DecodeBmp(bytes);
    } catch (const std::exception&) {
      error = CurrentMessage();
    }
    SCOPED_TRACE(row.at(0));
    const int width = whole ? whole->width : 8, height = whole ? whole->height : 8;
    const Image::KeptArea areas[] = {{1, 1}, {width / 2, (height + 2) / 3}, {width - 1, height}, {width + 7, height + 7}};
    for (const Image::KeptArea& area : areas) {
      SCOPED_TRACE(std::to_string(area.width) + " x " + std::to_string(area.height));
      try {
        Image::DecodedBitmap kept = Image::DecodeBmp(bytes, area);
        // A kept area must not decode when the whole picture does not.
        ASSERT_TRUE(whole) << "decoded although the whole picture gives " << *error;
        EXPECT_EQ(kept.width, std::min(area.width, width));
        EXPECT_EQ(kept.height, std::min(area.height, height));
        EXPECT_EQ(kept.format, whole->format);
        EXPECT_EQ(AllPixels(kept), corner(*whole, area.width, area.height));
        ++compared;
      } catch (const std::exception&) {
        // When the whole picture decoded, value_or turns any failure of a kept area into a
        // mismatch.
        EXPECT_EQ(CurrentMessage(), error.value_or("(decoded)"));
      }
    }
  }
  EXPECT_GT(compared, 200);
}

// ---- the file level: empty, cut, cannot open, wrong kind, extension ----

TEST(LoadBitmapFile, EmptyFileIsAnEmptyPicture) {
  Testing::ScratchFolder dir;
  Image::TBitmap bitmap;
  // Gives the bitmap a size first, so a 0 x 0 result shows the empty file replaced it.
  bitmap.SetSize(5, 5);
  Host::LoadBitmapFile(bitmap, dir.Write("empty.bmp", "").string());
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
}

// Cuts pal8 after 30 bytes, which falls inside the 40-byte information header and so is a read
// error. Plain text and a wrong signature are rejected as invalid. A missing path in code page 932
// and a directory cannot be opened, and their messages carry the path as UTF-8.
TEST(LoadBitmapFile, FailuresRaiseTheirMessageAndKeepThePicture) {
  Testing::ScratchFolder dir;
  Bytes pal8 = ReadBytes(kSuiteDir + "/g/pal8.bmp");
  ASSERT_GT(pal8.size(), 30u);
  std::string cut = dir.Write("cut.bmp", Bytes(pal8.begin(), pal8.begin() + 30)).string();
  std::string text = dir.Write("text.bmp", "hello\n").string();
  fs::create_directory(dir.Path() / "folder.bmp");
  // A program path as the story builds it: code page 932, backslashes.
  std::string missing = dir.Path().string() + Host::Cp932("\\dat\\無い.bmp");
  std::string folder = dir.Path().string() + "\\folder.bmp";

  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {cut, kShort},
      {text, kInvalid},
      {kSuiteDir + "/x/ba-bm.bmp", kInvalid},
      {missing, "ファイル " + Host::Utf8FromCp932(missing) + " は開けません"},
      {folder, "ファイル " + folder + " は開けません"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Image::TBitmap bitmap;
    // Loads a known 127 x 64 picture first, so the checks after the failed load show the picture
    // was left untouched.
    Host::LoadBitmapFile(bitmap, kSuiteDir + "/g/pal1.bmp");
    const std::string before = PictureHash(bitmap);
    try {
      Host::LoadBitmapFile(bitmap, c.path);
      // ADD_FAILURE does not stop the loop, so the size and hash checks still run for this case.
      ADD_FAILURE() << "loaded";
    } catch (const std::exception&) {
      EXPECT_EQ(CurrentMessage(), c.message);
    }
    EXPECT_EQ(bitmap.Width(), 127);
    EXPECT_EQ(bitmap.Height(), 64);
    EXPECT_EQ(PictureHash(bitmap), before);
  }
}

TEST(LoadBitmapFile, ExtensionIsNotConsulted) {
  Testing::ScratchFolder dir;
  Bytes rgb24 = ReadBytes(kSuiteDir + "/g/rgb24.bmp");
  Image::TBitmap reference;
  Host::LoadBitmapFile(reference, kSuiteDir + "/g/rgb24.bmp");
  // The same bytes under these names must decode the same, so only the content decides the format.
  for (const char* name : {"picture.txt", "picture", "picture.png"}) {
    SCOPED_TRACE(name);
    Image::TBitmap bitmap;
    Host::LoadBitmapFile(bitmap, dir.Write(name, rgb24).string());
    EXPECT_EQ(PictureHash(bitmap), PictureHash(reference));
  }
}

// ---- headers: what is rejected, and how ----

BmpFields Rgb24(std::int32_t width, std::int32_t height) {
  // Only the size is set; the tests use the result as a 24-bit picture with no pixel data, which
  // decodes as black.
  BmpFields bmp;
  bmp.width = width;
  bmp.height = height;
  return bmp;
}

// Every case must be rejected as invalid, not as a read error. The size cases carry no pixels
// because the header alone decides. 8193 x 8192 is 67,117,056 pixels, just over 2^26 = 67,108,864,
// with both sides inside 16384.
TEST(DecodeBmp, RejectsHeadersThatCannotBeReal) {
  struct Case {
    const char* name;
    BmpFields bmp;
  };
  // Starts each change from a valid 2 x 2 picture with 16 bytes of pixels, two rows of 6 bytes
  // padded to 8, so the one changed field is the only cause of rejection.
  auto with = [](auto change) {
    BmpFields bmp = Rgb24(2, 2);
    bmp.pixels.assign(16, 0);
    change(bmp);
    return bmp;
  };
  const Case cases[] = {
      {"width 0", Rgb24(0, 1)},
      {"negative width", Rgb24(-2, 1)},
      {"height 0", Rgb24(1, 0)},
      {"width over 16384", Rgb24(16385, 1)},
      {"height over 16384", Rgb24(1, 16385)},
      {"top-down height over 16384", Rgb24(1, -16385)},
      {"most negative height", Rgb24(1, INT32_MIN)},
      {"more than 2^26 pixels", Rgb24(8193, 8192)},
      {"header size 13", with([](BmpFields& s) { s.headerSize = 13; })},
      {"header size 66", with([](BmpFields& s) { s.headerSize = 66; })},
      {"header size 200", with([](BmpFields& s) { s.headerSize = 200; })},
      {"bit count 0", with([](BmpFields& s) { s.bitCount = 0; })},
      {"bit count 3", with([](BmpFields& s) { s.bitCount = 3; })},
      {"bit count 64", with([](BmpFields& s) { s.bitCount = 64; })},
      {"RLE8 at 4 bits", with([](BmpFields& s) { s.bitCount = 4; s.compression = 1; })},
      {"RLE4 at 8 bits", with([](BmpFields& s) { s.bitCount = 8; s.compression = 2; })},
      {"bit fields at 24 bits", with([](BmpFields& s) { s.compression = 3; s.masks = {0xFF, 0xFF00, 0xFF0000}; })},
      {"bit fields on OS/2 2.x (Huffman)", with([](BmpFields& s) { s.headerSize = 64; s.bitCount = 16; s.compression = 3; })},
      {"JPEG data", with([](BmpFields& s) { s.compression = 4; })},
      {"PNG data", with([](BmpFields& s) { s.compression = 5; })},
      {"pixel data inside the headers", with([](BmpFields& s) { s.pixelOffset = 20; })},
      {"OS/2 1.x width 0", with([](BmpFields& s) { s.headerSize = 12; s.width = 0; })},
      {"signature BA", with([](BmpFields& s) { s.signature[1] = 'A'; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Image::DecodeBmp(WriteBmp(c.bmp));
      ADD_FAILURE() << "decoded";
    } catch (const std::exception&) {
      EXPECT_EQ(CurrentMessage(), kInvalid);
    }
  }
}

// The paletted file is 66 bytes, with its colour table at bytes 54 to 61. A cut at 10 falls in the
// file header. A cut at 16 leaves only two of the four header-size bytes. A cut at 40 falls in the
// information header, and a cut at 58 falls in the table. Each must give the short-read message.
TEST(DecodeBmp, BytesEndingInsideTheHeadersAreAReadError) {
  BmpFields paletted = Rgb24(2, 1);
  paletted.bitCount = 8;
  paletted.palette = {0x112233, 0x445566};
  paletted.colorsUsed = 2;
  // Two 8-bit indices, then two bytes of row padding.
  paletted.pixels = {0, 1, 0, 0};
  const Bytes full = WriteBmp(paletted);  // 14 + 40 + 8 + 4 bytes

  BmpFields bitFields = Rgb24(1, 1);
  bitFields.bitCount = 16;
  bitFields.compression = 3;
  bitFields.masks = {0xF800, 0x07E0, 0x001F};
  bitFields.pixels = {0, 0, 0, 0};
  const Bytes masked = WriteBmp(bitFields);

  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"one byte", {'B'}},
      {"file header cut", Bytes(full.begin(), full.begin() + 10)},
      {"no header size", Bytes(full.begin(), full.begin() + 16)},
      {"information header cut", Bytes(full.begin(), full.begin() + 40)},
      {"colour table cut", Bytes(full.begin(), full.begin() + 58)},
      {"mask block cut", Bytes(masked.begin(), masked.begin() + 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Image::DecodeBmp(c.bytes);
      ADD_FAILURE() << "decoded";
    } catch (const std::exception&) {
      EXPECT_EQ(CurrentMessage(), kShort);
    }
  }
  // Cut in the pixel data instead: the picture is there, the missing pixels black.
  Image::DecodedBitmap picture = Image::DecodeBmp(Bytes(full.begin(), full.end() - 3));
  EXPECT_EQ(AllPixels(picture), (std::vector<std::uint32_t>{0x112233, 0x000000}));
}

TEST(DecodeBmp, LargestAllowedSidesDecode) {
  // The largest side in each direction, the second stored top-down. There is no pixel data, so the
  // decode must still succeed with black pixels.
  for (auto [width, height] : {std::pair{16384, 1}, std::pair{1, -16384}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    Image::DecodedBitmap picture = Image::DecodeBmp(WriteBmp(Rgb24(width, height)));
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, std::abs(height));
  }
}

// ---- pixel data ----

TEST(DecodeBmp, RowOrderAndCutShortRows) {
  // 2 x 3 pictures, 24 bits: stored rows of 6 bytes padded to 8.
  const Bytes rows = {
      0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0, 0,  // first stored row
      0x03, 0x00, 0x00, 0x04, 0x00, 0x00, 0, 0,  // second
      0x05, 0x00, 0x00, 0x06, 0x00, 0x00, 0, 0,  // third
  };
  struct Case {
    const char* name;
    std::int32_t height;
    std::size_t bytes;
    std::vector<std::uint32_t> expected;  // top-down
  };
  const Case cases[] = {
      {"bottom-up", 3, 24, {5, 6, 3, 4, 1, 2}},
      {"top-down", -3, 24, {1, 2, 3, 4, 5, 6}},
      {"bottom-up cut inside the second row", 3, 11, {0, 0, 3, 0, 1, 2}},
      {"top-down cut inside the second row", -3, 11, {1, 2, 3, 0, 0, 0}},
      {"no pixel data", 3, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFields bmp = Rgb24(2, c.height);
    // Keeps only the first c.bytes of the stored rows. Each pixel's blue byte is its value 1 to 6.
    // Bottom-up with 11 bytes: the first stored row is the bottom row, 1 and 2. Three bytes of the
    // second row give the middle row 3 and a black pixel, and the top row stays black.
    bmp.pixels.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(c.bytes));
    Image::DecodedBitmap picture = Image::DecodeBmp(WriteBmp(bmp));
    EXPECT_EQ(AllPixels(picture), c.expected);
  }
}

// An offset far past the end of the file gives a black picture instead of an error.
TEST(DecodeBmp, PixelDataOffsetBeyondTheFileGivesBlack) {
  BmpFields bmp = Rgb24(1, 1);
  bmp.pixels = {0xFF, 0xFF, 0xFF, 0};
  Bytes bytes = WriteBmp(bmp);
  bytes[10] = 0xFF;  // pixel data offset 0x7F0000FF
  bytes[13] = 0x7F;
  EXPECT_EQ(AllPixels(Image::DecodeBmp(bytes)), (std::vector<std::uint32_t>{0}));
}

TEST(DecodeBmp, ColourTables) {
  struct Case {
    const char* name;
    BmpFields bmp;
    std::vector<std::uint32_t> expected;
  };
  // Builds a one-row picture whose declared colour count is the table's size.
  auto paletted = [](std::uint16_t bitCount, std::vector<std::uint32_t> palette, Bytes pixels, std::int32_t width) {
    BmpFields bmp = Rgb24(width, 1);
    bmp.bitCount = bitCount;
    bmp.palette = std::move(palette);
    bmp.colorsUsed = static_cast<std::uint32_t>(bmp.palette.size());
    bmp.pixels = std::move(pixels);
    return bmp;
  };
  // OS/2 1.x header with 3-byte table entries. Indices 1 and 0 give green then blue.
  BmpFields os2 = paletted(8, {0x0000FF, 0x00FF00}, {1, 0, 0, 0}, 2);
  os2.headerSize = 12;
  BmpFields undeclared = paletted(1, {0xAAAAAA, 0xBBBBBB}, {0x40, 0, 0, 0}, 2);
  undeclared.colorsUsed = 0;  // as many as the bit count allows
  BmpFields overdeclared = paletted(1, {0xAAAAAA, 0xBBBBBB}, {0x40, 0, 0, 0}, 2);
  overdeclared.colorsUsed = 0x12341234;
  // Three colours declared, two before the pixel data: the pixels are not taken for a colour.
  BmpFields clippedByOffset = paletted(8, {0x111111, 0x222222}, {2, 1, 0, 0}, 2);
  clippedByOffset.colorsUsed = 3;
  // 1 bit: 0xA0 is 1010, giving white, black, white. 2 bits: 0x1B is 00 01 10 11. 4 bits: the high
  // nibble comes first, so 0x21 gives index 2, then index 1.
  const Case cases[] = {
      {"1 bit", paletted(1, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0}, 3), {0xFFFFFF, 0, 0xFFFFFF}},
      {"2 bits", paletted(2, {1, 2, 3, 4}, {0x1B, 0, 0, 0}, 4), {1, 2, 3, 4}},
      {"4 bits", paletted(4, {0x10, 0x20, 0x30}, {0x21, 0, 0, 0}, 2), {0x30, 0x20}},
      {"8 bits", paletted(8, {0xABCDEF}, {0, 0, 0, 0}, 1), {0xABCDEF}},
      {"index past a short table is black", paletted(8, {0xABCDEF}, {1, 0, 0xFF, 0}, 3), {0, 0xABCDEF, 0}},
      {"OS/2 1.x 3-byte entries", os2, {0x00FF00, 0x0000FF}},
      {"no count declared", undeclared, {0xAAAAAA, 0xBBBBBB}},
      {"absurd count declared", overdeclared, {0xAAAAAA, 0xBBBBBB}},
      {"table cut at the pixel data offset", clippedByOffset, {0, 0x222222}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AllPixels(Image::DecodeBmp(WriteBmp(c.bmp))), c.expected);
  }
}

// Every field width is widened by round(v * 255 / (2^n - 1)).
TEST(DecodeBmp, BitFieldChannelsWidenByExactRounding) {
  struct Case {
    const char* name;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;  // red, green, blue
    std::uint32_t pixel;
    std::uint32_t expected;  // 0xRRGGBB
  };
  const Case cases[] = {
      // 5-5-5 default: red 3 -> 25 (bit replication gives 24), green 7 -> 58 (57), blue 24 -> 197 (198).
      {"5-5-5 default", 16, 0, {}, 3u << 10 | 7u << 5 | 24u, 0x193AC5},
      {"5-5-5 28 and full scale", 16, 0, {}, 28u << 10 | 31u << 5 | 0u, 0xE6FF00},
      // 5-6-5: green 6 bits, 33 -> 134 (bit replication gives 132).
      {"5-6-5", 16, 3, {0xF800, 0x07E0, 0x001F}, 1u << 11 | 33u << 5 | 31u, 0x0886FF},
      {"1-bit fields", 16, 3, {0x1, 0x2, 0x4}, 0x5, 0xFF00FF},
      // 10 bits: 511 -> 127.38 -> 127; 512 -> 127.62 -> 128; 1023 -> 255.
      {"10-bit fields", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 511u << 20 | 512u << 10 | 1023u, 0x7F80FF},
      {"32-bit field", 32, 3, {0xFFFFFFFF, 0, 0}, 0x7FFFFFFF, 0x7F0000},
      {"zero masks give 0", 32, 3, {0, 0, 0x000000FF}, 0xFFFFFFFF, 0x0000FF},
      {"default 32 bits ignores the top byte", 32, 0, {}, 0xAA123456, 0x123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFields bmp = Rgb24(1, 1);
    bmp.bitCount = c.bitCount;
    bmp.compression = c.compression;
    bmp.masks = c.masks;
    // One pixel, little-endian, in a row padded to four bytes.
    bmp.pixels = {static_cast<std::uint8_t>(c.pixel), static_cast<std::uint8_t>(c.pixel >> 8),
                  static_cast<std::uint8_t>(c.bitCount == 16 ? 0 : c.pixel >> 16),
                  static_cast<std::uint8_t>(c.bitCount == 16 ? 0 : c.pixel >> 24)};
    EXPECT_EQ(AllPixels(Image::DecodeBmp(WriteBmp(bmp))), (std::vector<std::uint32_t>{c.expected}));
  }
  // Masks inside the 52- and 56-byte and v4 headers are read there.
  for (std::uint32_t headerSize : {52u, 56u, 108u, 124u}) {
    SCOPED_TRACE(headerSize);
    BmpFields bmp = Rgb24(1, 1);
    bmp.headerSize = headerSize;
    bmp.bitCount = 32;
    bmp.compression = 3;
    bmp.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};  // red lowest
    bmp.pixels = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(AllPixels(Image::DecodeBmp(WriteBmp(bmp))), (std::vector<std::uint32_t>{0x112233}));
  }
}

// Palette of the run-length cases: index i is 0x0i0i0i; 8 colours.
BmpFields RunLength(std::uint16_t bitCount, std::int32_t width, std::int32_t height, Bytes data) {
  // Compression 1 is used for 8 bits and compression 2 for anything else, which in these tests is
  // always 4 bits.
  BmpFields bmp = Rgb24(width, height);
  bmp.bitCount = bitCount;
  bmp.compression = bitCount == 8 ? 1 : 2;
  for (std::uint32_t i = 0; i < 8; ++i) bmp.palette.push_back(i * 0x010101);
  bmp.colorsUsed = 8;
  bmp.pixels = std::move(data);
  return bmp;
}

// Bottom-up pictures start at the bottom row. In the first case, the run 3 of index 1 fills the
// bottom row, then 0,0 ends the line. After that, 2 of index 2 and 1 of index 3 fill the top row,
// and 0,1 ends the bitmap. Delta 0,2,1,1 moves right one and up one. Runs past the right edge are
// clipped, not wrapped. Literals are padded to an even byte count, and RLE4 runs alternate their
// two nibbles.
TEST(DecodeBmp, RunLengthData) {
  constexpr std::uint32_t c1 = 0x010101, c2 = 0x020202, c3 = 0x030303, c4 = 0x040404, c5 = 0x050505,
                          c7 = 0x070707;
  struct Case {
    const char* name;
    BmpFields bmp;
    std::vector<std::uint32_t> expected;  // top-down
  };
  const Case cases[] = {
      {"RLE8 runs, end of line, end of bitmap", RunLength(8, 3, 2, {3, 1, 0, 0, 2, 2, 1, 3, 0, 1}),
       {c2, c2, c3, c1, c1, c1}},
      {"RLE8 literal with padding", RunLength(8, 3, 1, {0, 3, 1, 2, 3, 0, 0, 1}), {c1, c2, c3}},
      {"RLE8 delta skips stay black", RunLength(8, 3, 2, {1, 1, 0, 2, 1, 1, 1, 2, 0, 1}), {0, 0, c2, c1, 0, 0}},
      {"RLE8 early end leaves black", RunLength(8, 2, 2, {1, 5, 0, 1, 2, 3}), {0, 0, c5, 0}},
      {"RLE8 run past the right edge is clipped", RunLength(8, 2, 2, {5, 3, 0, 1}), {0, 0, c3, c3}},
      {"RLE8 index past the table is black", RunLength(8, 2, 1, {1, 200, 1, 2}), {0, c2}},
      {"RLE8 delta past the top stops", RunLength(8, 1, 1, {0, 2, 0, 5, 1, 1}), {0}},
      {"RLE8 cut inside a literal", RunLength(8, 4, 1, {0, 4, 1, 2}), {c1, c2, 0, 0}},
      {"RLE4 run alternates nibbles", RunLength(4, 3, 1, {3, 0x12, 0, 1}), {c1, c2, c1}},
      {"RLE4 odd literal", RunLength(4, 4, 1, {0, 3, 0x35, 0x10, 1, 0x20, 0, 1}), {c3, c5, c1, c2}},
      {"RLE4 literal with padding", RunLength(4, 6, 1, {0, 5, 0x35, 0x17, 0x20, 0, 1, 0x40, 0, 1}),
       {c3, c5, c1, c7, c2, c4}},
      {"RLE8 top-down", RunLength(8, 1, -2, {1, 1, 0, 0, 1, 2, 0, 1}), {c1, c2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image::DecodedBitmap picture = Image::DecodeBmp(WriteBmp(c.bmp));
    // Run-length data keeps the device pixel format.
    EXPECT_EQ(picture.format, Image::TPixelFormat::pfDevice);
    EXPECT_EQ(AllPixels(picture), c.expected);
  }
}

// A kept area with nothing in it: no rows or empty rows to write, and the same checks as ever.
TEST(DecodeBmp, EmptyKeptAreasDecodeToNothing) {
  // Covers zero width, zero height and both, for plain and run-length data alike. The size must
  // equal the area and no row bytes may be produced.
  const BmpFields plain = Rgb24(3, 2);
  const BmpFields runs = RunLength(8, 3, 2, {3, 1, 0, 0, 2, 2, 1, 3, 0, 1});
  for (const BmpFields* bmp : {&plain, &runs}) {
    for (const Image::KeptArea area : {Image::KeptArea{0, 2}, Image::KeptArea{3, 0}, Image::KeptArea{0, 0}}) {
      // The compression number tells the plain and run-length pictures apart in the trace.
      SCOPED_TRACE(std::to_string(bmp->compression) + ": " + std::to_string(area.width) + " x " +
                   std::to_string(area.height));
      const Image::DecodedBitmap picture = Image::DecodeBmp(WriteBmp(*bmp), area);
      EXPECT_EQ(picture.width, area.width);
      EXPECT_EQ(picture.height, area.height);
      EXPECT_TRUE(picture.rows.empty());
    }
  }
}

// ---- header variants ----

TEST(DecodeBmp, ShortOs2HeaderReadsMissingFieldsAsZero) {
  // OS/2 2.x headers may stop after any field; 16 bytes hold sizes, planes and bit count only.
  for (std::uint32_t headerSize : {16u, 20u, 24u, 36u, 64u}) {
    // A colour count of 0 means both entries of the 1-bit table are read. 0x40 gives indices 0 and
    // 1. Every header length, from fields cut short to the full 64 bytes, must decode alike.
    SCOPED_TRACE(headerSize);
    BmpFields bmp = Rgb24(2, 1);
    bmp.headerSize = headerSize;
    bmp.bitCount = 1;
    bmp.colorsUsed = 0;
    bmp.palette = {0x102030, 0x405060};
    bmp.pixels = {0x40, 0, 0, 0};
    Bytes bytes = WriteBmp(bmp);
    EXPECT_EQ(AllPixels(Image::DecodeBmp(bytes)), (std::vector<std::uint32_t>{0x102030, 0x405060}));
  }
}

}  // namespace
