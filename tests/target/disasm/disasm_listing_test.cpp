// Fetching from target memory, the listing line, the label line and the annotations that need
// the target: registers, the CALLT table and register variables.
#include "target/disasm/disasm_listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/symbol_services.h"
#include "target/disasm/disassembler.h"
#include "target/state/target_state.h"
#include "tests/target/disasm/disasm_fake_target.h"

namespace {

class DisasmListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CpuFeatures = kCpuFeatureV850e;
    TargetRunState = 0;
    TargetAccessError = 0;
    target.Install();
    TakeConsoleStream();
  }
  void TearDown() override {
    DisasmServices = {};
    Symbols = kNoSymbols;
    TargetRunState = 0;
    TargetAccessError = 0;
    EngineActive = 0;
  }

  // Every text and line is checked against the length its routine tells.
  std::string Text(uint32_t address) {
    char text[kDisassemblyTextSize];
    size_t text_length = 0;
    length = DisassembleInstructionText(address, text, sizeof text, &text_length);
    EXPECT_EQ(text_length, std::strlen(text));
    return text;
  }

  std::string Line(size_t size = kDisassemblyLineSize) {
    char line[kDisassemblyLineSize];
    const size_t line_length = FormatDisassemblyLine(true, line, size);
    EXPECT_EQ(line_length, std::strlen(line));
    return line;
  }

  FakeTarget target;
  int length = 0;
};

TEST_F(DisasmListingTest, ListingLineColumnsAndAdvance) {
  target.Store(0x00FF0000, {0x11C1,                          // ADD r1,r2
                            0x1E23, 0xFFF0,                  // MOVEA -16,r3,r3
                            0x0625, 0xBCDE, 0x000A,          // MOV 0xABCDE,r5
                            0x0781, 0xFFFB, 0x5678, 0x1234,  // PREPARE with imm32
                            0x0000, 0x0000});
  CodeViewAddress = 0x00FF0000;
  EXPECT_EQ(Line(), "00FF0000 11C1        ADD\tr1,r2");
  EXPECT_EQ(CodeViewAddress, 0x00FF0002u);
  EXPECT_EQ(Line(), "00FF0002 1E23FFF0    MOVEA\t-10,r3,r3");
  EXPECT_EQ(CodeViewAddress, 0x00FF0006u);
  EXPECT_EQ(Line(), "00FF0006 0625BCDE..  MOV\tABCDE,r5");
  EXPECT_EQ(CodeViewAddress, 0x00FF000Cu);
  EXPECT_EQ(Line(), "00FF000C 0781FFFB..  PREPARE\tFFF,0,12345678");
  EXPECT_EQ(CodeViewAddress, 0x00FF0014u);
}

TEST_F(DisasmListingTest, ALineCutToItsBufferTellsTheLengthItKept) {
  target.Store(0x00FF0000, {0x11C1, 0x0000, 0x0000, 0x0000});  // ADD r1,r2
  const struct {
    size_t size;
    const char* kept;
  } cases[] = {
      {30, "00FF0000 11C1        ADD\tr1,r"},  // the text cut in its column
      {21, "00FF0000 11C1       "},            // no room for the text column
      {12, "00FF0000 11"},
      {1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    CodeViewAddress = 0x00FF0000;
    EXPECT_EQ(Line(c.size), c.kept);
    EXPECT_EQ(CodeViewAddress, 0x00FF0002u);  // the cut does not change the advance
  }
}

TEST_F(DisasmListingTest, ListingLineGoesToTheConsoleUnlessTextOnly) {
  EngineActive = 1;  // console output of the engine side is what the stream records
  target.Store(0x100, {0x0000, 0x0000, 0x0000, 0x0000, 0x0000});
  CodeViewAddress = 0x100;
  char line[kDisassemblyLineSize];
  FormatDisassemblyLine(false, line, sizeof line);
  EXPECT_EQ(TakeConsoleStream(), "00000100 0000        NOP");
  FormatDisassemblyLine(true, line, sizeof line);
  EXPECT_EQ(TakeConsoleStream(), "");
}

TEST_F(DisasmListingTest, UnreadableMemoryShowsThreeQuestionMarks) {
  // Outside the memory map: the access error is cleared by the text routine.
  EXPECT_EQ(Text(0x5000), "???");
  EXPECT_EQ(length, 1);
  EXPECT_EQ(TargetAccessError, 0);

  // The driver cannot read the memory: "???", and no further reads while the failure stands.
  target.Store(0x7FFE, {0x11C1, 0x0000, 0x0000, 0x0000});
  target.unreadable_from = 0x8000;
  EXPECT_EQ(Text(0x8000), "???");
  EXPECT_EQ(target.read_failed, 1);
  int reads = target.reads;
  EXPECT_EQ(Text(0x8000), "???");
  EXPECT_EQ(target.reads, reads);

  // A listing over unreadable memory steps one halfword at a time and shows no stale words.
  target.Store(0x200, {0x1E23, 0xFFF0, 0x0000, 0x0000});
  target.read_failed = 0;
  CodeViewAddress = 0x200;
  EXPECT_EQ(Line(), "00000200 1E23FFF0    MOVEA\t-10,r3,r3");
  target.read_failed = 1;
  EXPECT_EQ(Line(), "00000204 FFFF        ???");
  EXPECT_EQ(CodeViewAddress, 0x206u);
}

TEST_F(DisasmListingTest, AHalfwordBeyondTheMapMakesTheInstructionUnreadable) {
  target.Store(0x300, {0x11C1});  // the fetch reads four halfwords
  EXPECT_EQ(Text(0x300), "???");
  EXPECT_EQ(TargetAccessError, 0);
  target.Store(0x302, {0, 0, 0});
  EXPECT_EQ(Text(0x300), "ADD\tr1,r2");
}

TEST_F(DisasmListingTest, NoMemoryServiceMeansNothingCanBeRead) {
  DisasmServices = {};
  Symbols = kNoSymbols;
  EXPECT_EQ(Text(0x300), "???");
  EXPECT_EQ(length, 1);
}

TEST_F(DisasmListingTest, CalltReadsItsTableUnlessTheTargetRuns) {
  target.registers[kRegisterSlotCtbp] = 0x2000;
  target.Store(0x2006, {0x0400});
  target.Store(0x400, {0x0203, 0x0000, 0x0000, 0x0000});
  target.globals = {{"_isr", 0x2400}};
  EXPECT_EQ(Text(0x400), "CALLT\t3 ; 2400 _isr ");
  EXPECT_EQ(target.begin_read_hooks, 1);
  TargetRunState = 1;
  EXPECT_EQ(Text(0x400), "CALLT\t3");
  EXPECT_EQ(target.begin_read_hooks, 1);
}

TEST_F(DisasmListingTest, CalltWithAnUnreadableTableShowsOnlyTheVector) {
  target.registers[kRegisterSlotCtbp] = 0x9000;  // outside the map
  target.Store(0x400, {0x0203, 0x0000, 0x0000, 0x0000, 0x11C1, 0, 0, 0});
  EXPECT_EQ(Text(0x400), "CALLT\t3");
  EXPECT_EQ(TargetAccessError, 0);
  EXPECT_EQ(Text(0x402), "NOP");  // the failed table read does not spill onto the next fetch
}

// The disassembler reports through its result alone: what it found, the length and the text's
// length. The commands' error words keep whatever the caller had in them, a stale access error
// included (it neither makes readable memory "???" nor is it lost).
TEST_F(DisasmListingTest, TheResultTellsWhatWasFoundAndTheErrorWordsAreLeftAlone) {
  target.registers[kRegisterSlotCtbp] = 0x9000;  // the CALLT table lies outside the map
  target.Store(0x300, {0x11C1, 0x0000, 0x0000, 0x0000});
  target.Store(0x310, {0x07E0, 0x0400, 0x0000, 0x0000});
  target.Store(0x320, {0x0203, 0x0000, 0x0000, 0x0000});
  target.Store(0x330, {0x1E23, 0xFFF0, 0x0000, 0x0000});
  target.Store(0x340, {0x11C1});  // the fetch's last halfwords lie beyond the map
  target.Store(0x7FFE, {0x11C1, 0x0000, 0x0000, 0x0000});
  target.unreadable_from = 0x8000;
  struct Case {
    const char* what;
    uint32_t address;
    const char* text;
    DisasmStatus status;
    int halfwords;
  };
  const Case cases[] = {
      {"an instruction", 0x300, "ADD\tr1,r2", DisasmStatus::kDecoded, 1},
      {"two halfwords", 0x330, "MOVEA\t-10,r3,r3", DisasmStatus::kDecoded, 2},
      {"no row matches", 0x310, "????", DisasmStatus::kNoRow, 1},
      {"a CALLT whose table cannot be read", 0x320, "CALLT\t3", DisasmStatus::kDecoded, 1},
      {"outside the map", 0x5000, "???", DisasmStatus::kUnreadable, 1},
      {"a halfword beyond the map", 0x340, "???", DisasmStatus::kUnreadable, 1},
      {"the driver cannot read it", 0x8000, "???", DisasmStatus::kUnreadable, 1},
  };
  struct Words {
    int16_t command_error;
    uint16_t access_error;
  };
  const Words before[] = {{0, 0}, {1, 3}, {-2, 5}};
  for (const Case& c : cases) {
    for (const Words& w : before) {
      target.read_failed = 0;
      CommandError = w.command_error;
      TargetAccessError = w.access_error;
      char text[kDisassemblyTextSize];
      const DisasmResult result = DisassembleAt(c.address, text, sizeof text);
      const std::string where = std::string(c.what) + " after " + std::to_string(w.command_error) +
                                "/" + std::to_string(w.access_error);
      EXPECT_STREQ(text, c.text) << where;
      EXPECT_EQ(result.status, c.status) << where;
      EXPECT_EQ(result.halfwords, c.halfwords) << where;
      EXPECT_EQ(result.text_length, std::strlen(text)) << where;
      EXPECT_EQ(CommandError, w.command_error) << where;
      EXPECT_EQ(TargetAccessError, w.access_error) << where;
    }
  }
  // While a failed driver read stands nothing is read at all.
  target.read_failed = 1;
  const int reads = target.reads;
  char text[kDisassemblyTextSize];
  EXPECT_EQ(DisassembleAt(0x300, text, sizeof text).status, DisasmStatus::kUnreadable);
  EXPECT_EQ(target.reads, reads);
  CommandError = 0;
  TargetAccessError = 0;
}

// The listing line is what the commands and the code pane show: it leaves the engine's error
// word as the listing always has, 0 after an instruction, 1 after "????", untouched after "???".
TEST_F(DisasmListingTest, TheListingLineLeavesTheErrorWordByWhatItShows) {
  target.Store(0x300, {0x11C1, 0x0000, 0x0000, 0x0000});
  target.Store(0x310, {0x07E0, 0x0400, 0x0000, 0x0000});
  struct Case {
    const char* what;
    uint32_t address;
    int16_t before;
    int16_t after;
  };
  const Case cases[] = {
      {"an instruction", 0x300, 7, 0},
      {"no row matches", 0x310, 0, 1},
      {"no row matches after an error", 0x310, 7, 1},
      {"unreadable memory", 0x5000, 7, 7},
      {"unreadable memory without an error", 0x5000, 0, 0},
  };
  for (const Case& c : cases) {
    CodeViewAddress = c.address;
    CommandError = c.before;
    Line();
    EXPECT_EQ(CommandError, c.after) << c.what;
    EXPECT_EQ(TargetAccessError, 0) << c.what;
  }
  CommandError = 0;
}

TEST_F(DisasmListingTest, GpRelativeOperandsAndRegisterVariablesAreNamed) {
  target.registers[kRegisterSlotGp] = 0x8000;
  target.globals = {{"_buffer", 0x7F00}, {"_count", 0x8014}};
  target.register_variables = {{"i", 10}};
  target.Store(0x500, {0x5724, 0x0015,     // LD.W 0x14[gp],r10
                       0x5724, 0xFFF1,     // LD.W -0x10[gp],r10
                       0x0F23, 0x0010,     // LD.H 0x10[r3],r1: not gp-relative
                       0x0064, 0, 0, 0});  // JMP [gp]: no displacement to annotate
  EXPECT_EQ(Text(0x500), "LD.W\t14[r4] _count ,r10 i ");
  EXPECT_EQ(Text(0x504), "LD.W\t-10[r4] _buffer+F0 ,r10 i ");
  EXPECT_EQ(Text(0x508), "LD.H\t10[r3],r1");
  EXPECT_EQ(Text(0x50C), "JMP\t[r4]");
}

TEST_F(DisasmListingTest, AddressLabelLine) {
  EngineActive = 1;
  target.globals = {{"_main", 0x1200}};
  EXPECT_EQ(PrintAddressLabelLine(0x1200, false), 1);
  EXPECT_EQ(TakeConsoleStream(), "\n_main:");
  EXPECT_EQ(PrintAddressLabelLine(0x1204, false), 0);
  EXPECT_EQ(TakeConsoleStream(), "");
  EXPECT_EQ(PrintAddressLabelLine(0x1204, true), 1);
  EXPECT_EQ(TakeConsoleStream(), "\n_main:");
}

}  // namespace
