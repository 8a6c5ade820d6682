// host/posix/Font.h -- finding the face that text is drawn in, through fontconfig.
#pragma once

#include <string>
#include <vector>

namespace Host {

// A font file and what the lookup learned about it.
struct FaceLocation {
  std::string file;       // empty when no usable face was found
  int index = 0;          // face index inside the file
  // Where one face comes cut into pieces of characters (the web page's), the files of the other
  // pieces at hand: each character is drawn from the first of file and pieces that has it.
  std::vector<std::string> pieces;
  std::string family;
  bool japanese = false;  // covers kana and kanji
  bool bold = false;      // the face itself is bold (weight demibold or heavier)
};

// Looks up the default Japanese proportional gothic (IPAPGothic, else a proportional sans-serif
// for lang=ja); when no scalable face covers Japanese, any scalable face with Latin glyphs.
// With bold, the same family's bold face when it has one, else the regular face (bold false) for
// the caller to embolden. configFile empty: the system's configuration; otherwise that file alone
// (tests use it to see the fallback on a machine without Japanese fonts).
FaceLocation LocateTextFace(bool bold, const std::string& configFile = "");

}  // namespace Host
