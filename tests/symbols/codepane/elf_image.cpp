// The listing tests' stand-in loader: program headers and the symbol table of an ELF32 file,
// read through the bounded byte cursor.
#include "tests/symbols/codepane/elf_image.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "support/byte_cursor.h"
#include "symbols/storage/symbol_table.h"
#include "target/access/target_access.h"

namespace panetest {

namespace {

constexpr uint32_t kLoadSegment = 1;  // PT_LOAD
constexpr uint32_t kSymbolTable = 2;  // SHT_SYMTAB
constexpr uint8_t kFunction = 2;      // STT_FUNC
constexpr uint8_t kNoType = 0;        // STT_NOTYPE (labels of the start-up code)

}  // namespace

// Works in two passes over the file held in memory: load segments are copied to the board first,
// because the address range they span then decides which symbols are defined. A false return can
// leave segments already written and symbols already defined.
bool LoadElfImage(const std::string& path, targettest::EngineOnBoard& engine, ElfImage* image) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vsupport::ByteCursor header(file.data(), file.size());
  // The first word is the bytes 7F 45 4C 46 read little-endian; the two ones after it mean 32-bit
  // class and little-endian data. A file that did not open gives an empty buffer.
  if (header.U32() != 0x464C457F || header.U8() != 1 || header.U8() != 1) return false;
  header.Seek(24);
  image->entry = header.U32();
  const uint32_t program_headers = header.U32();
  const uint32_t section_headers = header.U32();
  header.Seek(42);
  const uint16_t program_size = header.U16();
  const uint16_t program_count = header.U16();
  const uint16_t section_size = header.U16();
  const uint16_t section_count = header.U16();
  if (!header.Ok()) return false;

  // Starts at the maximum so that the first segment's address replaces it. With no segment loaded,
  // the range test below rejects every symbol.
  image->text_start = 0xFFFFFFFF;
  for (uint16_t i = 0; i < program_count; ++i) {
    vsupport::ByteCursor ph(file.data(), file.size());
    ph.Seek(program_headers + size_t{i} * program_size);
    const uint32_t type = ph.U32();
    const uint32_t offset = ph.U32();
    ph.U32();  // virtual address
    // The physical address is where the bytes are placed, not the virtual one passed over above.
    const uint32_t address = ph.U32();
    const uint32_t file_size = ph.U32();
    // A segment without file bytes, such as pure zero-initialised data, is not written and does
    // not widen the range.
    if (!ph.Ok() || type != kLoadSegment || file_size == 0) continue;
    vsupport::ByteCursor bytes(file.data(), file.size());
    bytes.Seek(offset);
    std::span<const uint8_t> data = bytes.Bytes(file_size);
    if (!bytes.Ok()) return false;
    engine.Poke(address, std::vector<uint8_t>(data.begin(), data.end()));
    image->text_start = std::min(image->text_start, address);
    image->text_end = std::max(image->text_end, address + file_size);
  }
  InvalidateTargetReadCache();

  for (uint16_t i = 0; i < section_count; ++i) {
    vsupport::ByteCursor sh(file.data(), file.size());
    sh.Seek(section_headers + size_t{i} * section_size + 4);
    if (sh.U32() != kSymbolTable) continue;
    sh.Skip(8);
    const uint32_t offset = sh.U32();
    const uint32_t size = sh.U32();
    const uint32_t link = sh.U32();
    vsupport::ByteCursor strings_header(file.data(), file.size());
    // The symbol table's link field is the section index of its string table; offset and size
    // stand 16 bytes into that header.
    strings_header.Seek(section_headers + size_t{link} * section_size + 16);
    const uint32_t strings = strings_header.U32();
    const uint32_t strings_size = strings_header.U32();
    if (!sh.Ok() || !strings_header.Ok()) return false;
    // Entries are 16 bytes and the first is the reserved null symbol, so a size of 48 visits
    // offset + 16 and offset + 32.
    for (uint32_t at = offset + 16; at + 16 <= offset + size; at += 16) {
      vsupport::ByteCursor symbol(file.data(), file.size());
      symbol.Seek(at);
      const uint32_t name = symbol.U32();
      const uint32_t value = symbol.U32();
      symbol.U32();
      const uint8_t info = symbol.U8();
      symbol.U8();
      const uint16_t section = symbol.U16();
      // The low four bits hold the type, the high four the binding: 0x12 is a global function,
      // kind 2.
      const uint8_t kind = info & 0xF;
      // Section 0 marks a symbol that is undefined here.
      if (!symbol.Ok() || section == 0 || (kind != kFunction && kind != kNoType)) continue;
      if (value < image->text_start || value >= image->text_end || name >= strings_size) continue;
      vsupport::ByteCursor text(file.data(), file.size());
      text.Seek(strings + name);
      const std::string label(text.CString(strings_size - name));
      if (!text.Ok() || label.empty() || label[0] == '.' || label[0] == '$') continue;
      if (DefineSymbol(label.c_str(), value, 0) == 0) ++image->symbols;
    }
  }
  // Sorting waits until every symbol table has been read, and its failure fails the load.
  return SortSymbolsByAddress() == 0;
}

}  // namespace panetest
