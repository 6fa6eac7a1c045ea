// The abbreviations of ".debug_abbrev": the window through which the reader sees the section and
// the index of the current compilation unit's abbreviation set by code.
//
// The window is a stretch of the section of 64 KB to begin with; it grows by 64 KB when a scan
// comes within 4096 bytes of its end and moves to the 64 KB step that holds a set which starts
// outside it. Every abbreviation is read through a cursor over the window, so that no read
// reaches outside it or the section.
#pragma once
#include <cstdint>

#include "support/byte_cursor.h"

inline constexpr uint32_t kAbbreviationWindowStep = 0x10000;
inline constexpr uint32_t kAbbreviationLookAhead = 4096;
inline constexpr uint32_t kAbbreviationIndexStep = 4096;
// The highest abbreviation code taken (the index holds one 32-bit entry per code up to it; the
// prebuilt-type reference's code lies above it).
inline constexpr uint32_t kMaxAbbreviationCode = 0xFFFFF;

struct AbbreviationWindow {
  uint32_t start;  // section offset of its first byte
  uint32_t size;   // 0 before the first set is indexed
};
extern AbbreviationWindow AbbreviationView;

// Indexes the abbreviation set at a section offset (codes increase within a set, except for -XC;
// code 0 or the first one that does not ends the set). 0, or kLoadBadFormat for an offset
// outside the section or a code above kMaxAbbreviationCode.
int LoadAbbreviations(uint32_t offset);
// A cursor over the window standing at the tag of abbreviation `code` of the current set; false
// when the set has no such code.
bool FindAbbreviation(uint64_t code, vsupport::ByteCursor* at);
// Forgets the window and the index (each walk starts without them).
void ReleaseAbbreviations();
