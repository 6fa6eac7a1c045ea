// Test support of the loaders: files and environment values in memory for the readers, the
// fixture programs and their reference text, the simulated board for the readers alone, and a
// reading of the board's wire as the memory writes it carried.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_test_support.h"

namespace loadtest {

// The readers' files and environment (ObjectFiles) served from these maps while installed.
struct MemoryFiles {
  std::map<std::string, std::vector<uint8_t>> files;
  std::map<std::string, std::string> environment;
  std::vector<std::string> reads;  // the names read_file was asked for, in order
};
MemoryFiles& Files();
void InstallMemoryFiles();

// A file of the repository (VANTREL_SOURCE_DIR/relative).
std::vector<uint8_t> ReadSourceFile(const std::string& relative);
std::string ReadSourceText(const std::string& relative);
// tests/fixtures/programs/<name>.elf (name may hold "large/large"), and run/demo/demo.elf as
// "demo".
std::string ProgramPath(const std::string& name);

// A section as readelf lists it ("Section Headers" of the reference text).
struct ReferenceSection {
  std::string name;
  std::string type;
  uint32_t address;
  uint32_t offset;
  uint32_t size;
  std::string flags;
};
std::vector<ReferenceSection> ReferenceSections(const std::string& readelf_text);
// The symbols readelf lists with their value, binding and name.
struct ReferenceSymbol {
  uint32_t value;
  std::string binding;
  std::string name;
};
std::vector<ReferenceSymbol> ReferenceSymbols(const std::string& readelf_text);

// A memory write seen on the wire: 'E' blocks and 'A' single units.
struct WireWrite {
  char command;
  uint32_t address;
  uint32_t length;
};
// The host's bytes read as memory writes; false (with what came before) at a byte that starts
// no write command.
bool ParseWireWrites(const std::vector<uint8_t>& host_bytes, std::vector<WireWrite>* writes);

// The simulated board connected (no engine), the symbol tables empty with P = 4, every word of
// the readers at its start and the files in memory.
class ReaderTest : public runtest::BoardTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads `image` as "prog.elf" through LoadElfFile with the tool chain `kind`.
  int32_t Load(const std::vector<uint8_t>& image, uint16_t flags, uint16_t kind, uint16_t variant);
  std::vector<uint8_t> Memory(uint32_t address, uint32_t count);
  void FillMemory(uint32_t address, uint32_t count, uint8_t value);
};

}  // namespace loadtest
