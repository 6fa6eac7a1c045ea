// Small ELF images made in memory for the loader tests: sections with their bytes, NOBITS
// sections, global, weak and local symbols, program headers, and the layout of what was
// written, so that a test can damage one field of a sound file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace elftest {

inline constexpr uint32_t kProgBits = 1;
inline constexpr uint32_t kSymTab = 2;
inline constexpr uint32_t kStrTab = 3;
inline constexpr uint32_t kNoBits = 8;
inline constexpr uint32_t kAlloc = 2;
inline constexpr uint32_t kExecInstr = 4;
inline constexpr uint8_t kLocal = 0;
inline constexpr uint8_t kGlobal = 1;
inline constexpr uint8_t kWeak = 2;

struct Section {
  std::string name;
  uint32_t type;
  uint32_t flags;
  uint32_t address;
  std::vector<uint8_t> bytes;  // none for NOBITS
  uint32_t size;               // NOBITS: the size it stands for
};

struct Symbol {
  std::string name;
  uint32_t value;
  uint8_t binding;
};

struct Segment {
  uint32_t virtual_address;
  uint32_t physical_address;
  uint32_t memory_size;
  std::vector<uint8_t> bytes;
};

// Where Build put things (offsets into the image).
struct Layout {
  uint32_t program_headers = 0;
  uint32_t section_headers = 0;
  std::vector<uint32_t> section_offsets;  // index 0 the null section
  std::vector<uint32_t> segment_offsets;
  uint32_t symbol_table = 0;   // section index of .symtab (0 none)
  uint32_t section_names = 0;  // section index of .shstrtab
};

class ElfImage {
 public:
  // A section of `bytes` (PROGBITS and the processor types).
  ElfImage& Add(const std::string& name, uint32_t address, std::vector<uint8_t> bytes,
                uint32_t flags = kAlloc | kExecInstr, uint32_t type = kProgBits);
  ElfImage& AddNoBits(const std::string& name, uint32_t address, uint32_t size);
  ElfImage& AddSymbol(const std::string& name, uint32_t value, uint8_t binding = kGlobal);
  ElfImage& AddSegment(uint32_t virtual_address, uint32_t physical_address, uint32_t memory_size,
                       std::vector<uint8_t> bytes);
  // The image: header, program headers, section bytes, .symtab, .strtab, .shstrtab and the
  // section headers last.
  std::vector<uint8_t> Build(Layout* layout = nullptr) const;

 private:
  std::vector<Section> sections_;
  std::vector<Symbol> symbols_;
  std::vector<Segment> segments_;
};

// `count` bytes of a pattern that starts at `seed`.
std::vector<uint8_t> Pattern(uint32_t count, uint8_t seed);
// A sound ".debug_info" of `size` bytes (11 at least): the header of one compilation unit that
// spans them, and zero bytes, which end no open entry and are passed over.
std::vector<uint8_t> EmptyDwarfInfo(uint32_t size = 11);
// Little-endian stores into an image.
void Put16(std::vector<uint8_t>& image, uint32_t offset, uint16_t value);
void Put32(std::vector<uint8_t>& image, uint32_t offset, uint32_t value);
uint32_t Get32(const std::vector<uint8_t>& image, uint32_t offset);

// Header field offsets.
inline constexpr uint32_t kPhoffField = 28;
inline constexpr uint32_t kShoffField = 32;
inline constexpr uint32_t kPhnumField = 44;
inline constexpr uint32_t kShnumField = 48;
inline constexpr uint32_t kShstrndxField = 50;
// Section header field offsets.
inline constexpr uint32_t kShName = 0;
inline constexpr uint32_t kShOffset = 16;
inline constexpr uint32_t kShSize = 20;

}  // namespace elftest
