// The ELF extractor of the tests.
#include "tests/support/elf_sections.h"

#include <fstream>
#include <iterator>

#include "support/byte_cursor.h"
#include "symbols/storage/symbol_table.h"

namespace vtest {

namespace {

// Reads a 32-bit little-endian ELF file into section and symbol lists that tests query by name or
// address. Load hands the whole file to Parse, which checks the section headers before it builds
// either list. Section, Debug and Memory return views into the stored bytes, so a view is good
// only until the next Parse or the end of the object. AddElfSymbols passes global and weak symbols
// on to the program's symbol table.
constexpr uint32_t kSectionHeaderBytes = 40;
constexpr uint32_t kSymbolBytes = 16;
constexpr uint32_t kSymbolTableType = 2;
constexpr uint32_t kNoBitsType = 8;

// A name that cannot be read becomes an empty string, so a bad name offset does not make Parse
// fail.
std::string NameAt(std::span<const uint8_t> table, uint32_t offset) {
  vsupport::ByteCursor cursor(table);
  cursor.Seek(offset);
  std::string_view name = cursor.CString();
  return cursor.Ok() ? std::string(name) : std::string();
}

}  // namespace

bool ElfSections::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  return Parse(std::move(bytes));
}

bool ElfSections::Parse(std::vector<uint8_t> bytes) {
  // Every refusal below returns before either list is filled, so a failed parse leaves both empty,
  // while bytes() already holds the new input.
  bytes_ = std::move(bytes);
  sections_.clear();
  symbols_.clear();
  vsupport::ByteCursor file(bytes_);
  std::span<const uint8_t> ident = file.Bytes(16);
  // Ok is tested first so that a file shorter than 16 bytes is refused before ident is indexed.
  if (!file.Ok() || ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F' ||
      ident[4] != 1 || ident[5] != 1)
    return false;
  file.Seek(32);
  const uint32_t section_headers = file.U32();
  file.Seek(46);
  const uint16_t entry_size = file.U16();
  const uint16_t count = file.U16();
  const uint16_t names_index = file.U16();
  if (!file.Ok() || entry_size != kSectionHeaderBytes || names_index >= count) return false;

  struct Header {
    uint32_t name, type, address, offset, size, link;
  };
  std::vector<Header> headers;
  file.Seek(section_headers);
  for (uint16_t i = 0; i < count; ++i) {
    vsupport::ByteCursor h = file.SubCursor(kSectionHeaderBytes);
    Header header;
    header.name = h.U32();
    header.type = h.U32();
    h.Skip(4);
    header.address = h.U32();
    header.offset = h.U32();
    header.size = h.U32();
    header.link = h.U32();
    if (!h.Ok()) return false;
    // Subtracting avoids a 32-bit wrap: in a 100-byte file, offset 90 and size 0xFFFFFFF0 would
    // add up to 74 and pass, but here the size is compared with the 10 bytes left.
    if (header.type != kNoBitsType &&
        (header.offset > bytes_.size() || header.size > bytes_.size() - header.offset))
      return false;
    headers.push_back(header);
  }
  if (!file.Ok()) return false;
  auto contents = [&](const Header& h) {
    return h.type == kNoBitsType ? std::span<const uint8_t>()
                                 : std::span<const uint8_t>(bytes_).subspan(h.offset, h.size);
  };
  const std::span<const uint8_t> names = contents(headers[names_index]);
  for (const Header& h : headers)
    sections_.push_back(
        {NameAt(names, h.name), h.address, h.offset, h.type == kNoBitsType ? 0 : h.size});

  for (const Header& h : headers) {
    // The link field is the index of the table's string section; a symbol table with a bad index
    // is skipped and the parse goes on.
    if (h.type != kSymbolTableType || h.link >= headers.size()) continue;
    const std::span<const uint8_t> strings = contents(headers[h.link]);
    vsupport::ByteCursor table(contents(h));
    while (table.Remaining() >= kSymbolBytes) {
      const uint32_t name = table.U32();
      const uint32_t value = table.U32();
      table.U32();
      const uint8_t info = table.U8();
      table.U8();
      table.U16();
      // The upper four bits of info are the binding: 0x12 gives 1, a global symbol.
      symbols_.push_back({NameAt(strings, name), value, static_cast<uint8_t>(info >> 4)});
    }
  }
  return true;
}

DwarfSection ElfSections::Section(const std::string& name) const {
  for (const Entry& e : sections_) {
    if (e.name != name) continue;
    DwarfSection section;
    section.bytes = std::span<const uint8_t>(bytes_).subspan(e.offset, e.size);
    section.file_offset = e.offset;
    return section;
  }
  return {};
}

DwarfSections ElfSections::Debug() const {
  DwarfSections s;
  s.info = Section(".debug_info");
  s.abbrev = Section(".debug_abbrev");
  s.loc = Section(".debug_loc");
  s.str = Section(".debug_str");
  s.line = Section(".debug_line");
  s.srcinfo = Section(".debug_srcinfo");
  s.sfnames = Section(".debug_sfnames");
  s.lines = Section(".line");
  return s;
}

std::span<const uint8_t> ElfSections::Memory(uint32_t address, uint32_t size) const {
  for (const Entry& e : sections_) {
    // The order of the tests keeps the subtractions from wrapping. In a section at 0x1000 of size
    // 0x20, address 0x1018 leaves 8 bytes, so size 8 fits and 9 does not.
    if (!e.address || address < e.address || address - e.address > e.size ||
        size > e.size - (address - e.address))
      continue;
    return std::span<const uint8_t>(bytes_).subspan(e.offset + (address - e.address), size);
  }
  return {};
}

bool AddElfSymbols(const ElfSections& elf) {
  for (const ElfSymbol& symbol : elf.symbols()) {
    if (symbol.binding != 1 && symbol.binding != 2) continue;
    if (symbol.name.empty()) continue;
    if (AddSymbol(symbol.name.c_str(), symbol.value, 0)) return false;
  }
  SortSymbolsByAddress();
  return true;
}

}  // namespace vtest
