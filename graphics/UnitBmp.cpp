// graphics/UnitBmp.cpp -- placeholder until the stage lands.
#include "graphics/UnitBmp.h"

namespace UnitBmp {
namespace {
Host::TBitmap screen, cg, page;
MyCg::RowTable screenRows, cgRows, pageRows;
}  // namespace

void CreateStageSurfaces() {}
void FreeStageSurfaces() {}
void ShowCg(const std::string&) {}
void ComposePage() {}
void DrawTextLines(Host::TBitmap&, TextMode) {}
void RenderFrame() {}
void DissolveStep() {}
Host::TBitmap& ScreenSurface() { return screen; }
Host::TBitmap& CgSurface() { return cg; }
Host::TBitmap& PageSurface() { return page; }
MyCg::RowTable& ScreenRows() { return screenRows; }
MyCg::RowTable& PageRows() { return pageRows; }
int ComposeCount() { return 0; }
const std::string& CurrentPictureName() {
  static const std::string none;
  return none;
}

}  // namespace UnitBmp
