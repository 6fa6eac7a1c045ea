// The symbol tables in the engine and on the target side, with the simulated board and the
// program of tests/fixtures/go:
//
//   100000  mov 0,r10        100008  add 1,r10        100012  br 100004
//   100002  mov 0,r11        10000A  jr 100010        100014  add 1,r11 (func)
//   100004  jarl func,lp     10000E  nop              100016  jmp [lp]
//                            100010  nop
//
// The "." command defines, changes, asks for and deletes user symbols; their labels then show
// in the stop report, the disassembled operands, the saved breakpoints, dumps with labels and
// the Register window; the completion walks them; INIT empties the tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/shell/history.h"
#include "engine/settings/settings.h"
#include "symbols/storage/page_pool.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/go/go_commands.h"
#include "target/memory_commands/dump_command.h"
#include "target/registers/register_lines.h"
#include "target/registers/register_table.h"
#include "tests/support/run_test_support.h"
#include "tests/support/symbol_test_support.h"

namespace {

constexpr uint32_t kStart = 0x00100000;
constexpr uint32_t kCall = 0x00100004;
constexpr uint32_t kFunc = 0x00100014;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The console text without the highlight bytes around labels (they show as attributes).
std::string Plain(std::string text) {
  std::string out;
  for (char c : text) {
    if (static_cast<uint8_t>(c) != 0xFF && static_cast<uint8_t>(c) != 0xFE) out += c;
  }
  return out;
}

uint32_t AddressOf(const char* name) {
  uint32_t found = FindSymbolByName(name, kFindExact);
  return found ? SymbolByIndex(found - 1)->address : 0xDEADBEEF;
}

class SymbolServicesTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallGoCommands();
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/go/go_program.bin",
                     std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(program.size(), 0x18u);
    WriteTargetBlock(program.data(), kStart, static_cast<uint16_t>(program.size()));
    SetPc(kStart);
    host().TakeOutput();
  }
};

TEST_F(SymbolServicesTest, DotCommandDefinesChangesAsksAndDeletes) {
  EXPECT_TRUE(Contains(Run(". main=100000"), "シンボルを登録しました"));
  EXPECT_EQ(AddressOf("main"), kStart);
  Run(". main=100002");  // a change: the old definition goes
  EXPECT_EQ(AddressOf("main"), 0x100002u);
  EXPECT_EQ(FindSymbolBelow(0x100002), 1u);  // sorted after the command
  EXPECT_EQ(SymbolCount, 2u);                // the deleted record stays, nameless
  // A name alone: the value is asked for on a new line.
  Run(". func");
  Run("100014");
  EXPECT_EQ(AddressOf("func"), kFunc);
  Run(". main=CAN");
  EXPECT_EQ(FindSymbolByName("main", kFindExact), 0u);
  EXPECT_TRUE(Contains(Run(". main=CAN"), "データ指定が誤りです"));  // nothing left to delete
  // A full table: engine error 45 points to the -B option.
  char name[16];
  for (uint32_t n = 0; AddSymbol((std::snprintf(name, sizeof name, "f%u", n), name), n, 0) == 0;)
    ++n;
  EXPECT_TRUE(Contains(Run(". one_more=1"), "デバッグ情報領域がいっぱいです")) << SymbolCount;
}

TEST_F(SymbolServicesTest, LabelsReachTheStopReportAndTheOperands) {
  Run(". entry=100000");
  Run(". func=100014");
  std::string out = Plain(Run("G " + runtest::Hex(kCall)));
  EXPECT_EQ(Pc(), kCall);
  // The label line of the stop position, then its instruction with the called symbol.
  EXPECT_TRUE(Contains(out, "\nentry+4:")) << out;
  EXPECT_TRUE(Contains(out, "JARL\t100014 func ,r31")) << out;
}

TEST_F(SymbolServicesTest, LabelsInTheSavedBreakpointsDumpsAndRegisterLines) {
  Run(". func=100014");
  Run(". end=100018");  // labels end at the highest symbol
  Run("BP " + runtest::Hex(kFunc));
  Run("BS");
  EXPECT_TRUE(Contains(SavedBreakpointTextData(), "E func,1")) << SavedBreakpointTextData();

  {
    // A dump line in the form with the label (the memory lines of the watch list).
    symtest::ConsoleCapture capture;
    SizeLetter = 'B';
    FormatDumpLine(0x100016, 0, DumpFormat(0, 0), 2, kDumpConsoleLabel);
    EXPECT_TRUE(Contains(capture.text(), "00100016 ")) << capture.text();
    EXPECT_EQ(capture.text().substr(capture.text().size() - 7), " func+2") << capture.text();
    capture.Take();
    FormatDumpLine(0x100016, 0, DumpFormat(0, 0), 2, kDumpConsole);
    EXPECT_FALSE(Contains(capture.text(), "func")) << capture.text();
  }

  // The Register window's line of a register holding an address behind a symbol.
  RegisterValues[10] = 0x100016;
  uint16_t saved_options = RegisterWindowOptions;
  RegisterWindowOptions = kRegisterShowSymbol;
  char line[256];
  FormatRegisterWindowLine(line, sizeof line, 10);
  EXPECT_TRUE(Contains(line, " func+2")) << line;
  RegisterWindowOptions = 0;
  FormatRegisterWindowLine(line, sizeof line, 10);
  EXPECT_FALSE(Contains(line, "func")) << line;
  RegisterWindowOptions = saved_options;
}

TEST_F(SymbolServicesTest, CompletionWalksTheSymbolsAndInitEmptiesThem) {
  ASSERT_EQ(AddSymbol("_main", 0x100000, kNoTypeIndex), 0);
  ASSERT_EQ(AddSymbol("_count", 0x200000, kNoTypeIndex), 0);
  ASSERT_EQ(AddSymbol("_main_loop", 0x100008, kNoTypeIndex), 0);
  ASSERT_EQ(AddSymbol("_Mx", 0x100010, kNoTypeIndex), 0);
  char out[64];
  SymbolBrowseIndex = kSymbolBrowseStart;
  ASSERT_EQ(HistorySearch("ma*", out, sizeof out, kHistorySymbols), 1);
  EXPECT_STREQ(out, "main");  // the compiler's '_' is passed over
  ASSERT_EQ(HistorySearch("ma*", out, sizeof out, kHistorySymbols), 1);
  EXPECT_STREQ(out, "main_loop");
  EXPECT_EQ(HistorySearch("ma*", out, sizeof out, kHistorySymbols), 0);
  ASSERT_EQ(HistorySearch("ma*", out, sizeof out, kHistorySymbols | kHistoryOlder), 1);
  EXPECT_STREQ(out, "main");
  SymbolBrowseIndex = kSymbolBrowseStart;
  ASSERT_EQ(HistorySearch("_c*", out, sizeof out, kHistorySymbols), 1);
  EXPECT_STREQ(out, "_count");  // a pattern with '_' compares whole names
  CaseSensitiveSymbols = 0;
  SymbolBrowseIndex = kSymbolBrowseStart;
  ASSERT_EQ(HistorySearch("m?", out, sizeof out, kHistorySymbols), 1);
  EXPECT_STREQ(out, "Mx");
  CaseSensitiveSymbols = 1;

  Run("INIT");
  EXPECT_EQ(SymbolCount, 0u);
  EXPECT_TRUE(SymbolTablesReady());
}

struct OptionCase {
  const char* options;
  uint32_t pages;
};

// The -B option's symbol area, in 64000-byte pages (at least 4), sets every table's capacity.
TEST(SymbolCapacityOptionTest, BOptionSetsThePageLimit) {
  const OptionCase cases[] = {
      {"", 4}, {"-B 0", 4}, {"-B 1000", 4}, {"-B 4999", 4}, {"-B 5000", 5}, {"-B 6000,64", 6},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.options);
    vplatform::VirtualClock clock;
    vplatform::ScopedClock scoped(&clock);
    RecordingHost host;
    HeadlessHost::StartOptions options;
    options.option_line = c.options;
    host.Start(options);
    ASSERT_TRUE(host.AtCommandLine());
    EXPECT_EQ(PoolCapacity.page_limit, c.pages);
    char name[16];
    uint32_t n = 0;
    while (n < 100000) {
      std::snprintf(name, sizeof name, "s%u", n);
      if (AddSymbol(name, n, kNoTypeIndex)) break;
      ++n;
    }
    EXPECT_EQ(n, 2 * c.pages * 1365);
    DestroyEngineCoroutine();
  }
}

}  // namespace
