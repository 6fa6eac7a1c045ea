// The loader tests' ELF images.
#include "tests/symbols/load/elf_image.h"

namespace elftest {

namespace {

// Lays out a small 32-bit little-endian ELF file in memory. The Add calls only record sections,
// symbols and segments in the order given; Build turns copies of them into bytes and reports the
// offsets through Layout. Section and segment bytes go out first, because the section headers need
// their offsets, and the file and program headers are then patched into space reserved at the
// front. Put16, Put32 and Get32 let a caller change or read single fields of the finished image.
constexpr uint32_t kHeaderBytes = 52;
constexpr uint32_t kProgramHeaderBytes = 32;
constexpr uint32_t kSectionHeaderBytes = 40;
constexpr uint32_t kSymbolBytes = 16;
constexpr uint16_t kMachineV850 = 87;

void Append16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Returns the offset where the name starts, which is what ELF name fields hold. Build's tables
// begin with one zero byte, so the first name lands at 1: "_start" at 1, the next at 8. Equal
// names are stored again.
uint32_t AddString(std::vector<uint8_t>& table, const std::string& s) {
  const uint32_t at = static_cast<uint32_t>(table.size());
  table.insert(table.end(), s.begin(), s.end());
  table.push_back(0);
  return at;
}

}  // namespace

ElfImage& ElfImage::Add(const std::string& name, uint32_t address, std::vector<uint8_t> bytes,
                        uint32_t flags, uint32_t type) {
  // Taken before bytes is moved: a braced list is initialised left to right, so a size() call
  // placed after the move would see an emptied vector.
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  sections_.push_back({name, type, flags, address, std::move(bytes), size});
  return *this;
}

ElfImage& ElfImage::AddNoBits(const std::string& name, uint32_t address, uint32_t size) {
  sections_.push_back({name, kNoBits, kAlloc, address, {}, size});
  return *this;
}

ElfImage& ElfImage::AddSymbol(const std::string& name, uint32_t value, uint8_t binding) {
  symbols_.push_back({name, value, binding});
  return *this;
}

ElfImage& ElfImage::AddSegment(uint32_t virtual_address, uint32_t physical_address,
                               uint32_t memory_size, std::vector<uint8_t> bytes) {
  segments_.push_back({virtual_address, physical_address, memory_size, std::move(bytes)});
  return *this;
}

std::vector<uint8_t> ElfImage::Build(Layout* layout) const {
  Layout l;
  // A copy, so that the tables added below do not stay in the object and a test can call Build
  // twice or add more sections later.
  std::vector<Section> all = sections_;
  std::vector<uint8_t> strtab{0};
  if (!symbols_.empty()) {
    std::vector<uint8_t> symtab(kSymbolBytes, 0);  // entry 0
    for (const Symbol& s : symbols_) {
      Append32(symtab, AddString(strtab, s.name));
      Append32(symtab, s.value);
      Append32(symtab, 0);
      symtab.push_back(static_cast<uint8_t>(s.binding << 4));
      symtab.push_back(0);
      // Ties each symbol to section index 1, the first one added, since index 0 is the null
      // section.
      Append16(symtab, 1);
    }
    all.push_back({".symtab", kSymTab, 0, 0, symtab, static_cast<uint32_t>(symtab.size())});
    // After the push the size equals the index with the null section counted: behind one section,
    // .symtab is 2 and .strtab 3.
    l.symbol_table = static_cast<uint32_t>(all.size());
    all.push_back({".strtab", kStrTab, 0, 0, strtab, static_cast<uint32_t>(strtab.size())});
  }
  std::vector<uint8_t> shstrtab{0};
  std::vector<uint32_t> names;
  for (const Section& s : all) names.push_back(AddString(shstrtab, s.name));
  names.push_back(AddString(shstrtab, ".shstrtab"));
  all.push_back({".shstrtab", kStrTab, 0, 0, shstrtab, 0});
  all.back().bytes = shstrtab;
  all.back().size = static_cast<uint32_t>(shstrtab.size());
  l.section_names = static_cast<uint32_t>(all.size());

  // The header and the program headers, zero, made at their full size at once (a resize of the
  // header-sized vector trips GCC 12's release build with a false -Warray-bounds).
  std::vector<uint8_t> out(kHeaderBytes + segments_.size() * kProgramHeaderBytes, 0);
  l.program_headers = segments_.empty() ? 0 : kHeaderBytes;
  for (const Segment& s : segments_) {
    l.segment_offsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), s.bytes.begin(), s.bytes.end());
  }
  l.section_offsets.push_back(0);
  for (const Section& s : all) {
    while (out.size() % 4) out.push_back(0);
    // A NOBITS section gets an offset but adds no bytes, so the next section starts at the same
    // place.
    l.section_offsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), s.bytes.begin(), s.bytes.end());
  }
  while (out.size() % 4) out.push_back(0);
  l.section_headers = static_cast<uint32_t>(out.size());
  out.resize(out.size() + kSectionHeaderBytes, 0);  // the null section
  for (size_t i = 0; i < all.size(); ++i) {
    const Section& s = all[i];
    Append32(out, names[i]);
    Append32(out, s.type);
    Append32(out, s.flags);
    Append32(out, s.address);
    Append32(out, l.section_offsets[i + 1]);
    Append32(out, s.size);
    // Links .symtab to its names in .strtab, which is pushed right after it.
    Append32(out, s.type == kSymTab ? l.symbol_table + 1 : 0);
    Append32(out, 0);
    Append32(out, 4);
    Append32(out, s.type == kSymTab ? kSymbolBytes : 0);
  }

  const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
  std::copy(ident, ident + 16, out.begin());
  Put16(out, 16, 2);  // executable
  Put16(out, 18, kMachineV850);
  Put32(out, 20, 1);
  Put32(out, 24, 0x00100000);  // the entry field: never used
  Put32(out, kPhoffField, l.program_headers);
  Put32(out, kShoffField, l.section_headers);
  Put16(out, 40, kHeaderBytes);
  Put16(out, 42, kProgramHeaderBytes);
  Put16(out, kPhnumField, static_cast<uint16_t>(segments_.size()));
  Put16(out, 46, kSectionHeaderBytes);
  Put16(out, kShnumField, static_cast<uint16_t>(all.size() + 1));
  Put16(out, kShstrndxField, static_cast<uint16_t>(l.section_names));
  for (size_t i = 0; i < segments_.size(); ++i) {
    const uint32_t at = kHeaderBytes + static_cast<uint32_t>(i) * kProgramHeaderBytes;
    const Segment& s = segments_[i];
    Put32(out, at, 1);  // LOAD
    Put32(out, at + 4, l.segment_offsets[i]);
    Put32(out, at + 8, s.virtual_address);
    Put32(out, at + 12, s.physical_address);
    // The file size may be smaller than the memory size: a segment need not have bytes for all it
    // covers.
    Put32(out, at + 16, static_cast<uint32_t>(s.bytes.size()));
    Put32(out, at + 20, s.memory_size);
    Put32(out, at + 24, 7);
    Put32(out, at + 28, 4);
  }
  if (layout) *layout = l;
  return out;
}

std::vector<uint8_t> EmptyDwarfInfo(uint32_t size) {
  // 11 bytes hold the whole unit header: 4 for the length, 2 for the version, 4 for the
  // abbreviation offset, 1 for the address size. The length leaves out its own 4 bytes, so 11
  // bytes give 7.
  std::vector<uint8_t> unit(size < 11 ? 11 : size, 0);
  Put32(unit, 0, static_cast<uint32_t>(unit.size()) - 4);  // the unit's length
  Put16(unit, 4, 2);                                       // version 2, abbreviations at 0
  unit[10] = 4;                                            // the address size
  return unit;
}

std::vector<uint8_t> Pattern(uint32_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  // Seed 1 gives 1, 8, 15; the cast wraps at 256, and the run repeats after 256 bytes.
  for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

void Put16(std::vector<uint8_t>& image, uint32_t offset, uint16_t value) {
  // at() throws std::out_of_range for an offset past the end, so a wrong offset stops the test
  // instead of writing outside the image.
  image.at(offset) = static_cast<uint8_t>(value);
  image.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& image, uint32_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) image.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const std::vector<uint8_t>& image, uint32_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | image.at(offset + i);
  return v;
}

}  // namespace elftest
