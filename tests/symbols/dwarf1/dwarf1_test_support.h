// The fixture of the DWARF 1 and ".vdebug" reader tests: fresh symbol tables around each read,
// the reads as the ELF reader makes them (inside a code range, the symbols sorted after), and a
// description of a type that reads the stored records through the type queries, so that the
// same program read from two formats can be compared.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/vdebug_reader.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/type_records.h"

namespace dwarf1test {

class Dwarf1Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // ".debug" and ".line" through the DWARF 1 reader.
  int ReadDwarf1(const std::vector<uint8_t>& debug, const std::vector<uint8_t>& line = {},
                 const DwarfReadOptions& options = {});
  int ReadVdebug(const std::vector<uint8_t>& vdebug, const std::vector<uint8_t>& strings,
                 const std::vector<uint8_t>& vline = {});
  // A global symbol, added before the read (the ELF symbol pass).
  void Symbol(const char* name, uint32_t address);
  // The type of a global symbol described; "" when it has none.
  std::string SymbolType(const char* name);
  // The scope records as text, one per line: kind, location, size, name, type.
  std::string Scopes();
  // The modules and their lines as text: "name: line@address ...".
  std::string Lines();
};

// A type as text: base names, '*' and '&', "[n]", function records, structures with their
// members (name, type, offset, bit field), enumerations with their values.
std::string DescribeType(TypeIndex type, int depth = 0);

}  // namespace dwarf1test
