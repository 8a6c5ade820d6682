// The face text is drawn in on the web: IPAPGothic at the build's place for it (VESTREL_WEB_FACE),
// where the page puts the copy it ships; bold is that face emboldened, as on Linux.
#include <gtest/gtest.h>

#include "host/Text.h"
#include "host/posix/Font.h"

namespace {

constexpr const char* kFaceFile = VESTREL_WEB_FACE;

TEST(TextFace, IsIPAPGothicAtItsPlace) {
  const Host::TextFaceInfo& face = Host::TextFace();
  EXPECT_EQ(face.file, kFaceFile);
  EXPECT_EQ(face.family, "IPAPGothic");
  EXPECT_TRUE(face.japanese);
  const Host::FaceLocation bold = Host::LocateTextFace(true);
  EXPECT_EQ(bold.file, kFaceFile);
  EXPECT_FALSE(bold.bold);  // so the text code emboldens it
}

}  // namespace
