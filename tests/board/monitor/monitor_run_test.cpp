// Running and stopping the target through the monitor: the break bytes, the PC at a stop, the
// program's registers, and what the monitor hears while the target runs. The programs are a
// few hand-encoded V850E instructions in external RAM, run by the board's CPU.
#include <gtest/gtest.h>

#include "tests/board/monitor/monitor_wire.h"

namespace {

using vboard_test::B;
using vboard_test::operator+;
using vboard_test::BoardLine;
using vboard_test::Bytes;
using vboard_test::Half;
using vboard_test::Word;
using vboard_test::WordAt;

constexpr uint32_t kProgram = 0x00400000;
constexpr uint64_t kSlice = 10000;  // instructions per turn of the board

// Half-word encodings (checked with v850-elf-as -mv850e).
constexpr uint16_t kNop = 0x0000;
constexpr uint16_t kMov5R10 = 0x5205;     // mov 5, r10
constexpr uint16_t kAdd3R10 = 0x5243;     // add 3, r10
constexpr uint16_t kBranchSelf = 0x0585;  // br .
constexpr uint16_t kHalt[2] = {0x07E0, 0x0120};
constexpr uint16_t kTrap0[2] = {0x07E0, 0x0100};
constexpr uint16_t kDbtrap = 0xF840;
constexpr uint16_t kDivhByR0 = 0x0840;  // divh r0, r1: undefined

Bytes Code(std::initializer_list<uint16_t> halfwords) {
  Bytes out;
  for (uint16_t h : halfwords) out = out + Half(h);
  return out;
}

class MonitorRun : public ::testing::Test, public BoardLine {
 protected:
  // Loads the program at kProgram, points the PC at it and starts it.
  void Start(const Bytes& code) {
    Store(kProgram, code);
    ASSERT_EQ(Ask(B({0x60, 32}) + Word(kProgram) + B({0xFF})), B({0}));
    ASSERT_EQ(Ask(B({'b'})), B({0}));
    Send(B({'g'}));
  }
  uint32_t Register(int index) {
    Bytes q = Ask(B({'q'}));
    return WordAt(q, static_cast<size_t>(index) * 5 + 1);
  }
  uint32_t SystemRegister(int index) {
    Bytes r = Ask(B({'r'}));
    for (size_t at = 0; at + 5 <= r.size(); at += 5)
      if (r[at] == index) return WordAt(r, at + 1);
    ADD_FAILURE() << "no system register " << index;
    return 0;
  }
};

TEST_F(MonitorRun, StopsAtEachBreakHalfwordWithThePcOnIt) {
  for (uint16_t brk : {0xC840, 0xD840, 0xE840}) {
    SCOPED_TRACE(brk);
    board.PowerOn();
    Start(Code({kMov5R10, kAdd3R10, kNop, brk, kNop}));
    EXPECT_EQ(Receive(kSlice), B({255}));
    EXPECT_EQ(Ask(B({'U', 'w'})), B({0, 0}));
    EXPECT_EQ(Register(32), kProgram + 6);        // the break instruction itself
    EXPECT_EQ(Register(10), 8u);                  // the program's registers, not the monitor's
    EXPECT_EQ(Load(kProgram + 6, 2), Half(brk));  // memory is the host's to restore
  }
}

TEST_F(MonitorRun, TrapAndExceptionsStopWithTheirBreakBytes) {
  struct Case {
    Bytes code;
    uint8_t stop_byte;
  } cases[] = {
      {Code({kNop, kTrap0[0], kTrap0[1]}), 253},
      {Code({kNop, kDivhByR0}), 252},
      {Code({kNop, kDbtrap}), 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_byte);
    board.PowerOn();
    Start(c.code);
    EXPECT_EQ(Receive(kSlice), B({c.stop_byte}));
    EXPECT_EQ(Register(32), kProgram + 2);  // the instruction that stopped it
  }
  // TRAP sets ECR and EIPC as the architecture says.
  board.PowerOn();
  Start(Code({kNop, kTrap0[0], kTrap0[1]}));
  ASSERT_EQ(Receive(kSlice), B({253}));
  EXPECT_EQ(SystemRegister(4) & 0xFFFF, 0x40u);
  EXPECT_EQ(SystemRegister(0), kProgram + 6);
}

TEST_F(MonitorRun, RunningTargetSendsNothingUntilTheBreakSignal) {
  Start(Code({kNop, kBranchSelf}));
  for (int turn = 0; turn < 20; ++turn) EXPECT_EQ(Receive(kSlice), Bytes{});
  // Commands other than sync and attention go unheard while it runs.
  Send(B({'|', 'q', '{', 0x00}));
  EXPECT_EQ(Receive(kSlice), Bytes{});
  EXPECT_TRUE(board.Running());

  board.Break(now);
  EXPECT_EQ(Receive(kSlice), B({254}));
  EXPECT_FALSE(board.Running());
  EXPECT_EQ(Register(32), kProgram + 2);
  EXPECT_EQ(Ask(B({'|'})).size(), 8u);  // nothing of the ignored bytes was kept
}

TEST_F(MonitorRun, SyncWhileRunningStopsSilentlyAndIsAnswered) {
  Start(Code({kBranchSelf}));
  EXPECT_EQ(Receive(kSlice), Bytes{});
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
  EXPECT_FALSE(board.Running());
  board.Break(now);  // stopped now: ignored
  EXPECT_EQ(Receive(kSlice), Bytes{});

  Send(B({'g'}));
  EXPECT_EQ(Receive(kSlice), Bytes{});
  EXPECT_EQ(Ask(B({0xFE})), Bytes{});  // attention stops it as well, without an answer
  EXPECT_FALSE(board.Running());
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
}

TEST_F(MonitorRun, HaltWaitsForTheBreakSignalAndTheProgramGoesOnAfterIt) {
  Start(Code({kHalt[0], kHalt[1], kMov5R10, 0xC840}));
  for (int turn = 0; turn < 5; ++turn) EXPECT_EQ(Receive(kSlice), Bytes{});
  EXPECT_TRUE(board.Running());
  board.Break(now);
  EXPECT_EQ(Receive(kSlice), B({254}));
  EXPECT_EQ(Register(32), kProgram + 4);

  Send(B({'g'}));
  EXPECT_EQ(Receive(kSlice), B({255}));
  EXPECT_EQ(Register(32), kProgram + 6);
  EXPECT_EQ(Register(10), 5u);
}

TEST_F(MonitorRun, TargetIgnoringTheBreakKeepsRunningUntilASync) {
  board.faults().ignore_break = true;
  Start(Code({kBranchSelf}));
  board.Break(now);
  EXPECT_EQ(Receive(kSlice), Bytes{});
  EXPECT_TRUE(board.Running());
  EXPECT_EQ(Ask(B({0xFE, 0xAA})), B({0xAA}));
  EXPECT_FALSE(board.Running());
}

}  // namespace
