// Runs with breakpoints while the board misbehaves (each of its fault settings), driven through
// the console, then INIT or RESET: afterwards the program in target memory is the program that
// was loaded, byte for byte, and the next go stops at the breakpoint as it should. A break
// instruction whose plant or restore did not complete counts as planted until its original is
// back, so the recovery writes every original back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "board/faults.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/link_breaks.h"
#include "target/link/link_state.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"
#include "tests/support/run_test_support.h"

namespace runtest {
namespace {

constexpr uint8_t kEsc = 27;
constexpr uint32_t kImageBytes = 0x48;  // run_prog's code and data

struct FaultCase {
  const char* name;
  // The program's scenario: 1 stops at the breakpoint on _marker; 0 spins until ESC.
  uint32_t scenario;
  // The fault during the go (or its stop).
  void (*during_run)(vboard::BoardFaults&);
  // A fault of the connection during the first try of the recovery (null: none); after a
  // failed first try the second runs on a healthy board.
  void (*during_recovery)(vboard::BoardFaults&);
  // The recovery commands whose first try that fault makes fail (RESET has no identity and
  // checksum steps).
  const char* first_try_fails;
};

const FaultCase kFaultCases[] = {
    // The acknowledgement of the go's 'b' is lost after the break instructions went in.
    {"AckOfPrepareLost", 1,
     [](vboard::BoardFaults& f) {
       f.drop_ack_command = 'b';
       f.drop_ack_count = 1;
     },
     nullptr, ""},
    // The board wrote 0xC840 but the reply to the exchange never came.
    {"ReplyOfThePlantLost", 1,
     [](vboard::BoardFaults& f) {
       f.stall_command = 'R';
       f.stall_after_bytes = 0;
       f.stall_ms = 0;
       f.stall_count = 1;
     },
     nullptr, ""},
    // Half of the exchange's reply comes after the receive time-out.
    {"ReplyOfThePlantLate", 1,
     [](vboard::BoardFaults& f) {
       f.stall_command = 'R';
       f.stall_after_bytes = 1;
       f.stall_ms = 6000;
       f.stall_count = 1;
     },
     nullptr, ""},
    // A stray byte before the exchange's reply.
    {"StrayByteBeforeThePlantsReply", 1,
     [](vboard::BoardFaults& f) {
       f.stray_command = 'R';
       f.stray_value = 0x5A;
       f.stray_count = 1;
     },
     nullptr, ""},
    // At the stop: the acknowledgement after the break byte is lost, before any restore.
    {"AckAfterTheStopLost", 1,
     [](vboard::BoardFaults& f) {
       f.drop_ack_command = 'U';
       f.drop_ack_count = 1;
     },
     nullptr, ""},
    // At the stop: the reply of the restore never comes.
    {"ReplyOfTheRestoreLost", 1,
     [](vboard::BoardFaults& f) {
       f.stall_command = 'S';
       f.stall_after_bytes = 0;
       f.stall_ms = 0;
       f.stall_count = 1;
     },
     nullptr, ""},
    // ESC on a target that ignores the break signal: the link is reset.
    {"BreakIgnored", 0, [](vboard::BoardFaults& f) { f.ignore_break = true; }, nullptr, ""},
    // The connection of the recovery fails first: no sync echo, another byte instead, the
    // wrong board kind, a bad ROM checksum. A sync echo on the third try still connects.
    {"NoSyncEchoAtTheFirstRecovery", 1,
     [](vboard::BoardFaults& f) {
       f.drop_ack_command = 'b';
       f.drop_ack_count = 1;
     },
     [](vboard::BoardFaults& f) { f.sync_echo_try = -1; }, "INIT RESET"},
    {"OtherByteInsteadOfTheSyncEcho", 1,
     [](vboard::BoardFaults& f) {
       f.drop_ack_command = 'b';
       f.drop_ack_count = 1;
     },
     [](vboard::BoardFaults& f) {
       f.sync_echo_try = -1;
       f.sync_other_byte = 0x55;
     },
     "INIT RESET"},
    {"SyncEchoOnTheThirdTry", 1,
     [](vboard::BoardFaults& f) {
       f.stall_command = 'R';
       f.stall_after_bytes = 0;
       f.stall_ms = 0;
       f.stall_count = 1;
     },
     [](vboard::BoardFaults& f) { f.sync_echo_try = 3; }, ""},
    {"WrongBoardKindAtTheFirstRecovery", 1,
     [](vboard::BoardFaults& f) {
       f.stall_command = 'R';
       f.stall_after_bytes = 0;
       f.stall_ms = 0;
       f.stall_count = 1;
     },
     [](vboard::BoardFaults& f) { f.identity = 0x0850E201; }, "INIT"},
    {"WrongChecksumAtTheFirstRecovery", 1,
     [](vboard::BoardFaults& f) {
       f.drop_ack_command = 'b';
       f.drop_ack_count = 1;
     },
     [](vboard::BoardFaults& f) { f.wrong_checksum = true; }, "INIT"},
};

class FaultRecoveryTest : public EngineTest,
                          public ::testing::WithParamInterface<std::tuple<FaultCase, const char*>> {
 protected:
  std::vector<uint8_t> Image() {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < kImageBytes; ++i)
      bytes.push_back(board().memory().Read8(kRunProgStart + i));
    return bytes;
  }
};

TEST_P(FaultRecoveryTest, RecoveryLeavesTheProgramAsItWasLoaded) {
  const FaultCase& c = std::get<0>(GetParam());
  const std::string recovery = std::get<1>(GetParam());
  LoadImage("run_prog");
  Poke32(kRunProgScenario, c.scenario);
  const std::vector<uint8_t> loaded = Image();
  SetPc(kRunProgStart);
  Run("BP " + Hex(kRunProgMarker));
  Run("BP " + Hex(kRunProgDone));
  ASSERT_EQ(BreakpointCount, 2);

  c.during_run(board().faults());
  Run("G");
  if (c.scenario == 0) {
    Tick(20);
    ASSERT_EQ(TargetRunState, 1);
    host().Type(kEsc);
  }
  ASSERT_TRUE(TickUntilStopped(600));
  if (c.scenario == 1 && LinkError == 0) {
    ASSERT_EQ(Pc(), kRunProgMarker);
  }

  if (c.during_recovery) {
    c.during_recovery(board().faults());
    Run(recovery);
    board().faults() = vboard::BoardFaults{};
    if (std::string(c.first_try_fails).find(recovery) != std::string::npos) {
      ASSERT_NE(LinkError, 0) << "the first try of the recovery was to fail";
      EXPECT_TRUE(LinkBreaksPlanted());
      Run(recovery);
    }
  } else {
    board().faults() = vboard::BoardFaults{};
    Run(recovery);
  }
  ASSERT_EQ(LinkError, 0);
  EXPECT_FALSE(LinkBreaksPlanted());
  EXPECT_EQ(Image(), loaded);

  // The next go runs the program's own code and stops at the breakpoint.
  Poke32(kRunProgScenario, 1);
  SetPc(kRunProgStart);
  Run("BP " + Hex(kRunProgMarker));
  Run("G");
  ASSERT_TRUE(TickUntilStopped(600));
  EXPECT_EQ(Pc(), kRunProgMarker);
  EXPECT_EQ(Peek32(kRunProgMarkerCalls), 0u);
  Poke32(kRunProgScenario, c.scenario);
  EXPECT_EQ(Image(), loaded);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultRecoveryTest,
                         ::testing::Combine(::testing::ValuesIn(kFaultCases),
                                            ::testing::Values("INIT", "RESET")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "Then" +
                                  std::get<1>(info.param);
                         });

}  // namespace
}  // namespace runtest
