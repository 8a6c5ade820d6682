// host/posix/Font.cpp -- finding the face that text is drawn in, through fontconfig.
#include "host/posix/Font.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

#include "host/Text.h"

namespace Host {
namespace {

constexpr FcChar32 kHiraganaA = 0x3042;  // あ
constexpr FcChar32 kKanjiKan = 0x6F22;   // 漢
constexpr FcChar32 kLatinA = 'A';
constexpr const char* kPreferredFamily = "IPAPGothic";

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;

bool Covers(const FcPattern* font, FcChar32 codePoint) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  return FcCharSetHasChar(charset, codePoint) == FcTrue;
}

bool Scalable(const FcPattern* font) {
  FcBool scalable = FcFalse;
  return FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable == FcTrue;
}

bool Japanese(const FcPattern* font) { return Covers(font, kHiraganaA) && Covers(font, kKanjiKan); }

FaceLocation Describe(const FcPattern* font) {
  FaceLocation location;
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return location;
  location.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) location.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
    location.family = reinterpret_cast<const char*>(family);
  }
  location.japanese = Japanese(font);
  // A match that fontconfig means to embolden reports the requested weight, not the face's own.
  int weight = FC_WEIGHT_REGULAR;
  FcBool embolden = FcFalse;
  FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
  if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch) {
    location.bold = weight >= FC_WEIGHT_DEMIBOLD && embolden != FcTrue;
  }
  return location;
}

Pattern Query(FcConfig* config, const char* family, const char* secondFamily, int weight) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return pattern;
  FcPattern* p = pattern.get();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (secondFamily != nullptr) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(secondFamily));
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(p, FC_SPACING, FC_PROPORTIONAL);
  FcPatternAddInteger(p, FC_WEIGHT, weight);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  return pattern;
}

// The regular face: the best match if it covers Japanese, else the first Japanese face in the
// sorted list, else the first face with Latin glyphs. Only scalable faces are taken.
FaceLocation LocateRegular(FcConfig* config) {
  Pattern pattern = Query(config, kPreferredFamily, "sans-serif", FC_WEIGHT_REGULAR);
  if (!pattern) return {};
  FcResult result = FcResultNoMatch;
  Pattern best(FcFontMatch(config, pattern.get(), &result));
  if (best && Scalable(best.get()) && Japanese(best.get())) return Describe(best.get());

  FontSet sorted(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return best && Scalable(best.get()) && Covers(best.get(), kLatinA) ? Describe(best.get()) : FaceLocation{};
  const FcPattern* latin = nullptr;
  for (int i = 0; i < sorted->nfont; ++i) {
    const FcPattern* font = sorted->fonts[i];
    if (!Scalable(font)) continue;
    if (Japanese(font)) return Describe(font);
    if (latin == nullptr && Covers(font, kLatinA)) latin = font;
  }
  return latin != nullptr ? Describe(latin) : FaceLocation{};
}

FaceLocation Locate(FcConfig* config, bool bold) {
  FaceLocation regular = LocateRegular(config);
  if (!bold || regular.file.empty() || regular.bold) return regular;
  // Real bold only from the same family; anything else is emboldened from the regular face.
  Pattern pattern = Query(config, regular.family.c_str(), nullptr, FC_WEIGHT_BOLD);
  if (!pattern) return regular;
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config, pattern.get(), &result));
  if (!match || !Scalable(match.get())) return regular;
  FaceLocation found = Describe(match.get());
  if (found.bold && found.family == regular.family && (found.japanese || !regular.japanese)) return found;
  return regular;
}

}  // namespace

FaceLocation LocateTextFace(bool bold, const std::string& configFile) {
  if (configFile.empty()) {
    if (FcInit() != FcTrue) return {};
    // Fontconfig keeps its default configuration until FcFini; release it at exit so that leak
    // checkers see a clean end.
    static const bool releasedAtExit = std::atexit([] { FcFini(); }) == 0;
    (void)releasedAtExit;
    return Locate(nullptr, bold);
  }
  Config config(FcConfigCreate());
  if (!config) return {};
  if (FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(configFile.c_str()), FcTrue) != FcTrue ||
      FcConfigBuildFonts(config.get()) != FcTrue) {
    return {};
  }
  return Locate(config.get(), bold);
}

// Fontconfig's face is whole: every character it has is there already.
void PrepareFaceFor(const std::function<std::vector<std::uint16_t>()>&) {}

}  // namespace Host
