// graphics/UnitBmp.cpp -- the stage: screen, picture and page surfaces, page composition, the dissolve frame.
#include "graphics/UnitBmp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/Dissolve.h"
#include "host/BitmapFile.h"
#include "host/Random.h"
#include "host/Text.h"
#include "image/BmpReader.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"

namespace UnitBmp {
namespace {

struct Stage {
  Image::TBitmap screen, cg, page;
  MyCg::RowTable screenRows, cgRows, pageRows;
  int composeCount = 0;
  std::string pictureName;
};
Stage stage;

// The page's lines laid out once, for surfaces of one size: kept while the page text (known by its
// generation, never by comparing the text) and the size stay.
struct TextCache {
  std::uint64_t generation = 0;
  int width = -1, height = -1;
  std::vector<Host::TTextLayout> layouts;
};
TextCache textCache;

const std::vector<Host::TTextLayout>& PageLayouts(const Image::TBitmap& surface) {
  const UnitCommon::TTextLines& text = UnitCommon::TextLines();
  TextCache& cache = textCache;
  if (cache.generation == text.generation && cache.width == surface.Width() && cache.height == surface.Height()) {
    return cache.layouts;
  }
  const auto count = static_cast<std::size_t>(std::clamp(text.count, 0, UnitCommon::kMaxTextLines));
  cache.layouts.clear();
  for (std::size_t i = 0; i < count; ++i) {
    cache.layouts.push_back(Host::LayOutText(TextFont(), Image::RGB(255, 255, 255), surface.Width(), surface.Height(),
                                             kTextLeft, kTextTop + kTextLineStep * static_cast<int>(i), text.lines[i]));
  }
  cache.generation = text.generation;
  cache.width = surface.Width();
  cache.height = surface.Height();
  return cache.layouts;
}

// True when a surface is 600 x 400 and its row table is its own, so the dissolve stays inside it.
bool SurfaceReady(Image::TBitmap& bitmap, const MyCg::RowTable& rows) {
  return bitmap.Width() == Runtime::kPictureWidth && bitmap.Height() == Runtime::kPictureHeight && rows.size() == Runtime::kPictureHeight &&
         rows.front() == Image::RowAddress(bitmap, 0) && rows.back() == Image::RowAddress(bitmap, Runtime::kPictureHeight - 1);
}

// The dissolve needs both surfaces: before CreateStageSurfaces and after FreeStageSurfaces a frame
// changes nothing.
bool StageReady() { return SurfaceReady(stage.screen, stage.screenRows) && SurfaceReady(stage.page, stage.pageRows); }

}  // namespace

void CreateStageSurfaces() {
  stage.screen = Image::TBitmap();
  stage.cg = Image::TBitmap();
  stage.page = Image::TBitmap();
  MyCg::FillSurface(stage.screen, stage.screenRows, Runtime::kPictureWidth, Image::RGB(0, 0, 0), Runtime::kPictureHeight);
  MyCg::ResizeSurface(stage.cg, stage.cgRows, Runtime::kPictureWidth, Runtime::kPictureHeight);
  MyCg::ResizeSurface(stage.page, stage.pageRows, Runtime::kPictureWidth, Runtime::kPictureHeight);
  stage.composeCount = 0;
  stage.pictureName.clear();
}

void FreeStageSurfaces() {
  // The row tables would point into freed pixels, so they go with their bitmaps.
  stage.screen = Image::TBitmap();
  stage.screenRows.clear();
  stage.cg = Image::TBitmap();
  stage.cgRows.clear();
  stage.page = Image::TBitmap();
  stage.pageRows.clear();
}

std::string PicturePath(const std::string& name) { return "dat\\" + name; }

void ShowCg(const std::string& name) {
  // Only the part the stage keeps is decoded; on error the picture is left as it was.
  Host::LoadBitmapFile(stage.cg, PicturePath(name), Image::KeptArea{Runtime::kPictureWidth, Runtime::kPictureHeight});
  MyCg::ResizeSurface(stage.cg, stage.cgRows, Runtime::kPictureWidth, Runtime::kPictureHeight);
  stage.pictureName = name;
  ComposePage();
}

void ClearPicture() {
  MyCg::FillSurface(stage.cg, stage.cgRows, Runtime::kPictureWidth, Image::RGB(255, 255, 255), Runtime::kPictureHeight);
  stage.pictureName.clear();
}

void ComposePage() {
  MyCg::CopySurface(stage.page, stage.cg, Image::TRasterOp::SRCCOPY);
  DrawTextLines(stage.page, TextMode::boxed);
  ++stage.composeCount;
}

void DrawTextLines(Image::TBitmap& surface, TextMode mode) {
  if (mode == TextMode::boxed) {
    surface.SetBrushColor(Image::RGB(255, 255, 255));
  } else {
    surface.SetBrushStyle(Image::TBrushStyle::bsClear);
  }
  surface.Font() = TextFont();
  for (const Host::TTextLayout& line : PageLayouts(surface)) line.Draw(surface, surface.Brush().style);
}

Image::TFont TextFont() {
  Image::TFont font;
  font.size = Runtime::kTextPoints;
  font.bold = true;
  font.color = Image::RGB(0, 0, 0);
  return font;
}

void RenderFrame() {
  DrawTextLines(stage.screen, TextMode::boxed);
  DissolveStep();
  DrawTextLines(stage.screen, TextMode::clear);
  Runtime::BitBlt(Runtime::PaintBox(), 0, 0, Runtime::kPictureWidth, Runtime::kPictureHeight, stage.screen, 0, 0,
                  Image::TRasterOp::SRCCOPY);
}

void ShowPageAtOnce() {
  if (!StageReady()) return;
  MyCg::CopySurface(stage.screen, stage.page, Image::TRasterOp::SRCCOPY);
  ShowScreen();
}

void ShowScreen() {
  if (!StageReady()) return;
  Runtime::BitBlt(Runtime::PaintBox(), 0, 0, Runtime::kPictureWidth, Runtime::kPictureHeight, stage.screen, 0, 0,
                  Image::TRasterOp::SRCCOPY);
}

void DissolveStep() {
  if (StageReady()) Dissolve::Step(stage.screenRows, stage.pageRows);
}

Image::TBitmap& ScreenSurface() { return stage.screen; }
Image::TBitmap& CgSurface() { return stage.cg; }
Image::TBitmap& PageSurface() { return stage.page; }
MyCg::RowTable& ScreenRows() { return stage.screenRows; }
MyCg::RowTable& PageRows() { return stage.pageRows; }
int ComposeCount() { return stage.composeCount; }
const std::string& CurrentPictureName() { return stage.pictureName; }

}  // namespace UnitBmp
