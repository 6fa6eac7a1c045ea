// Line references of command arguments (".file:line", ".function") against GDB's "info line"
// on the GCC-built fixture programs (tests/fixtures/programs/gdb/*.lines.txt): each reference
// gives the address GDB names for the same line or function.
//
// The line records are filled by hand from readelf's dump of the programs' line tables
// (*.readelf-wl.txt, the rows of each unit's own file), as the DWARF reader will fill them; the
// function symbols come from the ELF file (fixture_program_shim.h).
//
// GDB's "Line N ... is at address A but contains no code" is the address of the first line
// after N that has code, which is what a reference to a line without code gives here too.
//
// Deliberate difference: only the -O0 programs are compared. In the optimised ones a line has
// several rows out of address order, and GDB picks among them (and declares lines without code)
// by rules of its own; which rows become line records there is the DWARF reader's decision, and
// the line lookup then takes its first record of the line, not GDB's choice.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_table.h"
#include "tests/support/symbol_test_support.h"
#include "tests/symbols/evaluator/fixture_program_shim.h"

namespace {

std::string ReadText(const std::string& name) {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/programs/" + name,
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

uint32_t HexAt(const std::string& text, size_t at) {
  return static_cast<uint32_t>(std::stoul(text.substr(at), nullptr, 16));
}

struct LineRow {
  uint32_t line;
  uint32_t address;
};
struct Unit {
  std::string file;
  std::vector<LineRow> rows;
};

// The rows of each unit of readelf's raw line dump: "set Address", "Advance Line", "Special
// opcode ... to ADDRESS and Line by n to LINE" and "Copy" (a row at the current address and
// line).
std::vector<Unit> LineUnits(const std::string& dump) {
  std::vector<Unit> units;
  std::istringstream lines(dump);
  std::string line;
  uint32_t address = 0;
  uint32_t current = 1;
  bool file_table = false;
  while (std::getline(lines, line)) {
    if (line.find("The File Name Table") != std::string::npos) {
      units.push_back({"", {}});
      file_table = true;
      address = 0;
      current = 1;
      continue;
    }
    if (file_table && line.rfind("  1\t", 0) == 0) {
      units.back().file = line.substr(line.rfind('\t') + 1);
      file_table = false;
      continue;
    }
    if (units.empty()) continue;
    if (size_t at = line.find("set Address to 0x"); at != std::string::npos) {
      address = HexAt(line, at + 15);
    } else if (size_t special = line.find("Special opcode"); special != std::string::npos) {
      const size_t to = line.find(" to 0x", special);
      const size_t to_line = line.rfind(" to ");
      address = HexAt(line, to + 4);
      current = static_cast<uint32_t>(std::stoul(line.substr(to_line + 4)));
      units.back().rows.push_back({current, address});
    } else if (size_t advance = line.find("Advance Line by "); advance != std::string::npos) {
      current = static_cast<uint32_t>(std::stoul(line.substr(line.rfind(" to ") + 4)));
    } else if (line.find("  Copy") != std::string::npos) {
      units.back().rows.push_back({current, address});
    } else if (line.find("End of Sequence") != std::string::npos) {
      current = 1;
    }
  }
  return units;
}

struct GdbLine {
  std::string reference;  // what followed "info line"
  uint32_t address;       // where GDB says the line starts, or is
};
std::vector<GdbLine> GdbLines(const std::string& text) {
  std::vector<GdbLine> answers;
  std::istringstream lines(text);
  std::string line;
  std::string pending;
  while (std::getline(lines, line)) {
    if (line.rfind(">>> info line ", 0) == 0) {
      pending = line.substr(14);
      continue;
    }
    if (pending.empty()) continue;
    for (const char* marker : {" starts at address 0x", " is at address 0x"}) {
      const size_t at = line.find(marker);
      if (at != std::string::npos) {
        answers.push_back({pending, HexAt(line, at + std::string(marker).size() - 2)});
        break;
      }
    }
    pending.clear();
  }
  return answers;
}

class GdbLineReferenceTest : public symtest::SymbolTablesTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(GdbLineReferenceTest, ReferencesGiveTheAddressesGdbNames) {
  const std::string program = GetParam();
  fixtureshim::ElfProgram elf;
  ASSERT_TRUE(fixtureshim::ReadElfProgram(
      std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/programs/" + program + ".elf", &elf));
  int functions = 0;
  for (const fixtureshim::ElfSymbol& symbol : elf.symbols) {
    if (!symbol.function) continue;
    ASSERT_EQ(AddSymbol(symbol.name.c_str(), symbol.address, kNoTypeIndex), 0) << symbol.name;
    ++functions;
  }
  const std::vector<Unit> units = LineUnits(ReadText("gdb/" + program + ".readelf-wl.txt"));
  ASSERT_GE(units.size(), 3u);
  size_t rows = 0;
  for (const Unit& unit : units) {
    ASSERT_FALSE(unit.file.empty());
    ASSERT_EQ(BeginModule(unit.file.c_str(), ""), 0) << unit.file;
    for (const LineRow& row : unit.rows)
      ASSERT_EQ(AddLineRecord(static_cast<uint16_t>(row.line), row.address), 0) << unit.file;
    EndModule();
    rows += unit.rows.size();
  }
  ASSERT_EQ(SortSymbolsByAddress(), 0);
  ASSERT_GT(functions, 5);
  ASSERT_GT(rows, 50u);

  const std::vector<GdbLine> answers = GdbLines(ReadText("gdb/" + program + ".lines.txt"));
  ASSERT_GT(answers.size(), 100u);
  int compared = 0;
  for (const GdbLine& gdb : answers) {
    const std::string text = "." + gdb.reference;
    CommandError = 0;
    const char* cursor = text.c_str();
    const uint32_t address = EvaluateAtCursor(&cursor);
    const int error = CommandError;
    CommandError = 0;
    EXPECT_EQ(error, 0) << text;
    EXPECT_EQ(*cursor, '\0') << text;
    EXPECT_EQ(address, gdb.address)
        << text << std::hex << " gave 0x" << address << ", GDB 0x" << gdb.address;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(answers.size()));
}

INSTANTIATE_TEST_SUITE_P(Programs, GdbLineReferenceTest, ::testing::Values("calls_O0", "types_O0"));

}  // namespace
