// The COFF reader's course through a file: the format choice by the magic number, the file
// header, the section table (checked as a whole, then downloaded), the line-number ranges, the
// symbol pass and the entry at "__start".
#include "symbols/readers/coff_loader.h"

#include "support/byte_cursor.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/readers/download_sink.h"

namespace {

constexpr uint32_t kElfMagic = 0x464C457F;  // "\x7F" "ELF", read little-endian
constexpr const char kEntrySymbol[] = "__start";

struct SectionHeader {
  uint32_t physical_address;
  uint32_t virtual_address;
  uint32_t size;
  uint32_t data;   // file offset of the raw data; 0 none
  uint32_t lines;  // file offset of the line entries; 0 none
  uint16_t line_count;
};

bool Cancelled() { return DownloadCancelled != 0; }

SectionHeader DecodeSectionHeader(vsupport::ByteCursor& c) {
  SectionHeader h;
  c.Skip(kCoffInlineNameBytes);
  h.physical_address = c.U32();
  h.virtual_address = c.U32();
  h.size = c.U32();
  h.data = c.U32();
  c.Skip(4);  // relocations
  h.lines = c.U32();
  c.Skip(2);  // relocation count
  h.line_count = c.U16();
  c.Skip(4);  // flags
  return h;
}

uint32_t SectionTableOffset() { return kCoffFileHeaderBytes + CoffFile.optional_header_bytes; }

// The file header; the magic number and the flags are not looked at (the tool chains write
// different ones).
int32_t ReadFileHeader() {
  SeekObjectFile(kHandleMagic, 0);
  vsupport::ByteCursor c = ReadObjectBytes(kHandleMagic, kCoffFileHeaderBytes);
  c.Skip(2);  // magic
  CoffFile.section_count = c.U16();
  c.Skip(4);  // time stamp
  CoffFile.symbol_table = c.U32();
  CoffFile.symbol_count = c.U32();
  CoffFile.optional_header_bytes = c.U16();
  c.Skip(2);  // flags
  if (!c.Ok() || CoffFile.section_count > kCoffMaxSections ||
      CoffFile.optional_header_bytes < kCoffMinOptionalHeader ||
      CoffFile.optional_header_bytes > kCoffMaxOptionalHeader)
    return kLoadBadFormat;
  return kLoadSuccess;
}

// The symbol table and the string table behind it: the table lies in the file; the string
// table is the rest of the file, as far as its size word says.
int32_t LocateSymbolTable() {
  if (CoffFile.symbol_table == 0 || CoffFile.symbol_count == 0) {
    CoffFile.symbol_table = 0;
    CoffFile.symbol_count = 0;
    return kLoadSuccess;
  }
  const uint64_t bytes = uint64_t{CoffFile.symbol_count} * kCoffSymbolBytes;
  if (bytes > UINT32_MAX || !ObjectRangeInFile(CoffFile.symbol_table, static_cast<uint32_t>(bytes)))
    return kLoadBadFormat;
  CoffFile.string_table = CoffFile.symbol_table + static_cast<uint32_t>(bytes);
  vsupport::ByteCursor size_word = ObjectFileRange(CoffFile.string_table, 4);
  uint32_t table_bytes = size_word.U32();
  if (!size_word.Ok()) table_bytes = 0;  // no string table
  // The table's offsets count from its size word; a size beyond the file ends with the file.
  SetStringTable(CoffFile.string_table, table_bytes);
  return kLoadSuccess;
}

// The section table as a whole, before anything of it is used: it lies in the file, and so do
// every section's raw data and line entries. The line ranges are collected on the way.
int32_t CheckSectionTable() {
  const uint32_t table = SectionTableOffset();
  const uint32_t count = CoffFile.section_count;
  if (!ObjectRangeInFile(table, count * kCoffSectionHeaderBytes)) return kLoadBadFormat;
  vsupport::ByteCursor c = ObjectFileRange(table, count * kCoffSectionHeaderBytes);
  CoffFile.line_range_count = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const SectionHeader h = DecodeSectionHeader(c);
    if (h.data != 0 && h.size != 0 && !ObjectRangeInFile(h.data, h.size)) return kLoadBadFormat;
    if (h.lines == 0 || h.line_count == 0) continue;
    const uint32_t line_bytes = uint32_t{h.line_count} * kCoffLineBytes;
    if (!ObjectRangeInFile(h.lines, line_bytes)) return kLoadBadFormat;
    if (CoffFile.line_range_count < kCoffMaxLineRanges)
      CoffFile.line_ranges[CoffFile.line_range_count++] = {h.lines, h.lines + line_bytes};
  }
  if (!c.Ok()) return kLoadBadFormat;
  // A single range reaches up to the symbol table: a 16-bit line count may have wrapped. It
  // never reaches beyond the file or below its own start.
  if (CoffFile.line_range_count == 1 && CoffFile.symbol_table >= CoffFile.line_ranges[0].start)
    CoffFile.line_ranges[0].end = CoffFile.symbol_table;
  return kLoadSuccess;
}

// Writes one section's raw data at its load address: the virtual address when it lies in the
// load range, else the physical address.
int32_t DownloadSection(const SectionHeader& h) {
  const uint32_t destination =
      DownloadSink.address_in_range(h.virtual_address) ? h.virtual_address : h.physical_address;
  return DownloadObjectBytes(h.data, h.size, destination, kCoffDownloadPieceBytes);
}

int32_t DownloadSections() {
  SeekObjectFile(kHandleHeaders, SectionTableOffset());
  for (uint32_t i = 0; i < CoffFile.section_count; ++i) {
    vsupport::ByteCursor c = ReadObjectBytes(kHandleHeaders, kCoffSectionHeaderBytes);
    if (Cancelled()) return kLoadSuccess;
    const SectionHeader h = DecodeSectionHeader(c);
    if (!c.Ok()) return kLoadBadFormat;
    if (h.data == 0 || h.size == 0) continue;
    const int32_t result = DownloadSection(h);
    if (result != kLoadSuccess || Cancelled()) return result;
  }
  return kLoadSuccess;
}

int32_t ReadCoffBody(uint16_t flags) {
  int32_t result = ReadFileHeader();
  if (result == kLoadSuccess) result = LocateSymbolTable();
  if (result == kLoadSuccess) result = CheckSectionTable();
  if (result != kLoadSuccess || Cancelled()) return result;
  if (!(LoadVariant & kLoadNoDownload)) {
    result = DownloadSections();
    if (result != kLoadSuccess || Cancelled()) return result;
  }
  if (flags & kReadSymbols) {
    result = CoffSymbolPass();
    if (result != kLoadSuccess || Cancelled()) return result;
    if (SortSymbolsByAddress() != 0) return kLoadTableFull;
  }
  if (!(LoadVariant & kLoadNoDownload)) {
    uint32_t address = 0;
    if (LookupSymbolAddress(kEntrySymbol, &address)) {
      LoadEntry.found = true;
      LoadEntry.address = address;
    }
  }
  return kLoadSuccess;
}

}  // namespace

int32_t LoadCoffFile(const char* name, uint16_t flags) {
  if (!OpenObjectFile(name)) return kLoadCannotOpen;
  SeekObjectFile(kHandleMagic, 0);
  vsupport::ByteCursor magic = ReadObjectBytes(kHandleMagic, 4);
  if (magic.U32() == kElfMagic) return LoadElfFile(name, flags | kHandlesOpen);
  ObjectFormatKind = kObjectFormatCoff;
  CoffFile = {};
  LoadEntry = {};
  ResetTypeMap();
  ResetCoffTypes();
  BeginCodeRange();
  const int32_t result = Cancelled() ? kLoadSuccess : ReadCoffBody(flags);
  EndCodeRange();
  CloseObjectFile();
  return result;
}

void ResetCoffReader() {
  CoffFile = {};
  ResetCoffTypes();
}
