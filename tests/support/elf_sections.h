// A small extractor of the sections and global symbols of a 32-bit little-endian ELF file, for
// tests and benchmarks that feed the debug readers real compiler output without the load
// command. It reads through the byte cursor and refuses a damaged file as a whole.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "symbols/readers/dwarf_input.h"

namespace vtest {

struct ElfSymbol {
  std::string name;
  uint32_t value;
  uint8_t binding;  // 1 global, 2 weak, 0 local
};

class ElfSections {
 public:
  // Reads the file; false when it cannot be read or is no 32-bit little-endian ELF file.
  bool Load(const std::string& path);
  bool Parse(std::vector<uint8_t> bytes);

  // A section's bytes and file offset (absent: empty).
  DwarfSection Section(const std::string& name) const;
  // The debugging sections the readers take.
  DwarfSections Debug() const;
  // The file's bytes that a loaded program holds at [address, address + size): empty when no
  // section with contents covers them all.
  std::span<const uint8_t> Memory(uint32_t address, uint32_t size) const;
  const std::vector<ElfSymbol>& symbols() const { return symbols_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  struct Entry {
    std::string name;
    uint32_t address;
    uint32_t offset;
    uint32_t size;
  };
  std::vector<uint8_t> bytes_;
  std::vector<Entry> sections_;
  std::vector<ElfSymbol> symbols_;
};

// The ELF symbol pass as the loader does it: every global and weak symbol into the symbol table,
// then the sort. False when the table is full.
bool AddElfSymbols(const ElfSections& elf);

}  // namespace vtest
