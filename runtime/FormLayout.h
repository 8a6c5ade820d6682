// runtime/FormLayout.h -- the main window's fixed layout, as its form resource gives it: one home for
// the picture area's size, the window's first size, the panel's place, the window's colours and the
// size of the page text.
#pragma once

#include <cstdint>

namespace Runtime {

// The picture area (the paint box PntMain) and every stage surface: 600 x 400 pixels.
constexpr int kPictureWidth = 600;
constexpr int kPictureHeight = 400;

// The form resource's client size, which FormCreate replaces with the picture area's.
constexpr int kResourceClientWidth = 664;
constexpr int kResourceClientHeight = 448;

// The panel PageMain as the form resource places it (hidden, picture-sized), until ShowPage moves
// it to the client area's corner.
constexpr int kResourcePanelLeft = 32;
constexpr int kResourcePanelTop = 24;

// Grey levels of the form's face (clBtnFace) and of the panel (clGray), which shows in the picture
// area until the first frame.
constexpr std::uint8_t kFaceGrey = 240;
constexpr std::uint8_t kPanelGrey = 128;

// The page text's size in points (its cell is Host::CharacterHeight of it: 19 pixels with
// FreeType). The web page reads the cell height from the program to know how large the text shows.
constexpr int kTextPoints = 14;

}  // namespace Runtime
