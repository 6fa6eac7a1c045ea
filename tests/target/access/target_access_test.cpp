// The target access layer on the built-in board: memory map checks, the running read cache,
// pauses around writes, fills, verified writes, refused reads and driver results.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/subsystem_hooks.h"
#include "target/access/target_access.h"
#include "target/disasm/disasm_services.h"
#include "target/link/driver_api.h"
#include "tests/support/target_test_support.h"

namespace {

using targettest::CommandsOf;

constexpr uint32_t kRam = 0x00100000;

// These count real stops and restarts, not calls: the hooks below return early when the run state
// does not call for a change.
int g_pauses = 0;
int g_resumes = 0;

// Run control's contract: a pause stops the background run (state 4), a resume restarts it.
void CountingPause() {
  if (TargetRunState != 1) return;
  ++g_pauses;
  TargetRunState = 4;
}
void CountingResume() {
  // Only a run that was paused is restarted; a target that was stopped from the beginning stays
  // stopped.
  if (TargetRunState != 4) return;
  ++g_resumes;
  TargetRunState = 1;
}

// Engine code runs with EngineActive set; these tests call it directly.
struct EngineSide {
  // Reads act differently on the engine side and the window side. The flag follows the object's
  // scope, so a test can begin as a window and declare this later to change sides.
  EngineSide() { EngineActive = 1; }
  ~EngineSide() { EngineActive = 0; }
};

class TargetAccessTest : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp runs, so the counting hooks replace any that the
  // connection put in.
  void SetUp() override {
    g_pauses = g_resumes = 0;
    Hooks.PauseBackgroundRun = CountingPause;
    Hooks.ResumeBackgroundRun = CountingResume;
  }
  // Both bounds belong to the range. The count is 2 because it counts table words.
  void SingleRange(uint32_t start, uint32_t end) {
    ResetMemoryMap();
    MemoryMapTable[0] = start;
    MemoryMapTable[1] = end;
    MemoryMapCount = 2;
  }
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kEnter};
  targettest::BoardConnection link_;
};

TEST_F(TargetAccessTest, EmptyMapMakesEveryAddressValid) {
  for (uint32_t address : {0u, 0x200000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(IsValidTargetAddress(address), 1u) << std::hex << address;
    EXPECT_TRUE(IsValidTargetRange(address, 1));
  }
  EXPECT_EQ(TargetAccessError, 0);
}

TEST_F(TargetAccessTest, RangeTokensAndTheFullTable) {
  ResetMemoryMap();
  for (int i = 0; i < 20; ++i) {
    // Ranges of 4K alternate with gaps of 4K: i = 1 covers 2000 to 2FFF, and i = 19 covers 26000
    // to 26FFF.
    MemoryMapTable[2 * i] = 0x1000u * static_cast<uint32_t>(2 * i);
    MemoryMapTable[2 * i + 1] = 0x1000u * static_cast<uint32_t>(2 * i) + 0xFFF;
  }
  MemoryMapCount = 40;
  EXPECT_EQ(IsValidTargetAddress(0x0000), 1u);
  // The token is the index of the range's start word plus 1, so the first range still gives a
  // nonzero answer: range 1 starts at word 2 and gives 3, range 19 starts at word 38 and gives 39.
  EXPECT_EQ(IsValidTargetAddress(0x2000), 3u);
  EXPECT_EQ(IsValidTargetAddress(0x26FFF), 39u);
  EXPECT_EQ(TargetAccessError, 0);
  // All 40 words examined without a 0/0 end, and the address in none of the ranges.
  EXPECT_EQ(IsValidTargetAddress(0x1000), 0u);
  EXPECT_EQ(TargetAccessError, 3);
}

TEST_F(TargetAccessTest, ReadsOutsideTheMapGiveAllOnesAndSendNothing) {
  struct Case {
    int size;
    uint32_t address;
    uint32_t expected;
  };
  const Case cases[] = {
      {4, 0x00200000, 0xFFFFFFFF}, {2, 0x00200000, 0xFFFF},
      {1, 0x000FFFFF, 0xFF},       {4, 0x001FFFFE, 0xFFFFFFFF},  // the unit leaves the range
      {2, 0x001FFFFF, 0xFFFF},
  };
  SingleRange(0x00100000, 0x001FFFFF);
  for (const Case& c : cases) {
    // Cleared for each case, or the 3 left by the case before would satisfy the check below.
    TargetAccessError = 0;
    link_.ClearTranscript();
    uint32_t value = c.size == 4   ? ReadTargetWord(c.address)
                     : c.size == 2 ? ReadTargetHalf(c.address)
                                   : ReadTargetByte(c.address);
    EXPECT_EQ(value, c.expected) << c.size << " at " << std::hex << c.address;
    EXPECT_EQ(TargetAccessError, 3);
    EXPECT_TRUE(link_.HostBytes().empty());
  }
  TargetAccessError = 0;
  // The word would cover 1FFFFE to 200001. Nothing at all may be sent, not even the two bytes that
  // lie inside the range.
  WriteTargetWord(0x001FFFFE, 0x12345678);
  WriteTargetByte(0x00200000, 0x12);
  EXPECT_TRUE(link_.HostBytes().empty());
  EXPECT_EQ(TargetAccessError, 3);
  // Inside the range the word is read.
  TargetAccessError = 0;
  // This is the last whole word of the range, ending exactly at 1FFFFF.
  link_.board().memory().Write32(0x001FFFFC, 0xCAFEF00D);
  EXPECT_EQ(ReadTargetWord(0x001FFFFC), 0xCAFEF00Du);
  EXPECT_EQ(TargetAccessError, 0);
}

TEST_F(TargetAccessTest, WhileRunningByteReadsComeFromOneLineRead) {
  EngineSide engine;
  TargetRunState = 1;
  // Taken straight from the board's memory, so these reads do not appear among the commands
  // counted below.
  uint8_t expected[3] = {link_.board().memory().Read8(0x2000), link_.board().memory().Read8(0x2005),
                         link_.board().memory().Read8(0x200F)};
  // The first read fetches the 16 bytes from 2000 up to, not including, 2010. The next two are
  // answered from that line, which is why one pause and one resume serve all three.
  EXPECT_EQ(ReadTargetByte(0x2000), expected[0]);
  EXPECT_EQ(ReadTargetByte(0x2005), expected[1]);
  EXPECT_EQ(ReadTargetByte(0x200F), expected[2]);
  auto reads = CommandsOf(link_.HostBytes(), 'D');
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].first, 0x2000u);
  EXPECT_EQ(reads[0].second, 0x2010u);
  EXPECT_EQ(g_pauses, 1);
  EXPECT_EQ(g_resumes, 1);
  EXPECT_EQ(TargetRunState, 1);

  // The first byte behind the line forces a second fetch.
  ReadTargetByte(0x2010);
  reads = CommandsOf(link_.HostBytes(), 'D');
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1].first, 0x2010u);

  // A write empties the line: the next read fetches it again.
  WriteTargetByte(0x00100000, 1);
  // 2011 lies in the line just fetched for 2010, so a third read command proves the line was
  // dropped, even though the write went to a distant address.
  ReadTargetByte(0x2011);
  EXPECT_EQ(CommandsOf(link_.HostBytes(), 'D').size(), 3u);
}

TEST_F(TargetAccessTest, WindowSideReadsWhileRunningGiveAllOnesWithoutStoppingTheTarget) {
  TargetRunState = 1;
  link_.board().memory().Write8(0x00100003, 0x5A);
  EXPECT_EQ(ReadTargetByte(0x00100003), 0xFF);
  EXPECT_EQ(ReadTargetWord(0x00100000), 0xFFFFFFFFu);
  EXPECT_EQ(g_pauses, 0);
  EXPECT_TRUE(link_.HostBytes().empty());
  // Those bytes were not target data: the engine side still reads the real line.
  EngineSide engine;
  EXPECT_EQ(ReadTargetByte(0x00100003), 0x5A);
}

TEST_F(TargetAccessTest, WordWriteWhileRunningPausesAndResumesForEachByte) {
  EngineSide engine;
  TargetRunState = 1;
  // While the target runs, the word goes out as four byte writes, each with its own pause and
  // resume; 44 goes to offset 40 and 11 to offset 43.
  WriteTargetWord(kRam + 0x40, 0x11223344);
  EXPECT_EQ(g_pauses, 4);
  EXPECT_EQ(g_resumes, 4);
  EXPECT_EQ(TargetRunState, 1);
  auto writes = CommandsOf(link_.HostBytes(), 'A');
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].first, kRam + 0x40);  // low byte at the lowest address first
  EXPECT_EQ(writes[3].first, kRam + 0x43);
  EXPECT_EQ(link_.board().memory().Read32(kRam + 0x40), 0x11223344u);
}

TEST_F(TargetAccessTest, AOneUnitFillGoesInPiecesOf64K) {
  uint32_t pattern = 0xA5;
  // The length is in bytes, and the last argument selects the unit: 0 fills bytes here, 1 fills
  // halfwords in the next test. 18000 bytes split into a piece of 10000 and a rest of 8000, both
  // hexadecimal.
  EXPECT_EQ(TargetFillPattern(kRam, 0x18000, 1, &pattern, 0), 0);
  auto fills = CommandsOf(link_.HostBytes(), 'F');
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].second - fills[0].first, 0x10000u);
  EXPECT_EQ(fills[1].first, kRam + 0x10000);
  EXPECT_EQ(fills[1].second - fills[1].first, 0x8000u);
  EXPECT_EQ(link_.board().memory().Read8(kRam), 0xA5);
  EXPECT_EQ(link_.board().memory().Read8(kRam + 0x17FFF), 0xA5);
  EXPECT_NE(link_.board().memory().Read8(kRam + 0x18000), 0xA5);
}

TEST_F(TargetAccessTest, APatternFillRepeatsThePatternAndCutsTheLastCopy) {
  const uint32_t pattern[3] = {0x1111, 0x2222, 0x3333};
  // Ten bytes hold five halfwords: one full copy of the pattern, then 1111 and 2222. The second
  // 3333 no longer fits.
  EXPECT_EQ(TargetFillPattern(kRam, 10, 3, pattern, 1), 0);
  const uint16_t expected[6] = {0x1111, 0x2222, 0x3333, 0x1111, 0x2222, 0};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(link_.board().memory().Read16(kRam + 2 * i), expected[i]) << i;
  // The first halfword behind the fill must be untouched.
  EXPECT_EQ(link_.board().memory().Read16(kRam + 10), 0);
}

// The disassembler reads through its service table: a read tells in its result whether the
// halfword could be read, with the value ReadTargetHalf gives, and the access error word stays as
// the command had it (the disassembler must neither leave an error behind nor clear one).
TEST_F(TargetAccessTest, TheDisassemblersReadsReportInTheirResultAndKeepTheErrorWord) {
  // The range ends at offset FFFF inclusive. A halfword at that offset has its second byte
  // outside, so it counts as unreadable although its address is valid.
  SingleRange(kRam, kRam + 0xFFFF);
  link_.board().memory().Write16(kRam + 0x10, 0x11C1);
  struct Case {
    const char* what;
    uint32_t address;
    bool read;
    uint16_t value;
  };
  const Case cases[] = {
      {"inside the map", kRam + 0x10, true, 0x11C1},
      {"outside the map", kRam + 0x10000, false, 0xFFFF},
      {"the halfword leaves the map", kRam + 0xFFFF, false, 0xFFFF},
  };
  for (const Case& c : cases) {
    // ReadTargetHalf itself reports the address through the error word.
    TargetAccessError = 0;
    ReadTargetHalf(c.address);
    EXPECT_EQ(TargetAccessError != 0, !c.read) << c.what;
    // Starting from 0 shows that a failed read leaves no error behind, and starting from 5 shows
    // that no read clears or replaces one; a refused address would otherwise store 3.
    for (uint16_t before : {uint16_t{0}, uint16_t{5}}) {
      TargetAccessError = before;
      // A value that no case expects, so the read has to store a result even when it reports
      // failure.
      uint16_t value = 0x5A5A;
      EXPECT_EQ(kTargetDisasmServices.read_target_half(c.address, &value), c.read) << c.what;
      EXPECT_EQ(value, c.value) << c.what;
      EXPECT_EQ(TargetAccessError, before) << c.what;
    }
  }
  TargetAccessError = 0;
  // The disassembler does not read the CALLT table while the target runs; a paused background
  // run (state 4) does not count as running.
  for (uint16_t state : {uint16_t{0}, uint16_t{1}, uint16_t{4}}) {
    TargetRunState = state;
    EXPECT_EQ(kTargetDisasmServices.target_runs(), state == 1) << state;
  }
  TargetRunState = 0;
}

TEST_F(TargetAccessTest, VerifiedWritesFailOnTheRomAndSucceedInRam) {
  WriteTargetWordVerified(kRam + 8, 0xDEADBEEF);
  WriteTargetHalfVerified(kRam + 12, 0xBEEF);
  WriteTargetByteVerified(kRam + 14, 0x42);
  EXPECT_EQ(CommandError, 0);
  EXPECT_EQ(link_.board().memory().Read32(kRam + 8), 0xDEADBEEFu);
  uint32_t rom = link_.board().memory().Read32(0x1000);
  // The complement differs from the ROM word in every bit, so a write that does not take cannot
  // pass the comparison by chance.
  WriteTargetWordVerified(0x1000, ~rom);
  EXPECT_EQ(CommandError, 1);
  EXPECT_EQ(link_.board().memory().Read32(0x1000), rom);
}

TEST_F(TargetAccessTest, ReadsTheDriverRefusesWhileTheTargetRunsReadAsAllOnes) {
  link_.board().memory().Write16(kRam, 0x0585);  // br . : runs until stopped
  link_.board().memory().Write32(kRam + 0x100, 0x12345678);
  // The run is started at the driver and TargetRunState is not set here, so the refusal under test
  // is the driver's own and not the access layer's check for a running target.
  ASSERT_EQ(TvxSetReg(TvxHandle, kTvxRegNumberPc, kRam), 0);
  ASSERT_EQ(TvxRun(TvxHandle), 0);
  uint8_t buffer[16];
  // The filler differs from FF, so the all-ones bytes must have been written by the read.
  std::memset(buffer, 0xAA, sizeof buffer);
  // The refused read still returns 0; the caller can tell only from the bytes.
  EXPECT_EQ(TargetReadRaw(buffer, kRam + 0x100, sizeof buffer), 0);
  for (uint8_t b : buffer) EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(TargetReadUnit(kRam + 0x100, 4), 0xFFFFFFFFu);
  uint8_t io[8];
  std::memset(io, 0xAA, sizeof io);
  ReadIoDouble(0xFFFFF000, io);
  for (uint8_t b : io) EXPECT_EQ(b, 0xFF);
  // The branch to itself never ends, so the target is stopped before the fixture is taken down.
  TvxBreak(TvxHandle);
}

TEST_F(TargetAccessTest, DriverResultsBecomeTheMessageAndTheErrorWord) {
  char text[kTargetMessageSize];
  // The expected text is asked of the driver, so the test does not depend on its wording.
  TvxGetErrorString(TvxHandle, 2, text, sizeof text);
  StatusMessageCode = 0;
  EXPECT_EQ(CheckTvxResult(2), 2);
  EXPECT_STREQ(TargetMessage, text);
  EXPECT_EQ(CommandError, 2);
  EXPECT_EQ(StatusMessageCode, 0x1000);

  CommandError = 0;
  // Not every nonzero result is a command error: 116 leaves CommandError at 0. 101 raises
  // TargetReadFailed, which the next result of 0 clears again.
  CheckTvxResult(116);
  EXPECT_EQ(CommandError, 0);
  CheckTvxResult(101);
  EXPECT_EQ(TargetReadFailed, 1);
  EXPECT_EQ(CheckTvxResult(0), 0);
  EXPECT_EQ(TargetReadFailed, 0);

  CommandError = 0;
  // Unlike CheckTvxResult(2) above, this stores the message and leaves CommandError alone.
  ReportTvxError(14);
  EXPECT_EQ(CommandError, 0);
  TvxGetErrorString(TvxHandle, 14, text, sizeof text);
  EXPECT_STREQ(TargetMessage, text);
}

TEST_F(TargetAccessTest, IoRegistersInEverySize) {
  // The word, halfword and byte go to addresses that do not overlap, so no later write can disturb
  // an earlier value.
  WriteIoWord(0xFFFFF010, 0xA1B2C3D4);
  EXPECT_EQ(ReadIoWord(0xFFFFF010), 0xA1B2C3D4u);
  WriteIoHalf(0xFFFFF014, 0x1234);
  EXPECT_EQ(ReadIoHalf(0xFFFFF014), 0x1234);
  WriteIoByte(0xFFFFF016, 0x56);
  EXPECT_EQ(ReadIoByte(0xFFFFF016), 0x56);
  EXPECT_EQ(LastIoResult, 0);
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  WriteIoDouble(0xFFFFF020, eight);
  uint8_t back[8] = {};
  ReadIoDouble(0xFFFFF020, back);
  EXPECT_EQ(std::memcmp(back, eight, 8), 0);
}

TEST_F(TargetAccessTest, BlocksAreReadAndWrittenWhole) {
  uint8_t data[300];
  // Because 7 is odd, the pattern repeats only after 256 bytes, so a block that is shifted or put
  // together from wrong pieces does not compare equal.
  for (int i = 0; i < 300; ++i) data[i] = static_cast<uint8_t>(i * 7);
  WriteTargetBlock(data, kRam + 0x200, sizeof data);
  uint8_t back[300] = {};
  ReadTargetBlock(back, kRam + 0x200, sizeof back);
  EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
  // With the target stopped, all 300 bytes come in a single read command and not line by line.
  EXPECT_EQ(CommandsOf(link_.HostBytes(), 'D').size(), 1u);
}

}  // namespace
