// host/web/Font.cpp -- the face text is drawn in, on the web (there is no fontconfig): the pieces of
// IPAPGothic that the page puts in VESTREL_WEB_FACE_FOLDER (the build's one statement of it), each
// holding some of its characters; else the face whole at VESTREL_WEB_FACE, where the web build's
// tests under Node find the machine's own.
#include "host/posix/Font.h"

#include <dirent.h>

#include <algorithm>

#include "host/Paths.h"

namespace Host {
namespace {

constexpr const char* kFaceFile = VESTREL_WEB_FACE;
constexpr const char* kPieceFolder = VESTREL_WEB_FACE_FOLDER;

// The pieces in the folder, in the order of their names (the first holds the everyday characters).
// (The directory calls are what the file system of the web build offers at the least code.)
std::vector<std::string> PiecesAtHand() {
  std::vector<std::string> pieces;
  DIR* folder = opendir(kPieceFolder);
  if (folder == nullptr) return pieces;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_type == DT_REG) pieces.push_back(std::string(kPieceFolder) + "/" + entry->d_name);
  }
  closedir(folder);
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

}  // namespace

// IPAPGothic has no bold face: bold is the regular one, emboldened by the caller, as on Linux.
FaceLocation LocateTextFace(bool, const std::string&) {
  FaceLocation location;
  std::vector<std::string> pieces = PiecesAtHand();
  if (!pieces.empty()) {
    location.file = pieces.front();
    location.pieces.assign(pieces.begin() + 1, pieces.end());
    location.family = "VestrelText";  // the pieces' own name (a font derived from IPAPGothic)
  } else if (NativeFileExists(kFaceFile)) {
    location.file = kFaceFile;
    location.family = "IPAPGothic";
  } else {
    return location;
  }
  location.japanese = true;
  return location;
}

}  // namespace Host
