// L of every GCC-built fixture program on the simulated board, checked against the
// toolchain's own account of the files (readelf, committed in tests/fixtures/programs/gdb):
// every byte of every allocated PROGBITS section is in the board's memory, NOBITS memory is
// left alone, the PC stands at the entry readelf names, and the symbol table holds exactly the
// global and weak symbols with readelf's values. Both the generic reader (no tool-chain option)
// and -XG's (its segment and ROM-copy rules, which these programs do not use) must agree.
//
// Deliberate difference from GDB (gdb/<program>.symbols.txt): GDB shows the symbols without the
// compiler's leading underscore (main); the symbol table keeps the ELF names (_main), and the
// lookups pass over the underscore by their name rules.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "target/registers/register_table.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;
constexpr uint32_t kRamStart = 0x00100000;
constexpr uint32_t kRamBytes = 0x00100000;

struct Program {
  const char* name;       // as loadtest::ProgramPath takes it
  const char* reference;  // the readelf text in tests/fixtures/programs/gdb
};
const Program kPrograms[] = {
    {"types_O0", "types_O0.readelf-a.txt"},   {"types_O1", "types_O1.readelf-a.txt"},
    {"calls_O0", "calls_O0.readelf-a.txt"},   {"calls_O1", "calls_O1.readelf-a.txt"},
    {"calls_O2", "calls_O2.readelf-a.txt"},   {"demo", "demo.readelf-a.txt"},
    {"large/large", "large.readelf-hSs.txt"},
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

uint32_t EntryOf(const std::string& readelf) {
  const std::string key = "Entry point address:";
  const size_t at = readelf.find(key);
  return at == std::string::npos
             ? 0
             : static_cast<uint32_t>(std::stoul(readelf.substr(at + key.size()), nullptr, 16));
}

class FixtureLoadTest : public runtest::EngineTest,
                        public ::testing::WithParamInterface<std::tuple<Program, uint16_t>> {};

TEST_P(FixtureLoadTest, MemoryPcAndSymbolsAreWhatReadelfSays) {
  const auto& [program, kind] = GetParam();
  const std::vector<uint8_t> file = loadtest::ReadSourceFile(loadtest::ProgramPath(program.name));
  const std::string readelf =
      loadtest::ReadSourceText(std::string("tests/fixtures/programs/gdb/") + program.reference);
  const std::vector<loadtest::ReferenceSection> sections = loadtest::ReferenceSections(readelf);
  const std::vector<loadtest::ReferenceSymbol> symbols = loadtest::ReferenceSymbols(readelf);
  ASSERT_FALSE(file.empty());
  ASSERT_GE(sections.size(), 10u);
  ASSERT_GE(symbols.size(), 20u);
  {
    std::ofstream out(directory() + "/prog.elf", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
  }
  for (uint32_t a = kRamStart; a < kRamStart + kRamBytes; ++a)
    board().memory().Write8(a, kUntouched);
  RegisterValues[kRegisterSlotPc] = 0;
  CompilerKind = kind;
  if (std::string(program.name) == "large/large") {
    // As -B16000 makes it: the large program's 17,714 scope records pass the 2P scope blocks of
    // the default 4 pages.
    SymbolAreaSize = 16;
    InitSymbolTables(SymbolAreaSize);
  }

  const std::string out = Run("L prog.elf");
  ASSERT_NE(out.find("\rComplete"), std::string::npos) << out;

  int loaded = 0;
  for (const loadtest::ReferenceSection& s : sections) {
    const bool alloc = s.flags.find('A') != std::string::npos;
    if (!alloc || s.size == 0) continue;
    ASSERT_GE(s.address, kRamStart) << s.name;
    if (s.type == "PROGBITS") {
      ++loaded;
      for (uint32_t i = 0; i < s.size; ++i) {
        ASSERT_EQ(board().memory().Read8(s.address + i), file.at(s.offset + i))
            << s.name << " + " << i;
      }
    } else if (s.type == "NOBITS") {
      for (uint32_t i = 0; i < s.size; ++i)
        ASSERT_EQ(board().memory().Read8(s.address + i), kUntouched) << s.name << " + " << i;
    }
  }
  EXPECT_GE(loaded, 1);

  EXPECT_EQ(RegisterValues[kRegisterSlotPc], EntryOf(readelf));
  uint32_t start = 0;
  ASSERT_TRUE(LookupSymbolAddress("_start", &start));
  EXPECT_EQ(start, EntryOf(readelf));

  std::set<std::string> global;
  for (const loadtest::ReferenceSymbol& s : symbols) {
    if (s.binding != "GLOBAL" && s.binding != "WEAK") continue;
    global.insert(s.name);
    const uint32_t found = FindSymbolByName(s.name.c_str(), kFindExact);
    ASSERT_NE(found, 0u) << s.name;
    EXPECT_EQ(SymbolByIndex(found - 1)->address, s.value) << s.name;
  }
  EXPECT_EQ(SymbolCount, global.size());
  for (const loadtest::ReferenceSymbol& s : symbols) {
    if (s.binding == "LOCAL" && !global.count(s.name)) {
      EXPECT_EQ(FindSymbolByName(s.name.c_str(), kFindExact), 0u) << s.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FixtureLoadTest,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::Values(kToolChainAssembler, kToolChainGnu)),
                         [](const ::testing::TestParamInfo<FixtureLoadTest::ParamType>& info) {
                           std::string name = std::get<0>(info.param).name;
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name +
                                  (std::get<1>(info.param) == kToolChainGnu ? "_XG" : "_generic");
                         });

}  // namespace
