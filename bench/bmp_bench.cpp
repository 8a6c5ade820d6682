// bench/bmp_bench.cpp -- loading a 600 x 400 BMP (24-bit, 8-bit palette, RLE8) with our reader
// beside SDL_LoadBMP of the same file; SDL keeps palette pictures at 8 bits, so it is also
// measured followed by a conversion to 24 bits, which is what our reader delivers.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/BitmapFile.h"
#include "image/Bitmap.h"
#include "tools/BmpWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 600;
constexpr int kHeight = 400;

// A 600 x 400 file of the given kind; paletted files have 256 scattered colours.
Bytes File(std::uint16_t bitCount, std::uint32_t compression, Bytes pixels) {
  BmpWriter::BmpFields bmp;
  bmp.width = kWidth;
  bmp.height = kHeight;
  bmp.bitCount = bitCount;
  bmp.compression = compression;
  if (bitCount <= 8) {
    for (std::uint32_t i = 0; i < 256; ++i) bmp.palette.push_back((i * 0x9E3779B1u) & 0xFFFFFF);
    bmp.colorsUsed = 256;
  }
  bmp.pixels = std::move(pixels);
  return BmpWriter::EncodeBmp(bmp);
}

// A picture with smooth areas and detail, like a story's backgrounds.
std::uint8_t Index(int x, int y) {
  int band = (x / 37 + y / 23) % 7;
  return static_cast<std::uint8_t>(band == 0 ? (x * 7 + y * 13) % 256 : band * 31 + (y / 50));
}

Bytes Rgb24File() {
  const std::size_t stride = kWidth * 3;  // 1800, already a multiple of 4
  Bytes pixels;
  pixels.reserve(stride * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pixels.push_back(static_cast<std::uint8_t>(x + y));
      pixels.push_back(static_cast<std::uint8_t>(x * 3));
      pixels.push_back(Index(x, y));
    }
  }
  return File(24, 0, std::move(pixels));
}

Bytes Pal8File() {
  Bytes pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(Index(x, y));
  }
  return File(8, 0, std::move(pixels));
}

// RLE8: runs of three or more equal pixels as runs, the rest as literal runs.
Bytes Rle8File() {
  Bytes data;
  for (int y = 0; y < kHeight; ++y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < kWidth; ++x) row.push_back(Index(x, y));
    std::size_t x = 0;
    while (x < row.size()) {
      std::size_t run = 1;
      while (x + run < row.size() && run < 255 && row[x + run] == row[x]) ++run;
      if (run >= 3) {
        data.push_back(static_cast<std::uint8_t>(run));
        data.push_back(row[x]);
        x += run;
        continue;
      }
      std::size_t end = x;
      while (end < row.size() && end - x < 255 &&
             !(end + 2 < row.size() && row[end] == row[end + 1] && row[end] == row[end + 2])) {
        ++end;
      }
      std::size_t count = end - x;
      if (count < 3) {
        for (std::size_t i = 0; i < count; ++i) {
          data.push_back(1);
          data.push_back(row[x + i]);
        }
      } else {
        data.push_back(0);
        data.push_back(static_cast<std::uint8_t>(count));
        data.insert(data.end(), row.begin() + static_cast<std::ptrdiff_t>(x), row.begin() + static_cast<std::ptrdiff_t>(end));
        if (count % 2 != 0) data.push_back(0);
      }
      x = end;
    }
    data.push_back(0);
    data.push_back(static_cast<std::uint8_t>(y + 1 == kHeight ? 1 : 0));  // end of bitmap, or of line
  }
  return File(8, 1, std::move(data));
}

void Ours(benchmark::State& state, const std::string& path) {
  Image::TBitmap bitmap;
  for (auto _ : state) {
    Host::LoadBitmapFile(bitmap, path);
    benchmark::DoNotOptimize(bitmap.Pixels());
  }
}

void Sdl(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    SDL_Surface* surface = SDL_LoadBMP(path.c_str());
    if (surface == nullptr) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    benchmark::DoNotOptimize(surface->pixels);
    SDL_FreeSurface(surface);
  }
}

void SdlTo24(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    SDL_Surface* surface = SDL_LoadBMP(path.c_str());
    if (surface == nullptr) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_BGR24, 0);
    benchmark::DoNotOptimize(converted->pixels);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(surface);
  }
}

// Both readers must see the same picture, or the comparison means nothing.
bool SamePicture(const std::string& path) {
  Image::TBitmap ours;
  Host::LoadBitmapFile(ours, path);
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  if (loaded == nullptr) return false;
  SDL_Surface* sdl = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGR24, 0);
  bool same = sdl != nullptr && sdl->w == ours.Width() && sdl->h == ours.Height();
  for (int y = 0; same && y < ours.Height(); ++y) {
    // SDL's pixels are read through its format, so no byte order of BGR24 is assumed.
    const auto* theirs = static_cast<const std::uint8_t*>(sdl->pixels) + static_cast<std::size_t>(y) * sdl->pitch;
    const std::uint8_t* mine = Image::RowAddress(ours, y);
    for (int x = 0; x < ours.Width() && same; ++x) {
      Uint8 r, g, b;
      SDL_GetRGB(static_cast<Uint32>(theirs[3 * x] | theirs[3 * x + 1] << 8 | theirs[3 * x + 2] << 16), sdl->format, &r, &g, &b);
      same = mine[3 * x] == b && mine[3 * x + 1] == g && mine[3 * x + 2] == r;
    }
  }
  SDL_FreeSurface(sdl);
  SDL_FreeSurface(loaded);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/vestrel-bmp-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  struct File {
    const char* name;
    Bytes bytes;
  };
  const File files[] = {{"rgb24", Rgb24File()}, {"pal8", Pal8File()}, {"rle8", Rle8File()}};
  for (const File& file : files) {
    const std::string path = dir + "/" + file.name + ".bmp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    if (!SamePicture(path)) std::fprintf(stderr, "warning: %s decodes differently in the two readers\n", file.name);
    benchmark::RegisterBenchmark((std::string("Ours/") + file.name).c_str(), Ours, path);
    benchmark::RegisterBenchmark((std::string("SDL_LoadBMP/") + file.name).c_str(), Sdl, path);
    benchmark::RegisterBenchmark((std::string("SDL_LoadBMP+To24/") + file.name).c_str(), SdlTo24, path);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
