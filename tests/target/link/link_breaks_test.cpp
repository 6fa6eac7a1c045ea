// Break instructions around go and step: what is planted where, that exactly the planted
// originals come back (also after a hung step or a failed link), stop detection and the break
// signal, and the break tables' limits.
#include <set>

#include "tests/target/link/link_fixture.h"

namespace link_test {
namespace {

constexpr uint32_t kCode = 0x00400000;
constexpr uint16_t kNop = 0x0000;
constexpr uint32_t kHalt = 0x012007E0;
// "br ." (BR with displacement 0): runs until stopped.
constexpr uint16_t kBrSelf = 0x0585;

uint16_t Bcond(uint32_t cond, int32_t disp) {
  const uint32_t d = static_cast<uint32_t>(disp) & 0x1FF;
  return static_cast<uint16_t>(((d >> 4) & 0x1F) << 11 | 0x580 | ((d >> 1) & 7) << 4 | cond);
}

class BreaksTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    Connect();
    ASSERT_EQ(TvxInit(1), 0);  // the first call of the run, as at start-up
    // Sixteen NOPs, then "br ." at kCode + 0x20.
    for (uint32_t i = 0; i < 0x20; i += 2) Poke16(kCode + i, kNop);
    Poke16(kCode + 0x20, kBrSelf);
    original_ = Snapshot();
    StartTranscript();
  }

  Bytes Snapshot() {
    Bytes out;
    for (uint32_t i = 0; i < 0x40; ++i) out.push_back(board().memory().Read8(kCode + i));
    return out;
  }

  void SetUserBreak(uint32_t address, uint16_t kind = 0) {
    TvxAccessRecord record{kind, 0, address};
    ASSERT_EQ(TvxSetBreakpoint(1, &record), 0);
  }

  // Polls like the run control until the target stops; returns the status word.
  uint32_t WaitForStop() {
    for (int i = 0; i < 20000; ++i) {
      uint16_t state = 0;
      EXPECT_EQ(TvxInfo(1, &state), 0);
      if (state == 0) break;
    }
    uint32_t status = 0;
    EXPECT_EQ(TvxGetBreakStatus(1, &status), 0);
    return status;
  }

  uint32_t Pc() { return LinkRegisterCache[kLinkPcSlot].value; }

  Bytes original_;
};

TEST_F(BreaksTest, GoStopsAtAUserBreakpointWithMemoryUnchanged) {
  SetUserBreak(kCode + 0x10);
  ASSERT_EQ(TvxRun(1), 0);
  EXPECT_EQ(LinkStatus, kLinkStatusRunning);
  EXPECT_EQ(board().memory().Read16(kCode + 0x10), kUserBreakHalf);  // planted while running
  EXPECT_EQ(WaitForStop(), kStopSoftwareBreak);
  EXPECT_EQ(Pc(), kCode + 0x10);
  EXPECT_EQ(Snapshot(), original_);
  const auto exchanges = CommandsOf(HostBytes(), 'R');
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(exchanges[0].Address(), kCode + 0x10);
  EXPECT_EQ(exchanges[0].Half(), kUserBreakHalf);
  const auto restores = CommandsOf(HostBytes(), 'S');
  ASSERT_EQ(restores.size(), 1u);
  EXPECT_EQ(restores[0].Half(), kNop);
}

TEST_F(BreaksTest, GoAtTheSystemCallPointPlantsE840AndMovesThePcOn) {
  SetUserBreak(kCode + 0x08);
  SetUserBreak(kCode, kTvxSyscallBreakKind);
  ASSERT_EQ(Pc(), kCode);
  ASSERT_EQ(TvxRun(1), 0);
  const Bytes sent = HostBytes();
  const auto exchanges = CommandsOf(sent, 'R');
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_EQ(exchanges[1].Address(), kCode);  // after the user entries
  EXPECT_EQ(exchanges[1].Half(), kSyscallBreakHalf);
  const auto sets = CommandsOf(sent, 'Q');
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].params, B({32}) + Word(kCode + 2));
  EXPECT_EQ(WaitForStop(), kStopSoftwareBreak);
  EXPECT_EQ(Pc(), kCode + 0x08);
  EXPECT_EQ(Snapshot(), original_);
}

TEST_F(BreaksTest, AUserAndAStaleStepEntryAtOneAddressPlantOnlyC840) {
  ASSERT_TRUE(AddLinkBreak(kCode + 0x10, kBreakStepKind));  // left from an earlier step
  SetUserBreak(kCode + 0x10);
  ASSERT_EQ(TvxRun(1), 0);
  const auto exchanges = CommandsOf(HostBytes(), 'R');
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(exchanges[0].Half(), kUserBreakHalf);
  EXPECT_EQ(FindLinkBreakByKind(kBreakStepKind), -1);  // the step entry was freed
  EXPECT_EQ(WaitForStop(), kStopSoftwareBreak);
  EXPECT_EQ(Snapshot(), original_);
}

TEST_F(BreaksTest, RunFromABreakpointStepsOffItThenGoes) {
  SetUserBreak(kCode);
  SetUserBreak(kCode + 0x0C);
  ASSERT_EQ(TvxRun(1), 0);
  const auto commands = ParseHostCommands(HostBytes());
  // First the step: only the step break at the next instruction, the user break lifted.
  std::vector<std::pair<uint32_t, uint32_t>> plants;
  std::vector<size_t> go_at;
  for (size_t i = 0; i < commands.size(); ++i) {
    if (commands[i].command == 'R') plants.push_back({commands[i].Address(), commands[i].Half()});
    if (commands[i].command == 'g') go_at.push_back(i);
  }
  ASSERT_EQ(go_at.size(), 2u);
  ASSERT_EQ(plants.size(), 3u);
  EXPECT_EQ(plants[0], std::make_pair(kCode + 2, uint32_t{kStepBreakHalf}));
  // Then the go with both user breaks back in place.
  const std::set<std::pair<uint32_t, uint32_t>> go_plants(plants.begin() + 1, plants.end());
  EXPECT_EQ(go_plants, (std::set<std::pair<uint32_t, uint32_t>>{{kCode, kUserBreakHalf},
                                                                {kCode + 0x0C, kUserBreakHalf}}));
  EXPECT_GE(FindLinkBreak(kBreakUserKind, kCode), 0);
  EXPECT_EQ(FindLinkBreakByKind(kBreakStepKind), -1);
  EXPECT_EQ(WaitForStop(), kStopSoftwareBreak);
  EXPECT_EQ(Pc(), kCode + 0x0C);
  EXPECT_EQ(Snapshot(), original_);
}

TEST_F(BreaksTest, StepAtCtretAndRetiLandsWhereTheSystemRegistersSay) {
  struct Case {
    const char* name;
    uint32_t psw;
    uint32_t instruction;
    uint32_t target;
  } cases[] = {
      {"CTRET", 0x20, 0x014407E0, kCode + 0x14},
      {"RETI with NP", 0xA0, 0x014007E0, kCode + 0x18},
      {"RETI", 0x20, 0x014007E0, kCode + 0x1C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poke32(kCode, c.instruction);
    LinkRegisterCache[kLinkPcSlot].value = kCode;
    LinkRegisterCache[kLinkSystemSlotBase + kSysCtpc].value = kCode + 0x14;
    LinkRegisterCache[kLinkSystemSlotBase + kSysFepc].value = kCode + 0x18;
    LinkRegisterCache[kLinkSystemSlotBase + kSysEipc].value = kCode + 0x1C;
    LinkRegisterCache[kLinkSystemSlotBase + kSysPsw].value = c.psw;
    StartTranscript();
    ASSERT_EQ(TvxStep(1), 0);
    const auto exchanges = CommandsOf(HostBytes(), 'R');
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].Address(), c.target);
    EXPECT_EQ(LinkStatus, kStopStepDone);
    EXPECT_EQ(Pc(), c.target);
    EXPECT_EQ(board().memory().Read16(c.target), kNop);
  }
}

TEST_F(BreaksTest, StepAtAConditionalBranchPlantsBothSuccessors) {
  Poke16(kCode, Bcond(2, 0x10));  // BZ +0x10
  ASSERT_EQ(TvxStep(1), 0);
  const auto exchanges = CommandsOf(HostBytes(), 'R');
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_EQ(FindLinkBreakByKind(kBreakStepKind), -1);
  EXPECT_EQ(Snapshot()[0x10], 0);  // both originals back
  EXPECT_EQ(board().memory().Read16(kCode + 2), kNop);
}

TEST_F(BreaksTest, AHungStepKeepsItsOriginalUntilTheReconnectWritesItBack) {
  Poke32(kCode, kHalt);
  original_ = Snapshot();
  EXPECT_EQ(TvxStep(1), kTvxErrCpuHung);
  EXPECT_EQ(board().memory().Read16(kCode + 4), kStepBreakHalf);  // still in target memory
  EXPECT_TRUE(LinkBreaksPlanted());
  // The engine recovers with INIT: a full reconnect clears the tables, but not the original.
  EXPECT_EQ(TvxInit(1), 0);
  EXPECT_FALSE(LinkBreaksPlanted());
  EXPECT_EQ(Snapshot(), original_);
}

TEST_F(BreaksTest, ABreakpointPlantedBeforeTheLinkFailedComesBackAfterReset) {
  SetUserBreak(kCode + 0x10);
  ASSERT_EQ(TvxRun(1), 0);
  BreakLine();  // the line is lost while the target runs with the break planted
  EXPECT_EQ(TvxBreak(1), kDriverNotStarted);
  EXPECT_EQ(board().memory().Read16(kCode + 0x10), kUserBreakHalf);
  EXPECT_EQ(TvxReset(1), 0);
  EXPECT_EQ(Snapshot(), original_);
  EXPECT_GE(FindLinkBreak(kBreakUserKind, kCode + 0x10), 0);  // the breakpoint itself stays
}

TEST_F(BreaksTest, AFullTableIsReportedForBreakpointsAndSteps) {
  for (int i = 0; i < kLinkBreakEntries; ++i) SetUserBreak(kCode + 0x100 + 2 * i);
  TvxAccessRecord one_more{0, 0, kCode + 0x200};
  EXPECT_EQ(TvxSetBreakpoint(1, &one_more), kTvxErrBreakpoint);
  TvxAccessRecord syscall{kTvxSyscallBreakKind, 0, kCode + 0x200};
  EXPECT_EQ(TvxSetBreakpoint(1, &syscall), kTvxErrBreakpoint);
  // A step needs an entry for its target: refused, nothing runs, the link stays usable.
  EXPECT_EQ(TvxStep(1), kTvxErrBreakpoint);
  EXPECT_EQ(LinkError, 0);
  EXPECT_TRUE(CommandsOf(HostBytes(), 'g').empty());
  // From a breakpoint the lifted entry gives the step its room, and comes back after it.
  TvxAccessRecord at_pc{0, 0, kCode + 0x100};
  LinkRegisterCache[kLinkPcSlot].value = kCode + 0x100;
  EXPECT_EQ(TvxStep(1), 0);
  EXPECT_GE(FindLinkBreak(kBreakUserKind, at_pc.address), 0);
}

TEST_F(BreaksTest, ADuplicateUserBreakpointGives17ASecondSystemCallPointIsAccepted) {
  SetUserBreak(kCode + 4);
  TvxAccessRecord again{5, 0, kCode + 4};
  EXPECT_EQ(TvxSetBreakpoint(1, &again), kTvxErrBreakpoint);
  SetUserBreak(kCode + 6, kTvxSyscallBreakKind);
  SetUserBreak(kCode + 6, kTvxSyscallBreakKind);
  int syscall_entries = 0;
  for (const auto& e : LinkBreakTable) syscall_entries += e.kind == kBreakSyscallKind;
  EXPECT_EQ(syscall_entries, 1);
  // The second table by slot; kinds past it are refused.
  SetUserBreak(kCode + 8, 129 + 31);
  EXPECT_EQ(LinkBreakTableB[31].used, 1u);
  EXPECT_EQ(LinkBreakTableB[31].address, kCode + 8);
  TvxAccessRecord past{161, 0, kCode + 8};
  EXPECT_EQ(TvxSetBreakpoint(1, &past), kTvxErrBreakpoint);
  TvxAccessRecord remove{129 + 31, 0, kCode + 8};
  EXPECT_EQ(TvxRemoveBreakPoint(1, &remove), 0);
  EXPECT_EQ(LinkBreakTableB[31].used, 0u);
}

TEST_F(BreaksTest, BreakSignalStopsARunningTargetAndReadsAsForceBreak) {
  LinkRegisterCache[kLinkPcSlot].value = kCode + 0x20;  // "br ."
  ASSERT_EQ(TvxRun(1), 0);
  uint16_t state = 0;
  ASSERT_EQ(TvxInfo(1, &state), 0);
  EXPECT_EQ(state, kTvxInfoRunning);
  ASSERT_EQ(TvxBreak(1), 0);
  EXPECT_EQ(LinkStatus, kLinkStatusBreakSent);
  EXPECT_EQ(board().transcript().entries().back().direction, vboard::WireDirection::kBreakSignal);
  // The break byte 254 reads 0x80000; TvxBreak called again reports it as a forced break.
  for (int i = 0; i < 1000 && (LinkStatus & 0xFF) != 0; ++i) TvxInfo(1, &state);
  EXPECT_EQ(LinkStatus, kStopBreakSignal);
  ASSERT_EQ(TvxBreak(1), 0);
  EXPECT_EQ(LinkStatus, kStopForcedBreak);
  EXPECT_EQ(Pc(), kCode + 0x20);
  size_t signals = 0;
  for (const auto& e : board().transcript().entries())
    signals += e.direction == vboard::WireDirection::kBreakSignal;
  EXPECT_EQ(signals, 1u);  // once per run
}

TEST_F(BreaksTest, ABreakByteAfterTheBreakSignalIsAForcedBreak) {
  // A countdown loop ending at a user breakpoint; the target ignores the signal and stops at
  // the breakpoint with 255 while the link waits for the signal's answer.
  board().faults().ignore_break = true;
  Poke16(kCode, 0x525F);              // add -1, r10
  Poke16(kCode + 2, Bcond(0xA, -2));  // bne back
  original_ = Snapshot();
  LinkRegisterCache[10].value = 200000;
  SetUserBreak(kCode + 4);
  ASSERT_EQ(TvxRun(1), 0);
  ASSERT_EQ(TvxBreak(1), 0);
  EXPECT_EQ(WaitForStop(), kStopForcedBreak);
  EXPECT_EQ(Pc(), kCode + 4);
  EXPECT_EQ(Snapshot(), original_);
}

TEST_F(BreaksTest, ExceptionsStopWithTheirOwnCauses) {
  struct Case {
    uint32_t instruction;
    uint32_t status;
  } cases[] = {
      {0x010007E0 | 5, kStopExceptionTrap},  // TRAP 5
      {0x00000840, kStopUnknownException},   // DIVH by r0: undefined
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Poke32(kCode + 0x30, c.instruction);
    LinkRegisterCache[kLinkPcSlot].value = kCode + 0x30;
    ASSERT_EQ(TvxRun(1), 0);
    EXPECT_EQ(WaitForStop(), c.status);
  }
}

// A stray byte before one of the replies around a stop shifts nothing after it: once the break
// byte is in, the link drains what it did not ask for before each command, so the registers read
// at the stop and the memory read after it are the target's.
TEST_F(BreaksTest, AStrayByteAroundAStopDoesNotShiftTheRepliesAfterIt) {
  for (const uint8_t command : {'b', 'U', 'w', 'S'}) {
    SCOPED_TRACE(static_cast<char>(command));
    SetUserBreak(kCode + 0x10);
    LinkRegisterCache[kLinkPcSlot].value = kCode;
    LinkRegisterCache[7].value = 0x13572468;
    board().faults().stray_command = command;
    board().faults().stray_value = 0x5A;
    board().faults().stray_count = 1;
    ASSERT_EQ(TvxRun(1), 0);
    EXPECT_EQ(WaitForStop(), kStopSoftwareBreak);
    EXPECT_EQ(board().faults().stray_count, 0);  // the stray byte was sent
    EXPECT_EQ(Pc(), kCode + 0x10);
    EXPECT_EQ(LinkRegisterCache[7].value, 0x13572468u);
    EXPECT_EQ(Snapshot(), original_);
    uint32_t word = 0;
    EXPECT_EQ(LinkReadUnitDirect(kCode + 0x20, 2, &word), 0);
    EXPECT_EQ(word, kBrSelf);
    TvxAccessRecord record{0, 0, kCode + 0x10};
    ASSERT_EQ(TvxRemoveBreakPoint(1, &record), 0);
  }
}

// The original of a breakpoint is known before its plant, so a plant whose reply is lost is
// undone by the reconnect; one the host has written over since is read again first.
TEST_F(BreaksTest, APlantWhoseReplyIsLostIsUndoneWithTheOriginalAsItIsNow) {
  SetUserBreak(kCode + 0x10);
  ASSERT_EQ(TvxRun(1), 0);
  ASSERT_EQ(WaitForStop(), kStopSoftwareBreak);
  // The host changes the instruction under the breakpoint ("add 1, r10").
  TvxAccessRecord record{2, 0, kCode + 0x10};
  uint32_t length = 2;
  const uint8_t add[2] = {0x41, 0x52};
  ASSERT_EQ(TvxWriteMemory(1, &record, &length, add), 0);
  ASSERT_EQ(Peek16(kCode + 0x10), 0x5241);
  // The next plant's reply never comes.
  board().faults().stall_command = 'R';
  board().faults().stall_count = 1;
  LinkRegisterCache[kLinkPcSlot].value = kCode;
  EXPECT_NE(TvxRun(1), 0);
  EXPECT_EQ(Peek16(kCode + 0x10), kUserBreakHalf);  // the board wrote it
  EXPECT_TRUE(LinkBreaksPlanted());
  ASSERT_EQ(TvxReset(1), 0);
  EXPECT_EQ(Peek16(kCode + 0x10), 0x5241);
  EXPECT_FALSE(LinkBreaksPlanted());
}

// Closing the link while the target runs takes the break instructions out first and lets the
// program go on from where it was; a program that stopped at an exception of its own stays
// stopped. A target that ignores the break signal is stopped by a sync instead.
TEST_F(BreaksTest, CloseWhileRunningLeavesTheProgramsOwnCodeBehind) {
  struct Case {
    const char* name;
    bool ignore_break;
    bool trap;  // the program reaches a TRAP before the close
    bool runs_after;
  } cases[] = {
      {"Running", false, false, true},
      {"BreakIgnored", true, false, true},
      {"StoppedAtATrap", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poke32(kCode + 0x20, c.trap ? 0x010007E5u : kBrSelf);  // "trap 5" or "br ."
    original_ = Snapshot();
    Connect();
    ClearLinkBreakTables();
    SetUserBreak(kCode + 0x10);
    SetUserBreak(kCode + 0x30);  // never reached
    LinkRegisterCache[kLinkPcSlot].value = kCode + 0x20;
    board().faults().ignore_break = c.ignore_break;
    StartTranscript();
    ASSERT_EQ(TvxRun(1), 0);
    for (int i = 0; i < 20; ++i) board().Poll();
    ASSERT_NE(Snapshot(), original_);  // the break instructions are in
    ASSERT_EQ(board().Running(), !c.trap);
    EXPECT_EQ(TvxClose(1), 0);
    EXPECT_EQ(Snapshot(), original_);
    EXPECT_EQ(board().Running(), c.runs_after);
    const Bytes sent = HostBytes();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), '{');
    board().faults() = vboard::BoardFaults{};
    board().PowerOn();
    for (uint32_t i = 0; i < 0x20; i += 2) Poke16(kCode + i, kNop);
  }
}

}  // namespace
}  // namespace link_test
