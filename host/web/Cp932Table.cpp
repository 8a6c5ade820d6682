// host/web/Cp932Table.cpp -- look-ups in the code page 932 tables written by tools/cp932_table.
#include "host/web/Cp932Table.h"

#include <algorithm>
#include <iterator>

#include "host/CodePage.h"

namespace Cp932Table {
namespace {

// One entry of the encoding table; Encode's binary search relies on the entries being sorted by
// codePoint.
struct Encoding {
  char16_t codePoint;
  std::uint16_t bytes;
};

#include "host/web/Cp932Data.inc"

}  // namespace

char16_t DecodeSingle(unsigned char byte) { return kSingleBytes[byte]; }

char16_t DecodePair(unsigned char lead, unsigned char trail) {
  if (!Host::IsLeadByte(lead) || trail < kFirstTrail || trail > kLastTrail) return kNoCharacter;
  // Rows of kTrailCount (189) entries, one per lead byte: lead index 1 with trail 0x41 reads entry
  // 1 * 189 + 1 = 190.
  return kDoubleBytes[Host::LeadByteIndex(lead) * kTrailCount + (trail - kFirstTrail)];
}

int Encode(char32_t codePoint) {
  // The table's char16_t code points stop below kNoCharacter, so anything from it upward has no
  // bytes.
  if (codePoint >= kNoCharacter) return -1;
  const auto found = std::lower_bound(std::begin(kEncodings), std::end(kEncodings), codePoint,
                                      [](const Encoding& entry, char32_t value) { return entry.codePoint < value; });
  return found != std::end(kEncodings) && found->codePoint == codePoint ? found->bytes : -1;
}

}  // namespace Cp932Table
