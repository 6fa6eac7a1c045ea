// Test support of the Watch and Local lines.
#include "tests/symbols/printing/data_window_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/shell/options.h"
#include "engine/settings/settings.h"
#include "symbols/local_lines.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/watch_list.h"
#include "target/go/go_commands.h"
#include "tests/support/gdb_reference.h"

namespace printtest {

using gdbref::FixturePath;
using gdbref::ReadText;

void DataWindowTest::SetUp() {
  EngineTest::SetUp();
  InstallGoCommands();  // the real G
  host().TakeOutput();
}

// DefaultRadix outlives a test, and one that switched it to 10 can leave early through a failed
// ASSERT, so it is put back to 16 here.
void DataWindowTest::TearDown() {
  ResetSymbolTables();
  DefaultRadix = 16;
  EngineTest::TearDown();
}

// A failed ASSERT returns from this function only; the calling test runs on unless it checks for
// the failure itself.
void DataWindowTest::Load(const std::string& program) {
  std::string source_path;
  ASSERT_TRUE(ParseEngineOptions("-XG", source_path).ok);
  const std::string bytes = ReadText(FixturePath(program + ".elf"));
  ASSERT_FALSE(bytes.empty());
  {
    // The inner block closes the stream, so the whole file is written out before L opens it.
    std::ofstream out(directory() + "/" + program + ".elf", std::ios::binary);
    out << bytes;
  }
  const std::string loaded = Run("L " + program + ".elf");
  ASSERT_NE(loaded.find("\rComplete"), std::string::npos) << loaded;
}

void DataWindowTest::RunTo(uint32_t stop) {
  // SymbolAddress gives 0 for an unknown name, which stops here before a breakpoint is planted.
  ASSERT_NE(stop, 0u);
  Run("BP " + runtest::Hex(stop));
  Run("G ,/W");
  Run("BC *");
  ASSERT_EQ(Pc(), stop) << "the program did not stop at the breakpoint";
  host().TakeOutput();
}

// Strips the echo only at the very start and the prompt only at the very end: for "abc",
// "abc\n5\n>" becomes "\n5", the leading newline kept.
std::string DataWindowTest::Output(const std::string& line) {
  std::string out = Run(line);
  if (out.rfind(line, 0) == 0) out.erase(0, line.size());
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n>") == 0) out.erase(out.size() - 2);
  return out;
}

std::vector<std::string> DataWindowTest::WatchLinesNow() {
  std::vector<std::string> lines;
  // The refresh comes first because its count bounds the indexes read below.
  const uint32_t count = RefreshWatchLines();
  for (uint32_t n = 0; n < count; ++n) {
    char line[kDataLineSize];
    GetWatchLineText(line, sizeof line, n);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> DataWindowTest::LocalLinesNow() {
  std::vector<std::string> lines;
  uint32_t top = 0;
  uint32_t cursor = 0;
  const uint32_t count = RefreshLocalLines(&top, &cursor);
  for (uint32_t n = 0; n < count; ++n) {
    char line[kDataLineSize];
    GetLocalLineText(line, sizeof line, n);
    lines.push_back(line);
  }
  return lines;
}

std::string DataWindowTest::WatchItemText(uint32_t n) {
  char text[kItemTextSize];
  // The flag shares the argument with the index, so n must leave its bits clear.
  GetWatchLineText(text, sizeof text, n | kItemTextRequest);
  return text;
}

std::string DataWindowTest::LocalItemText(uint32_t n) {
  char text[kItemTextSize];
  GetLocalLineText(text, sizeof text, n | kItemTextRequest);
  return text;
}

uint32_t DataWindowTest::SymbolAddress(const char* name) {
  // The result is the index plus one, 0 meaning not found: 1 reads symbol 0. A symbol at address 0
  // looks the same as a missing one.
  const uint32_t found = FindSymbolByName(name, kFindCompiler);
  return found ? SymbolByIndex(found - 1)->address : 0;
}

}  // namespace printtest
