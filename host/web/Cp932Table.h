// host/web/Cp932Table.h -- code page 932 as glibc's iconv converts it, from tables (the web has no iconv).
#pragma once

#include <cstdint>

namespace Cp932Table {

// Marks a byte or byte pair that is no character. Code page 932 has no character outside the
// basic plane, and U+FFFF is none.
constexpr char16_t kNoCharacter = 0xFFFF;

// The pairs the tables hold: the lead bytes (Host::IsLeadByte, in the order of
// Host::LeadByteIndex) with the trail bytes 0x40-0xFC.
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFC;
constexpr int kTrailCount = kLastTrail - kFirstTrail + 1;

// The code point of a single byte, or kNoCharacter (lead bytes, 0x80, 0xA0, 0xFD-0xFF).
char16_t DecodeSingle(unsigned char byte);
// The code point of a lead and trail byte pair, or kNoCharacter.
char16_t DecodePair(unsigned char lead, unsigned char trail);

// The bytes of a code point: a byte, or lead << 8 | trail; -1 when code page 932 has no such character.
int Encode(char32_t codePoint);

}  // namespace Cp932Table
