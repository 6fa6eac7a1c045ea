// Stop causes: the status word of every kind of stop becomes the right text (or none), also
// for a stop that the board really makes, and a link that fails during a run ends the wait.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"
#include "target/link/link_state.h"
#include "target/registers/register_table.h"
#include "platform/driver/common_driver.h"
#include "target/run/run_commands.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"
#include "tests/fixtures/run/run_fixtures.h"
#include "tests/support/run_test_support.h"

namespace runtest {
namespace {

using StopCauseTest = BoardTest;
using StopCauseEngineTest = EngineTest;

std::string MessageUtf8() { return vplatform::Cp932ToUtf8(TargetMessage); }

TEST(StopCauseCodeTest, LowestCauseBitGivesTheCode) {
  struct {
    uint32_t status;
    int code;
  } cases[] = {
      {0x1000, 172},  {0x2000, 173},  {0x4000, 174},   {0x8000, 175},     {0x10000, 176},
      {0x20000, 177}, {0x80000, 179}, {0x400, 170},    {0x24000, 174},    {0x3, 0},
      {0x0, 0},       {0x1000000, 0}, {0x800000, 183}, {0xFFFFFFFF, 170},
  };
  for (const auto& c : cases) EXPECT_EQ(StopCauseCode(c.status), c.code) << std::hex << c.status;
}

// Every stop status the link can report, read through the driver API as at a real stop.
TEST_F(StopCauseTest, EveryStatusGivesItsTextOrNone) {
  struct {
    uint32_t status;
    const char* text;  // nullptr: a silent stop
  } cases[] = {
      {0x20000, "エクセプション・トラップ発生 code=1234ABCD"},
      {0x10000, "未定義エクセプション発生 code=1234ABCD"},
      {0x2000, "強制ブレーク"},
      {0x80000, "強制ブレーク"},
      {0x1000, nullptr},
      {0x4000, nullptr},
      {0x8000, nullptr},
      {0x400, "通信異常が発生しました"},  // a bit without a cause of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.status);
    LinkRegisterCache[kLinkSystemSlotBase + kSysEcr].value = 0x1234ABCD;
    LinkStatus = c.status;
    TargetStarted = 1;
    std::snprintf(TargetMessage, kTargetMessageSize, "old text");
    StopMessagePending = 1;
    ASSERT_EQ(ReadStopCause(), 1);
    EXPECT_EQ(TargetStarted, 0);
    if (c.text) {
      EXPECT_EQ(StopMessagePending, 1);
      EXPECT_EQ(MessageUtf8(), c.text);
    } else {
      EXPECT_EQ(StopMessagePending, 0);
    }
  }
}

TEST_F(StopCauseTest, NothingStartedCountsAsStoppedWithoutAsking) {
  TargetStarted = 0;
  ClearTranscript();
  EXPECT_EQ(ReadStopCause(), 1);
  EXPECT_EQ(CheckTargetStopped(), 1);
  EXPECT_TRUE(HostBytes().empty());
}

// A TRAP on the board: the monitor reports an exception trap and the text carries the ECR.
TEST_F(StopCauseEngineTest, TrapOnTheBoardShowsTheTrapWithItsCode) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 2);
  SetPc(kRunProgStart);
  Run("G W");
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(StopMessagePending, 1);
  EXPECT_EQ(MessageUtf8(), "エクセプション・トラップ発生 code=00000045");
  ASSERT_FALSE(host().status_messages().empty());
  EXPECT_EQ(host().status_messages().back(), "エクセプション・トラップ発生 code=00000045");
}

// The after-stop acknowledgement is lost: the link fails while the target runs. The run ends
// as stopped with the link's text instead of waiting for a stop that can never be seen.
TEST_F(StopCauseTest, LinkFailureDuringABackgroundRunEndsItWithTheLinksText) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 2);
  SetPc(kRunProgStart);
  board().faults().drop_ack_command = 'U';
  board().faults().drop_ack_count = 1;
  BackgroundGoRequest = kBackgroundGo;
  RunUntilStop(kRunGo);
  BackgroundGoRequest = 0;
  ASSERT_EQ(TargetRunState, 1);
  int polls = 0;
  while (PollBackgroundRun(1) == 0 && polls < 50) ++polls;
  EXPECT_LT(polls, 50);
  EXPECT_EQ(TargetRunState, kRunStateStopSeen);
  EXPECT_EQ(TargetStarted, 0);
  EXPECT_EQ(StopMessagePending, 1);
  EXPECT_EQ(MessageUtf8(), "通信シーケンスに異常が発生しました");
  EXPECT_EQ(PluginTargetBusy, 0);
}

// The line goes away while the target runs: the break signal cannot be sent and the link
// fails with the target still marked running. The run ends as stopped with the link's text
// rather than waiting for ever.
TEST_F(StopCauseTest, LineLostWhileRunningEndsTheRunWithTheLinksText) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 0);
  SetPc(kRunProgStart);
  BackgroundGoRequest = kBackgroundGo;
  RunUntilStop(kRunGo);
  BackgroundGoRequest = 0;
  ASSERT_EQ(TargetRunState, 1);
  TvxCloseCommonDriver();
  EXPECT_EQ(RunHandler(EscCommand, ""), -1);
  int polls = 0;
  while (PollBackgroundRun(1) == 0 && polls < 50) ++polls;
  EXPECT_LT(polls, 50);
  EXPECT_EQ(TargetRunState, kRunStateStopSeen);
  EXPECT_EQ(TargetStarted, 0);
  EXPECT_EQ(StopMessagePending, 1);
  EXPECT_EQ(MessageUtf8(), "VANTREL(TVXシリーズ)ドライバ(ZvnDev)が\n開始していません");
}

// A start that the link refuses (it failed before) is over at once: a foreground run does not
// wait.
TEST_F(StopCauseTest, StartOnAFailedLinkIsAStopAtOnce) {
  LoadImage("run_prog");
  SetPc(kRunProgStart);
  LinkError = kTvxErrSequence;
  EXPECT_EQ(RunUntilStop(kRunGo), kRunGo);
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(TargetStarted, 0);
  EXPECT_EQ(StopMessagePending, 1);
  EXPECT_EQ(MessageUtf8(), "通信シーケンスに異常が発生しました");
}

}  // namespace
}  // namespace runtest
