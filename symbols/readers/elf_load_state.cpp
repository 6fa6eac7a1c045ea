// The facts of the ELF file being loaded (its header, its sections, the entry, the segment map
// and the ROM-copy window) and the mapping of run addresses to load addresses that they give.
// They live apart from the reader's course through the file so that the section, symbol, type
// and debug readers it calls use only these facts and not the course itself.
#include "symbols/readers/elf_reader.h"

ElfSectionFacts ElfSections = {};
ElfHeaderFields ElfHeader = {};
uint32_t DefaultEntry = kNoDefaultEntry;
uint16_t UnknownTagSeen = 0;
char ObjectDriveLetter = 0;
LoadSegment LoadSegmentMap[kLoadSegmentMapSize] = {};
uint16_t LoadSegmentCount = 0;
RomCopyWindow RomCopy = {};
uint32_t PrebuiltTypeLimit = 0;

uint32_t MapRunToLoadAddress(uint32_t address) {
  for (uint16_t i = 0; i < LoadSegmentCount; ++i) {
    const LoadSegment& s = LoadSegmentMap[i];
    if (address - s.run < s.size) return address - s.run + s.load;
  }
  return address;
}
