// The debug readers behind the ELF reader: what the section scan records reaches the DWARF 2
// reader and the line reader (the pooled names of ".debug_str", the line program of
// ".debug_line", -XGX's compilation directories from the load's settings), and a program
// without debugging sections loads with its symbols alone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "tests/symbols/load/elf_image.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

using elftest::ElfImage;
using elftest::Pattern;

constexpr uint32_t kRam = 0x00100000;
constexpr uint32_t kNameOffset = 7;  // of "unit.c" in the string section

void Le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Str(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// One abbreviation: a compilation unit without children named by DW_FORM_strp, with its
// directory (DW_FORM_string) and its line program (DW_AT_stmt_list, data4).
std::vector<uint8_t> Abbreviations() {
  return {1, 0x11, 0, 0x03, 0x0E, 0x1B, 0x08, 0x10, 0x06, 0, 0, 0};
}
std::vector<uint8_t> Info(const std::string& comp_dir) {
  std::vector<uint8_t> body = {1};
  Le(body, kNameOffset, 4);
  Str(body, comp_dir);
  Le(body, 0, 4);  // the line program at offset 0
  std::vector<uint8_t> unit;
  Le(unit, 7 + static_cast<uint32_t>(body.size()), 4);
  Le(unit, 2, 2);
  Le(unit, 0, 4);
  unit.push_back(4);
  unit.insert(unit.end(), body.begin(), body.end());
  return unit;
}
std::vector<uint8_t> Strings() {
  std::vector<uint8_t> s;
  Str(s, "unused");
  Str(s, "unit.c");
  return s;
}
// A version-2 line program of GCC's form (opcode base 13): file "src/unit.c", line 3 at kRam.
std::vector<uint8_t> LineProgram() {
  std::vector<uint8_t> header = {
      1, 1, static_cast<uint8_t>(-5), 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
  header.push_back(0);  // no include directories
  Str(header, "src/unit.c");
  header.insert(header.end(), {0, 0, 0});
  header.push_back(0);  // the end of the files
  std::vector<uint8_t> program = {0, 5, 2};
  Le(program, kRam, 4);
  program.insert(program.end(), {3, 2, 1});           // advance_line 2, copy
  program.insert(program.end(), {2, 0x10, 0, 1, 1});  // advance_pc 16, end_sequence
  std::vector<uint8_t> unit;
  Le(unit, static_cast<uint32_t>(2 + 4 + header.size() + program.size()), 4);
  Le(unit, 2, 2);
  Le(unit, static_cast<uint32_t>(header.size()), 4);
  unit.insert(unit.end(), header.begin(), header.end());
  unit.insert(unit.end(), program.begin(), program.end());
  return unit;
}

ElfImage Program(bool with_strings) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1)).AddSymbol("_start", kRam);
  elf.Add(".debug_info", 0, Info("C:\\work"), 0).Add(".debug_abbrev", 0, Abbreviations(), 0);
  if (with_strings) elf.Add(".debug_str", 0, Strings(), 0);
  elf.Add(".debug_line", 0, LineProgram(), 0);
  return elf;
}

std::string NameOf(NameHandle handle) {
  char text[256];
  GetNameText(handle, text, sizeof text);
  return text;
}

class DwarfLoadTest : public loadtest::ReaderTest {
 protected:
  void TearDown() override {
    StripModulePaths = 0;
    loadtest::ReaderTest::TearDown();
  }
  int32_t LoadSymbols(const ElfImage& elf, uint16_t kind) {
    return Load(elf.Build(), kReadSymbols, kind, kLoadNoDownload);
  }
};

TEST_F(DwarfLoadTest, TheUnitsNameComesFromTheStringSectionWhenTheFileHasOne) {
  for (bool with_strings : {true, false}) {
    ResetSymbolTables();
    ASSERT_EQ(LoadSymbols(Program(with_strings), kToolChainGnu), kLoadSuccess) << with_strings;
    ASSERT_EQ(ElfSections.debug_str.size != 0, with_strings);
    ASSERT_GE(ScopeCount, 1u);
    const ScopeRecord* unit = ScopeRecordByIndex(0);
    EXPECT_EQ(+unit->kind, kScopeModule);
    EXPECT_EQ(NameOf(unit->name), with_strings ? "unit.c" : "") << with_strings;
  }
}

TEST_F(DwarfLoadTest, TheLineProgramMakesTheModuleWithTheUnitsDirectoryUnderXgx) {
  struct Case {
    uint16_t kind;
    uint16_t strip_module_paths;  // -XGX with -XG
    const char* module;
  };
  const Case cases[] = {
      {kToolChainGnu, 0, "UNIT.C"},
      {kToolChainGnu, 1, "C:\\WORK\\SRC\\UNIT.C"},
      {kToolChainAssembler, 1, "UNIT.C"},  // the directories are -XG's only
  };
  for (const Case& c : cases) {
    ResetSymbolTables();
    StripModulePaths = c.strip_module_paths;
    LoaderModuleDirectories = c.strip_module_paths;  // as the load command copies it
    ASSERT_EQ(LoadSymbols(Program(true), c.kind), kLoadSuccess);
    ASSERT_EQ(ModuleCount, 1u);
    ModuleRecord* module = ModuleRecordByIndex(0);
    EXPECT_EQ(NameOf(module->name), c.module) << c.kind << " " << c.strip_module_paths;
    uint32_t address = 0;
    EXPECT_EQ(FindLineAddress(c.module, 3, &address), 3);
    EXPECT_EQ(address, kRam);
  }
}

// -XC: the DWARF 2 reader defines the functions; a program without a symbol table still ends
// its load with them sorted, so that lookups by address find them.
TEST_F(DwarfLoadTest, FunctionsTheCReaderDefinesAreSortedWithoutASymbolTable) {
  std::vector<uint8_t> abbrev = {1, 0x11, 1, 0x03, 0x08, 0, 0};
  abbrev.insert(abbrev.end(), {2, 0x2E, 0, 0x03, 0x08, 0x11, 0x01, 0x12, 0x01, 0, 0, 0});
  std::vector<uint8_t> body = {1};
  Str(body, "u.c");
  for (uint32_t f = 0; f < 2; ++f) {  // the second one first in the address order
    body.push_back(2);
    Str(body, f ? "_low" : "_high");
    Le(body, kRam + (f ? 0 : 0x20), 4);
    Le(body, kRam + (f ? 0x10 : 0x30), 4);
  }
  body.push_back(0);
  std::vector<uint8_t> info;
  Le(info, 7 + static_cast<uint32_t>(body.size()), 4);
  Le(info, 2, 2);
  Le(info, 0, 4);
  info.push_back(4);
  info.insert(info.end(), body.begin(), body.end());
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1));
  elf.Add(".debug_info", 0, info, 0).Add(".debug_abbrev", 0, abbrev, 0);
  ASSERT_EQ(LoadSymbols(elf, kToolChainC), kLoadSuccess);
  ASSERT_EQ(ElfSections.symbols.size, 0u) << "no symbol table";
  ASSERT_EQ(SymbolCount, 2u);
  EXPECT_EQ(SymbolSortState, 0u);
  const uint32_t position = FindSymbolBelow(kRam + 4);
  ASSERT_NE(position, 0u);
  EXPECT_STREQ(SymbolNameText(*SymbolBySortedPosition(position - 1)), "low");
}

// -XG's source information (".debug_srcinfo", ".debug_sfnames", ".line") is read beside a
// ".debug_line" program: each reader gets its own section, whichever the file lists last.
TEST_F(DwarfLoadTest, TheSourceInformationAndTheLineProgramEachReadTheirOwnSection) {
  std::vector<uint8_t> lines;  // the unit's header {u32, base}, then entries of 10 bytes
  Le(lines, 0, 4);
  Le(lines, kRam + 0x20, 4);
  for (const auto& [line, offset] : {std::pair{5u, 0u}, {6u, 4u}, {0u, 0u}}) {
    Le(lines, line, 4);
    Le(lines, 0, 2);
    Le(lines, offset, 4);
  }
  std::vector<uint8_t> srcinfo;  // one unit record, the file's pair, the end pair
  for (uint32_t word : {0u, 0u, 0u, 0u, 0u, 8u, 0u, 8u + 30u, 0xFFFFFFFFu}) Le(srcinfo, word, 4);
  std::vector<uint8_t> names;
  Str(names, "s.c");
  for (bool line_last : {false, true}) {
    ResetSymbolTables();
    ElfImage elf;
    elf.Add(".text", kRam, Pattern(0x40, 1)).AddSymbol("_start", kRam);
    if (line_last) elf.Add(".debug_line", 0, LineProgram(), 0);
    elf.Add(".debug_srcinfo", 0, srcinfo, 0).Add(".debug_sfnames", 0, names, 0);
    elf.Add(".line", 0, lines, 0);
    if (!line_last) elf.Add(".debug_line", 0, LineProgram(), 0);
    ASSERT_EQ(LoadSymbols(elf, kToolChainGnu), kLoadSuccess) << line_last;
    ASSERT_EQ(ModuleCount, 2u) << line_last;
    uint32_t address = 0;
    EXPECT_EQ(FindLineAddress("UNIT.C", 3, &address), 3) << line_last;
    EXPECT_EQ(address, kRam);
    EXPECT_EQ(FindLineAddress("S.C", 6, &address), 6) << line_last;
    EXPECT_EQ(address, kRam + 0x24);
  }
}

TEST_F(DwarfLoadTest, DamagedDebuggingInformationFailsTheLoadAsBadFormat) {
  ElfImage elf;
  elf.Add(".text", kRam, Pattern(0x40, 1)).AddSymbol("_start", kRam);
  elf.Add(".debug_info", 0, Pattern(0x10, 2), 0);  // a unit length far past the section
  EXPECT_EQ(LoadSymbols(elf, kToolChainGnu), kLoadBadFormat);
  ResetSymbolTables();
  ElfImage line;
  line.Add(".text", kRam, Pattern(0x40, 1)).AddSymbol("_start", kRam);
  line.Add(".debug_line", 0, Pattern(0x10, 2), 0);
  EXPECT_EQ(LoadSymbols(line, kToolChainGnu), kLoadBadFormat);
}

}  // namespace
