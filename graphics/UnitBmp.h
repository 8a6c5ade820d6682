// graphics/UnitBmp.h -- the stage: screen, picture and page surfaces, page composition, the dissolve frame.
#pragma once

#include <string>

#include "graphics/MyCg.h"
#include "image/Bitmap.h"
#include "page/UnitCommon.h"
#include "runtime/FormLayout.h"

namespace UnitBmp {

enum class TextMode { boxed, clear };

// The stage's layout: 600 x 400 surfaces; line i of the page text with the top-left corner of its
// cell at (kTextLeft, kTextTop + kTextLineStep * i), in TextFont(), boxed in white on the page.
constexpr int kTextLeft = 50;
constexpr int kTextTop = 300;
constexpr int kTextLineStep = 20;
// 14 points, bold, black.
Image::TFont TextFont();

// Creates the three 600 x 400 surfaces: screen black, picture and page white; the compose count
// and the picture name start again from 0 and empty.
void CreateStageSurfaces();
// Frees the three surfaces and their row tables; until they are created again a frame or a
// dissolve step changes nothing.
void FreeStageSurfaces();
// Loads PicturePath(name) into the picture surface, cuts or extends it to 600 x 400, composes the
// page. A load error propagates and leaves every surface unchanged.
void ShowCg(const std::string& name);
// The program path of the picture a "#cg" line names: "dat\" + name.
std::string PicturePath(const std::string& name);
// The picture white again and its name forgotten, as at start (the screen and the page stay).
void ClearPicture();
// Page := picture with the page text drawn boxed.
void ComposePage();
// Draws the page text buffer's lines at (50, 300 + 20 i), 14 points bold black, boxed in white or clear.
void DrawTextLines(Image::TBitmap& surface, TextMode mode);
// One frame: boxed text into the screen, dissolve, clear text, copy to the window's paint box.
void RenderFrame();
// The page at once, for pictures that stand still: screen := page (the last page composed: a step
// that fails before composing leaves the one before), copied to the window's paint box. Frames that
// follow dissolve on from there.
void ShowPageAtOnce();
// The screen as it is, copied to the window's paint box (after something else was shown there).
void ShowScreen();
// One dissolve pass over the inner pixels of the screen towards the page, in place, rows 1 to 398
// and columns 1 to 598 in order, each pixel drawing r, dy and dx from the one generator: byte for
// byte what the plain pixel-by-pixel walk gives, leaving the generator where that walk leaves it.
void DissolveStep();

// The surfaces, for tests and the preview tool.
Image::TBitmap& ScreenSurface();
Image::TBitmap& CgSurface();
Image::TBitmap& PageSurface();
MyCg::RowTable& ScreenRows();
MyCg::RowTable& PageRows();
// How many times ComposePage has run, and the name given to the last ShowCg that loaded its
// picture (empty before any): the preview tool reports both per step.
int ComposeCount();
const std::string& CurrentPictureName();

}  // namespace UnitBmp
