// host/web/Font.cpp -- the face text is drawn in, on the web: IPAPGothic at VESTREL_WEB_FACE (the
// build's one statement of it), where the page puts the copy it ships (there is no fontconfig).
#include "host/posix/Font.h"

#include "host/Paths.h"

namespace Host {
namespace {

constexpr const char* kFaceFile = VESTREL_WEB_FACE;

}  // namespace

// IPAPGothic has no bold face: bold is the regular one, emboldened by the caller, as on Linux.
FaceLocation LocateTextFace(bool, const std::string&) {
  if (!NativeFileExists(kFaceFile)) return {};
  FaceLocation location;
  location.file = kFaceFile;
  location.family = "IPAPGothic";
  location.japanese = true;
  return location;
}

}  // namespace Host
