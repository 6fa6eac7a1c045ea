// The ELF reader's section scan and download: the section facts, the loadable sections written
// to the target in 512-byte pieces (with the -XG address rules), the -XCW program segments and
// the -XG segment map.
#include <cstring>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/transfer_progress.h"

namespace {

// Turns the section and program headers of the open object file into recorded positions and target
// writes. The section scan first checks the whole table, then walks it once, filling ElfSections
// for the later symbol and debug passes and sending allocated sections to the target as it meets
// them. Under the GNU tool chain the destination depends on LoadSegmentMap, LoadSegmentCount and
// RomCopy, so these must be set before a downloading scan. The segment download goes by program
// headers alone and uses none of that mapping. A cancel ends a pass early, normally with
// kLoadSuccess, so callers must test the cancel flag themselves.
constexpr uint32_t kSectionProgBits = 1;
constexpr uint32_t kSectionSymbols = 2;
constexpr uint32_t kSectionStrings = 3;
constexpr uint32_t kSectionProcessorDebug = 0x70000005;
constexpr uint32_t kSectionProcessorDwarf = 0x7000001E;
constexpr uint32_t kSectionAlloc = 2;  // SHF_ALLOC
constexpr const char kRamSuffix[] = "_ram";
constexpr size_t kRamSuffixLength = sizeof kRamSuffix - 1;

// The first six words of a 40-byte section header, in file order; the decoder depends on that
// order.
struct SectionHeader {
  uint32_t name;
  uint32_t type;
  uint32_t flags;
  uint32_t address;
  uint32_t offset;
  uint32_t size;
};

struct ProgramHeader {
  uint32_t offset;
  uint32_t virtual_address;
  uint32_t physical_address;
  uint32_t file_size;
  uint32_t memory_size;
};

bool Cancelled() { return DownloadCancelled != 0; }

SectionHeader DecodeSectionHeader(vsupport::ByteCursor& c) {
  SectionHeader h;
  h.name = c.U32();
  h.type = c.U32();
  h.flags = c.U32();
  h.address = c.U32();
  h.offset = c.U32();
  h.size = c.U32();
  // Six words are 24 bytes, so 16 more are skipped to leave the cursor at the next header;
  // SectionTableSound decodes header after header this way.
  c.Skip(kElfSectionHeaderBytes - 24);
  return h;
}

ProgramHeader DecodeProgramHeader(vsupport::ByteCursor& c) {
  ProgramHeader h;
  c.Skip(4);  // type: every kind is taken
  h.offset = c.U32();
  h.virtual_address = c.U32();
  h.physical_address = c.U32();
  h.file_size = c.U32();
  h.memory_size = c.U32();
  // The skipped type and the five fields make 24 bytes; passing over the last 8 puts the cursor on
  // the next header.
  c.Skip(kElfProgramHeaderBytes - 24);
  return h;
}

bool TableInFile(uint32_t offset, uint32_t count, uint32_t entry_bytes) {
  // The product is formed in 64 bits so that it cannot wrap to a small size that would pass the
  // range check; 3 section headers give 3 * 40 = 120 bytes.
  const uint64_t bytes = uint64_t{count} * entry_bytes;
  return bytes <= UINT32_MAX && ObjectRangeInFile(offset, static_cast<uint32_t>(bytes));
}

// Section contents the reader may read: symbols, strings, and the data of its two data types.
bool ContentsAreRead(uint32_t type) {
  return type == kSectionProgBits || type == kSectionSymbols || type == kSectionStrings ||
         type == kSectionProcessorDebug || type == kSectionProcessorDwarf;
}

// The whole section table, checked before anything of it is used or written: the table lies in
// the file, the name table is one of its sections, and every section whose contents may be read
// lies in the file.
bool SectionTableSound() {
  if (!TableInFile(ElfHeader.section_headers, ElfHeader.section_count, kElfSectionHeaderBytes))
    return false;
  // This also refuses a table with a count of 0, since no index is below 0.
  if (ElfHeader.section_names >= ElfHeader.section_count) return false;
  vsupport::ByteCursor table = ObjectFileRange(
      ElfHeader.section_headers, uint32_t{ElfHeader.section_count} * kElfSectionHeaderBytes);
  for (uint16_t i = 0; i < ElfHeader.section_count; ++i) {
    SectionHeader h = DecodeSectionHeader(table);
    // Other types are let through unchecked because their offset and size need not describe bytes
    // in the file; a ".bss" section, for example, has a size but no contents.
    if (ContentsAreRead(h.type) && !ObjectRangeInFile(h.offset, h.size)) return false;
  }
  return table.Ok();
}

// The section whose index is `n` (through handle 0).
SectionHeader ReadSectionHeader(uint32_t n) {
  // This moves the headers handle, so a caller that walks the table in sequence has to seek back
  // to its start afterwards.
  SeekObjectFile(kHandleHeaders, n * kElfSectionHeaderBytes, ElfHeader.section_headers);
  vsupport::ByteCursor c = ReadObjectBytes(kHandleHeaders, kElfSectionHeaderBytes);
  return DecodeSectionHeader(c);
}

bool IsDwarfTableName(const char* name) {
  return !std::strcmp(name, ".debug_srcinfo") || !std::strcmp(name, ".debug_sfnames") ||
         !std::strcmp(name, ".debug_line") || !std::strcmp(name, ".debug_info") ||
         !std::strcmp(name, ".debug_abbrev") || !std::strcmp(name, ".debug_loc");
}

// Records one of the sections of the debug readers; false for any other name.
bool RecordDebugSection(const char* name, const SectionHeader& h, bool dwarf_type_only,
                        bool* after_debug) {
  const ElfSectionRange range{h.offset, h.size};
  // Sections of the processor's DWARF type are matched against the DWARF names only; the older
  // line and debug names count just for the other two data types.
  if (!dwarf_type_only) {
    if (!std::strcmp(name, ".vline") || !std::strcmp(name, ".line")) {
      ElfSections.line = range;
      if (!std::strcmp(name, ".line")) ElfSections.line_entries = range;
      return true;
    }
    if (!std::strcmp(name, ".vdebug") || !std::strcmp(name, ".debug")) {
      ElfSections.debug = range;
      *after_debug = true;
      return true;
    }
  }
  if (!std::strcmp(name, ".debug_str")) {
    ElfSections.debug_str = range;
    return true;
  }
  // False tells the scan that this is ordinary contents, which makes the section a candidate for
  // download.
  if (!IsDwarfTableName(name)) return false;
  if (!std::strcmp(name, ".debug_srcinfo")) {
    ElfSections.srcinfo = range;
  } else if (!std::strcmp(name, ".debug_sfnames")) {
    ElfSections.sfnames = range;
  } else if (!std::strcmp(name, ".debug_line")) {
    ElfSections.line = range;
    ElfSections.debug_line = range;
    ElfSections.dwarf_flags |= kDwarfLineTable;
  } else {
    if (!std::strcmp(name, ".debug_info")) ElfSections.debug_info = range;
    if (!std::strcmp(name, ".debug_abbrev")) ElfSections.debug_abbrev = range;
    if (!std::strcmp(name, ".debug_loc")) ElfSections.debug_loc = range;
    ElfSections.dwarf_flags |= kDwarf2Sections;
  }
  return true;
}

bool EndsInRam(const char* name) {
  const size_t n = std::strlen(name);
  // The length test keeps the pointer from starting before the name. For ".data_ram", 9 characters
  // long, the comparison starts at offset 5 and matches.
  return n >= kRamSuffixLength && !std::strcmp(name + n - kRamSuffixLength, kRamSuffix);
}

// Where a -XG section goes: through the segment map, or the ROM-copy window.
uint32_t GnuDestination(uint32_t address) {
  // Once the map has an entry it alone decides: an address outside all its runs stays unchanged
  // and the ROM-copy window is not tried.
  if (LoadSegmentCount > 0) return MapRunToLoadAddress(address);
  // The window includes data and excludes edata. With data 0x1000, edata 0x1800 and erdata 0x8000,
  // address 0x1010 goes to 0x8010, while 0x1800 stays where it is.
  if (RomCopy.xfer != 0 && RomCopy.data <= address && address < RomCopy.edata)
    return address - RomCopy.data + RomCopy.erdata;
  return address;
}

int32_t DownloadSection(const char* name, const SectionHeader& h, bool after_debug) {
  // Done before the GNU mapping, so the entry and the code range hold run addresses even when the
  // bytes are written elsewhere. A later ".text" changes neither, but is still downloaded.
  if (!std::strcmp(name, ".text") && DefaultEntry == kNoDefaultEntry) {
    DefaultEntry = h.address;
    WidenCodeRange(h.address, h.address + h.size);
  }
  uint32_t destination = h.address;
  if (LoaderCompilerKind == kToolChainGnu) {
    // Skipping counts as success so that the scan goes on. After a ".debug" or ".vdebug" section
    // nothing more is written for this tool chain, which makes the order of the sections matter.
    if (EndsInRam(name) || after_debug) return kLoadSuccess;
    destination = GnuDestination(h.address);
  }
  return DownloadObjectBytes(h.offset, h.size, destination, kDownloadPieceBytes);
}

}  // namespace

int32_t ScanElfSections(bool download) {
  // A file without a section table is no error; the section facts are left as they were.
  if (ElfHeader.section_headers == 0) return kLoadSuccess;
  if (!SectionTableSound()) return kLoadBadFormat;
  const SectionHeader names = ReadSectionHeader(ElfHeader.section_names);
  SetStringTable(names.offset, names.size);
  // The load variant can only switch the download off, and the facts are recorded either way.
  download = download && !(LoadVariant & kLoadNoDownload);
  bool after_debug = false;
  // The name-table lookup above moved this handle. From here each pass of the loop reads the next
  // 40 bytes, so nothing called inside it may leave the handle elsewhere.
  SeekObjectFile(kHandleHeaders, ElfHeader.section_headers);
  for (uint16_t i = 0; i < ElfHeader.section_count; ++i) {
    vsupport::ByteCursor c = ReadObjectBytes(kHandleHeaders, kElfSectionHeaderBytes);
    // Cancel is tested before the cursor and the name, so that a read cut short by the user does
    // not come back as a bad format.
    if (Cancelled()) return kLoadSuccess;
    const SectionHeader h = DecodeSectionHeader(c);
    const char* name = ReadStringTableEntry(h.name);
    if (Cancelled()) return kLoadSuccess;
    if (!c.Ok() || !name) return kLoadBadFormat;
    if (h.type == kSectionSymbols) {
      // With several symbol tables the last one in the table is kept.
      ElfSections.symbols = {h.offset, h.size};
    } else if (h.type == kSectionStrings) {
      // String tables are told apart by name, since the section-name table has the same type and
      // must not be taken for the symbols' strings.
      if (!std::strcmp(name, ".strtab")) ElfSections.symbol_strings = {h.offset, h.size};
      if (!std::strcmp(name, ".vdbstrtab")) ElfSections.vdebug_strings = {h.offset, h.size};
    } else if (h.type == kSectionProcessorDwarf) {
      RecordDebugSection(name, h, true, &after_debug);
    } else if (h.type == kSectionProgBits || h.type == kSectionProcessorDebug) {
      // The recording call comes first in the condition because it must run even when nothing is
      // downloaded; a section it takes is never written to the target, whatever its flags.
      if (!RecordDebugSection(name, h, false, &after_debug) && download &&
          (h.flags & kSectionAlloc)) {
        const int32_t result = DownloadSection(name, h, after_debug);
        if (result != kLoadSuccess || Cancelled()) return result;
      }
    }
  }
  return kLoadSuccess;
}

int32_t DownloadProgramSegments() {
  const uint32_t table = ElfHeader.program_headers;
  const uint16_t count = ElfHeader.program_header_count;
  if (count == 0) return kLoadSuccess;
  if (!TableInFile(table, count, kElfProgramHeaderBytes)) return kLoadBadFormat;
  // Every segment is checked before the first one is written.
  vsupport::ByteCursor check = ObjectFileRange(table, uint32_t{count} * kElfProgramHeaderBytes);
  for (uint16_t i = 0; i < count; ++i) {
    const ProgramHeader h = DecodeProgramHeader(check);
    if (!ObjectRangeInFile(h.offset, h.file_size)) return kLoadBadFormat;
  }
  SeekObjectFile(kHandleHeaders, table);
  for (uint16_t i = 0; i < count; ++i) {
    vsupport::ByteCursor c = ReadObjectBytes(kHandleHeaders, kElfProgramHeaderBytes);
    if (Cancelled()) return kLoadSuccess;
    const ProgramHeader h = DecodeProgramHeader(c);
    if (!c.Ok()) return kLoadBadFormat;
    // Only the bytes present in the file are written; where memory_size is larger, this pass
    // leaves the rest of the segment untouched.
    const int32_t result =
        DownloadObjectBytes(h.offset, h.file_size, h.virtual_address, kDownloadPieceBytes);
    if (result != kLoadSuccess || Cancelled()) return result;
  }
  return kLoadSuccess;
}

int32_t BuildLoadSegmentMap() {
  // Cleared before any return, so a program without usable headers leaves no entries of an earlier
  // load and GnuDestination falls back to the ROM-copy window.
  LoadSegmentCount = 0;
  const uint32_t table = ElfHeader.program_headers;
  const uint16_t count = ElfHeader.program_header_count;
  if (count == 0) return kLoadSuccess;
  if (!TableInFile(table, count, kElfProgramHeaderBytes)) return kLoadBadFormat;
  SeekObjectFile(kHandleHeaders, table);
  vsupport::ByteCursor c =
      ReadObjectBytes(kHandleHeaders, uint32_t{count} * kElfProgramHeaderBytes);
  if (Cancelled()) return kLoadSuccess;
  for (uint16_t i = 0; i < count; ++i) {
    const ProgramHeader h = DecodeProgramHeader(c);
    // Equal addresses need no entry, because an address outside the map comes back unchanged. The
    // count test keeps the store below inside the array.
    if (h.virtual_address == h.physical_address || LoadSegmentCount >= kLoadSegmentMapSize)
      continue;
    // The run range is as long as the segment in memory, not in the file, so addresses in its part
    // without file bytes are mapped too.
    LoadSegmentMap[LoadSegmentCount++] = {h.virtual_address, h.physical_address, h.memory_size};
  }
  return c.Ok() ? kLoadSuccess : kLoadBadFormat;
}
