// The ELF reader's course through a file: header, program segments and segment map, section
// scan and download, prebuilt types, symbols, debugging information, entry.
#include "symbols/readers/elf_reader.h"

#include "symbols/readers/debug_readers.h"
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/readers/vdebug_reader.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"

namespace {

constexpr uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr uint8_t kElfClass32 = 1;
constexpr uint8_t kElfLittleEndian = 1;
constexpr uint32_t kElfPhoffField = 28;  // offsets in the header

// The entry symbols, the first found wins.
constexpr const char* kStartSymbols[] = {"___start", "__start", "_start"};

// What is reset at the start of every ELF load (the segment map, the ROM-copy window and the
// prebuilt types of a kept database stay).
void ResetElfLoadState() {
  ElfSections = {};
  ElfHeader = {};
  DefaultEntry = kNoDefaultEntry;
  UnknownTagSeen = 0;
  LoadEntry = {};
  PrebuiltTypeLimit = 0;
  ResetTypeMap();
}

bool Cancelled() { return DownloadCancelled != 0; }

uint32_t LookupOrZero(const char* name) {
  uint32_t address = 0;
  return LookupSymbolAddress(name, &address) ? address : 0;
}

// -XG: the symbols that place ROM-copied data, looked up after the symbol pass of a full load.
void LookupRomCopyWindow() {
  RomCopy.xfer = LookupOrZero("__xfer");
  RomCopy.erdata = LookupOrZero("__erdata");
  RomCopy.data = LookupOrZero("__data");
  RomCopy.edata = LookupOrZero("__edata");
}

// The debug readers in their order; the first failure ends the reading.
int32_t ReadDebugInformation() {
  const bool dwarf2 = ElfSections.dwarf_flags & kDwarf2Sections;
  int32_t result;
  if (LoaderCompilerKind == kToolChainVdebug) {
    ObjectFormatKind = kObjectFormatVdebug;
    result = ReadVdebugInfo();
  } else if (dwarf2) {
    const uint32_t dwarf_symbols_from = SymbolCount;
    result = ReadDwarf2Info();
    // -XC takes the ELF symbols only after the DWARF 2 reader has defined its own.
    if (result == kLoadSuccess && !Cancelled() && LoaderCompilerKind == kToolChainC)
      result = ElfSymbolPass(dwarf_symbols_from);
  } else {
    result = ReadDwarf1Info();
  }
  if (result != kLoadSuccess || Cancelled()) return result;
  if (LoaderCompilerKind == kToolChainVdebug) {
    result = ReadVlineTable();
    if (result != kLoadSuccess || Cancelled()) return result;
  }
  if (ElfSections.dwarf_flags & kDwarfLineTable) {
    result = ReadLineTable();
    if (result != kLoadSuccess || Cancelled()) return result;
    if (LoaderCompilerKind == kToolChainC) UnderscoreNames = 1;
  }
  if (LoaderCompilerKind == kToolChainGnu && ElfSections.srcinfo.size != 0 &&
      ElfSections.sfnames.size != 0)
    result = ReadSourceInfoLines();
  return result;
}

// The PC's place after the load: the first ".text", then the first start symbol found.
void FindEntry() {
  if (LoadVariant & kLoadNoDownload) return;
  if (DefaultEntry != kNoDefaultEntry) {
    LoadEntry.found = true;
    LoadEntry.address = MapRunToLoadAddress(DefaultEntry);
  }
  for (const char* name : kStartSymbols) {
    uint32_t address = 0;
    if (!LookupSymbolAddress(name, &address)) continue;
    LoadEntry.found = true;
    LoadEntry.address = MapRunToLoadAddress(address);
    if ((LoadVariant & kLoadCodeOnly) && HasSourceModules) LoadEntry.source_mode = true;
    break;
  }
}

int32_t ReadElfBody(const char* name, uint16_t flags) {
  int32_t result = kLoadSuccess;
  if (LoaderCompilerKind == kToolChainCw) {
    result = DownloadProgramSegments();
    if (result != kLoadSuccess || Cancelled()) return result;
  }
  ObjectDriveLetter = name[0] != '\0' && name[1] == ':' ? name[0] : '\0';
  if (LoaderCompilerKind == kToolChainGnu) {
    result = BuildLoadSegmentMap();
    if (result != kLoadSuccess) return result;
  }
  const bool symbols = flags & kReadSymbols;
  // -XG reads the symbols first: the ROM-copy symbols decide where data goes.
  const bool rom_copy = LoaderCompilerKind == kToolChainGnu && symbols;
  result = ScanElfSections(!rom_copy);
  if (result != kLoadSuccess || Cancelled()) return result;
  if (symbols) {
    result = ReadPrebuiltTypeTable(name);
    if (result != kLoadSuccess && result != kPrebuiltTableMissing) return result;
    if (Cancelled()) return kLoadSuccess;
    const bool dwarf2 = ElfSections.dwarf_flags & kDwarf2Sections;
    if (!(LoaderCompilerKind == kToolChainC && dwarf2)) {
      result = ElfSymbolPass(kNoDwarfSymbols);
      if (result != kLoadSuccess || Cancelled()) return result;
    }
    if (rom_copy) {
      LookupRomCopyWindow();
      result = ScanElfSections(true);
      if (result != kLoadSuccess || Cancelled()) return result;
    }
    result = ReadDebugInformation();
    if (result != kLoadSuccess || Cancelled()) return result;
  }
  FindEntry();
  return kLoadSuccess;
}

}  // namespace

int32_t ReadElfHeader() {
  SeekObjectFile(kHandleHeaders, 0);
  vsupport::ByteCursor header = ReadObjectBytes(kHandleHeaders, kElfHeaderBytes);
  std::span<const uint8_t> ident = header.Bytes(6);
  if (!header.Ok() || ident[0] != kElfMagic[0] || ident[1] != kElfMagic[1] ||
      ident[2] != kElfMagic[2] || ident[3] != kElfMagic[3] || ident[4] != kElfClass32 ||
      ident[5] != kElfLittleEndian)
    return kLoadBadFormat;
  header.Seek(kElfPhoffField);
  ElfHeader.program_headers = header.U32();
  ElfHeader.section_headers = header.U32();
  header.Skip(4 + 2 + 2);  // flags, header size, program header entry size
  ElfHeader.program_header_count = header.U16();
  header.Skip(2);  // section header entry size
  ElfHeader.section_count = header.U16();
  ElfHeader.section_names = header.U16();
  return header.Ok() ? kLoadSuccess : kLoadBadFormat;
}

int32_t LoadElfFile(const char* name, uint16_t flags) {
  ObjectFormatKind = kObjectFormatElf;
  if (!(flags & kHandlesOpen) && !OpenObjectFile(name)) return kLoadCannotOpen;
  ResetElfLoadState();
  BeginCodeRange();
  int32_t result = ReadElfHeader();
  if (result == kLoadSuccess && !Cancelled()) result = ReadElfBody(name, flags);
  EndCodeRange();
  CloseObjectFile();
  return result;
}

void ResetElfReader() {
  ResetElfLoadState();
  ResetDwarfReaders();
  ResetDwarf1Reader();
  ResetVdebugReader();
  ObjectDriveLetter = 0;
  LoadSegmentCount = 0;
  RomCopy = {};
}
