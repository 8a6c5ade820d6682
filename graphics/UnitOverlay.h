// graphics/UnitOverlay.h -- what the reader's features draw over the screen: the marks in the
// picture's corner, and the story so far's page over the picture dimmed. Only this room writes into the
// window's paint box.
#pragma once

#include "image/Bitmap.h"

namespace UnitOverlay {

// The marks in the picture's top-right corner, shown over the paint box where they are on, each on a
// dark plate: "▶▶" while pages turn by themselves, and left of it a speaker while they are read aloud.
void ShowMarks(bool autoTurning, bool readingAloud);

// The picture surface (the page's picture without its text) at dimming / 256 of its brightness; an
// empty bitmap before the stage exists.
Image::TBitmap DimmedPicture(int dimming);
// A rectangle of the bitmap filled with the colour, as far as it lies on the bitmap.
void FillRectangle(Image::TBitmap& bitmap, int left, int top, int width, int height, Image::TColor colour);
// A page drawn over the screen (600 x 400: the story so far) shown in the paint box in its place.
void ShowOverScreen(const Image::TBitmap& page);

}  // namespace UnitOverlay
