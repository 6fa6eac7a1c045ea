// Modules and line records: lookups by file name, lines by number and by address, the rules of
// adding lines, and a model test with random line records.
#include "symbols/storage/modules_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "tests/support/symbol_test_support.h"

namespace {

using symtest::SymbolTablesTest;
using ModulesTest = SymbolTablesTest;

std::string NameText(NameHandle handle) {
  char text[kModuleNameSize];
  GetNameText(handle, text, sizeof text);
  return text;
}

void AddModule(const char* file, std::vector<std::pair<uint16_t, uint32_t>> lines,
               const char* directory = nullptr) {
  ASSERT_EQ(BeginModule(file, directory), 0);
  for (auto [line, address] : lines) ASSERT_EQ(AddLineRecord(line, address), 0);
  EndModule();
}

TEST_F(ModulesTest, FileNamesFindModulesWithTheDefaultExtensionPreferred) {
  AddModule("src/main.h", {{1, 0x2000}});
  AddModule("src/main.c", {{1, 0x1000}});
  AddModule("Util.C", {{1, 0x3000}});
  ASSERT_EQ(ModuleCount, 3u);
  ModuleRecord* h = ModuleRecordByIndex(0);
  ModuleRecord* c = ModuleRecordByIndex(1);
  EXPECT_EQ(NameText(c->name), "MAIN.C");
  // The object file's spelling is kept beside the upper-cased name.
  EXPECT_EQ(NameText(c->spelling), "main.c");
  EXPECT_EQ(FindModuleByFileName("MAIN.C", 0), c);
  EXPECT_EQ(ModuleFallbackMatch, 0);
  EXPECT_EQ(FindModuleByFileName("main.h", 0), h);  // searched names are upper-cased
  EXPECT_EQ(FindModuleByFileName("MAIN", 0), c);    // without extension: ".C" preferred
  EXPECT_EQ(ModuleFallbackMatch, 1);
  EXPECT_EQ(CurrentModuleIndex, 1u);
  std::strcpy(DefaultSourceExtension, ".H");
  EXPECT_EQ(FindModuleByFileName("MAIN", 0), h);
  EXPECT_EQ(FindModuleByFileName("UTIL", 0), ModuleRecordByIndex(2));
  EXPECT_EQ(FindModuleByFileName("MAI", 0), nullptr);
  EXPECT_EQ(FindModuleByFileName("MAIN.CPP", 0), nullptr);
}

TEST_F(ModulesTest, KeptDirectoriesTakeTheObjectFilesDriveAndBackslashes) {
  StripModulePaths = 1;
  std::strcpy(LoadNameBuffer, "c:/work/prog.elf");
  AddModule("main.c", {{1, 0x1000}}, "/src/app");
  ModuleRecord* m = ModuleRecordByIndex(0);
  EXPECT_EQ(NameText(m->name), "C:\\SRC\\APP\\MAIN.C");
  EXPECT_EQ(NameText(m->spelling), "c:\\src\\app\\main.c");
  // A name without a drive is compared with the file part; with a drive, whole.
  EXPECT_EQ(FindModuleByFileName("main.c", 0), m);
  EXPECT_EQ(FindModuleByFileName("c:/src/app/main.c", 0), m);
  EXPECT_EQ(FindModuleByFileName("d:\\src\\app\\main.c", 0), nullptr);
  LoadNameBuffer[0] = '\0';
}

TEST_F(ModulesTest, LinesAtOneAddressAndRepeatedLinesMakeOneRecord) {
  AddModule("a.c", {{10, 0x100}, {10, 0x104}, {11, 0x108}, {12, 0x108}, {13, 0x10C}});
  ModuleRecord* m = ModuleRecordByIndex(0);
  ASSERT_EQ(m->line_count, 3);
  EXPECT_EQ(LineRecordOf(m, 0)->line, 10u);  // the repeated line 10 was dropped
  EXPECT_EQ(LineRecordOf(m, 1)->line, 12u);  // line 12 at the address of 11 replaced it
  EXPECT_EQ(LineRecordOf(m, 1)->address, 0x108u);
  EXPECT_EQ(m->lowest, 0x100u);
  EXPECT_EQ(m->highest, 0x10Cu);
  EXPECT_EQ(m->range, 0xCu);
  EXPECT_EQ(m->highest_line, 13u);
}

TEST_F(ModulesTest, FindLineAddressGoesToTheNextLineWithCode) {
  AddModule("a.c", {{3, 0x100}, {5, 0x104}, {9, 0x10A}});
  FinishModules();
  uint32_t address = 0;
  EXPECT_EQ(FindLineAddress("A.C", 5, &address), 5);
  EXPECT_EQ(address, 0x104u);
  EXPECT_EQ(FindLineAddress("A.C", 6, &address), 9);  // no code on 6 to 8
  EXPECT_EQ(address, 0x10Au);
  EXPECT_EQ(FindLineAddress("A.C", 1, &address), 3);
  EXPECT_EQ(FindLineAddress("A.C", 10, &address), kNoLine);
  EXPECT_EQ(FindLineAddress("B.C", 1, &address), -1);
}

TEST_F(ModulesTest, LinesInFallingOrderAreSortedOnceAndFoundByAddress) {
  AddModule("a.c", {{4, 0x10C}, {3, 0x108}, {2, 0x104}, {1, 0x100}});
  ModuleRecord* m = ModuleRecordByIndex(0);
  EXPECT_EQ(m->unsorted, 1);
  EXPECT_EQ(ModulesPending, 1);
  SortSymbolsByAddress();  // finishes the pending modules
  EXPECT_EQ(ModulesPending, 0);
  EXPECT_EQ(m->unsorted, 0);
  EXPECT_NE(m->seek_index, kNoPoolHandle);
  for (uint16_t line = 1; line <= 4; ++line) {
    uint32_t found = 0;
    const char* name = AddressToSourceLine(0xFC + 4u * line, &found);
    ASSERT_NE(name, nullptr) << line;
    EXPECT_STREQ(name, "A.C");
    EXPECT_EQ(found, line);
  }
  uint32_t found = 0;
  EXPECT_EQ(AddressToSourceLine(0x106, &found), nullptr);
  EXPECT_STREQ(AddressToNearestLine(0x106, &found), "A.C");
  EXPECT_EQ(found, 2u);
  EXPECT_EQ(NearestLine.next_distance, 2u);                 // line 3 follows 2 bytes on
  EXPECT_EQ(AddressToNearestLine(0x110, &found), nullptr);  // beyond the module
}

// The model of one module's records: what AddLineRecord keeps.
struct LineModel {
  std::vector<std::pair<uint16_t, uint32_t>> records;  // line, address
  uint32_t last_line = 0xFFFFFFFF;
  uint32_t last_address = 0xFFFFFFFF;

  void Add(uint16_t line, uint32_t address) {
    if (line == last_line) return;
    if (!records.empty() && address == last_address) {
      records.back().first = line;
      last_line = line;
      return;
    }
    records.push_back({line, address});
    last_line = line;
    last_address = address;
  }
  std::set<uint32_t> LinesAt(uint32_t address) const {
    std::set<uint32_t> lines;
    for (auto [line, a] : records)
      if (a == address) lines.insert(line);
    return lines;
  }
};

void CheckAgainstModel(const LineModel& model, const char* file) {
  uint32_t low = 0xFFFFFFFF;
  uint32_t high = 0;
  for (auto [line, a] : model.records) {
    low = std::min(low, a);
    high = std::max(high, a);
  }
  for (uint32_t a = low - 4; a <= high + 4; ++a) {
    uint32_t line = 0;
    const char* name = AddressToSourceLine(a, &line);
    std::set<uint32_t> exact = model.LinesAt(a);
    if (exact.empty()) {
      EXPECT_EQ(name, nullptr) << std::hex << a;
    } else {
      ASSERT_NE(name, nullptr) << std::hex << a;
      EXPECT_STREQ(name, file);
      EXPECT_TRUE(exact.count(line)) << std::hex << a << " line " << line;
    }
    // The nearest line at or below: the records at the highest address not above a.
    uint32_t best = 0;
    bool any = false;
    for (auto [l, ra] : model.records) {
      if (ra <= a && (!any || ra > best)) {
        best = ra;
        any = true;
      }
    }
    const char* nearest = AddressToNearestLine(a, &line);
    if (a < low || a > high) {
      EXPECT_EQ(nearest, nullptr) << std::hex << a;
    } else {
      ASSERT_NE(nearest, nullptr) << std::hex << a;
      EXPECT_TRUE(model.LinesAt(best).count(line)) << std::hex << a;
    }
  }
  ModuleRecord* module = FindModuleByFileName(file, 0);
  ASSERT_NE(module, nullptr);
  for (uint32_t wanted = 0; wanted <= 70; ++wanted) {
    std::multiset<uint32_t> addresses;
    uint32_t found_line = kNoLine;
    for (auto [l, a] : model.records) {
      if (l >= wanted && (found_line == kNoLine || l < found_line)) found_line = l;
    }
    for (auto [l, a] : model.records)
      if (l == found_line) addresses.insert(a);
    uint32_t address = 0;
    int32_t line = FindLineAddress(file, wanted, &address);
    ASSERT_EQ(static_cast<uint32_t>(line), found_line) << wanted;
    if (found_line == kNoLine) continue;
    EXPECT_EQ(address, *addresses.begin()) << wanted;  // the first in address order
    // The same-line chain reaches every address of that line.
    std::multiset<uint32_t> chained = {address};
    uint32_t next = FoundLine.next_same_line;
    for (int guard = 0; next != kLineChainEnd && guard < 10000; ++guard) {
      const LineRecord* record = LineRecordOf(module, next);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->line, found_line);
      chained.insert(record->address);
      next = record->next;
    }
    EXPECT_EQ(chained, addresses) << wanted;
  }
}

TEST_F(ModulesTest, RandomLineRecordsAgreeWithTheModel) {
  for (uint32_t seed : {5u, 6u, 77u, 2024u}) {
    SCOPED_TRACE(seed);
    ResetSymbolTables();
    std::mt19937 random(seed);
    LineModel model;
    AddModule("other.c", {{1, 0x8000}, {2, 0x8010}});  // a second module never in the way
    // Three rounds of lines for the same file: each later round continues the module, its
    // records arrive out of order, and the chains built in the round before must follow the
    // re-sorted records.
    for (int round = 0; round < 3; ++round) {
      ASSERT_EQ(BeginModule("main.c", nullptr), 0);
      for (int i = 0; i < 120; ++i) {
        uint16_t line = static_cast<uint16_t>(1 + random() % 60);
        if (random() % 5 == 0 && model.last_line != 0xFFFFFFFF)
          line = static_cast<uint16_t>(model.last_line);  // a repeat
        uint32_t address = 0x1000 + static_cast<uint32_t>(random() % 96) * 2;
        if (random() % 5 == 0 && model.last_address != 0xFFFFFFFF) address = model.last_address;
        ASSERT_EQ(AddLineRecord(line, address), 0);
        model.Add(line, address);
      }
      EndModule();
      ASSERT_EQ(SortSymbolsByAddress(), 0);
      EXPECT_EQ(ModuleCount, 2u);
      CheckAgainstModel(model, "MAIN.C");
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
