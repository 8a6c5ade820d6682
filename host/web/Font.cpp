// host/web/Font.cpp -- the face text is drawn in, on the web (there is no fontconfig): the pieces of
// IPAPGothic that the page puts in VESTREL_WEB_FACE_FOLDER (the build's one statement of it), each
// holding some of its characters; else the face whole at VESTREL_WEB_FACE, where the web build's
// tests under Node find the machine's own.
#include "host/posix/Font.h"

#include <dirent.h>
#include <emscripten.h>

#include <algorithm>

#include "host/Paths.h"
#include "host/Text.h"

namespace Host {
namespace {

// The page's Module.face.prepare(codes) puts the pieces holding the codes in the folder, those
// not there yet fetched first. Without it (the tests under Node, with the face whole, and built
// without the suspending of the program) there is nothing to ask.
EM_JS(int, WebFaceInPieces, (), { return Module.face ? 1 : 0; });
EM_ASYNC_JS(void, WebFacePrepare, (const std::uint16_t* codes, int count), {
  await Module.face.prepare(HEAPU16.slice(codes >> 1, (codes >> 1) + count));
});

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

void PrepareFaceFor(const std::function<std::vector<std::uint16_t>()>& codes) {
  if (WebFaceInPieces() == 0) return;
  const std::vector<std::uint16_t> listed = codes();
  WebFacePrepare(listed.data(), static_cast<int>(listed.size()));
}

}  // namespace Host
