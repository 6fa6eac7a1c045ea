// A stray byte in front of a reply that has no question-mark form: the register lists and the
// identity block. A reply out of step with its command is never taken (no register or text gets
// bytes of another place); it is asked for once more, so that one stray byte leaves the link
// going, and a line that shifts the second reply too has failed.
#include <string>

#include "tests/target/link/link_fixture.h"

namespace link_test {
namespace {

class StrayRepliesTest : public LinkTest {
 protected:
  // Register values whose top bytes are no end mark, so that a shifted reply runs past its end.
  void SetBoardRegisters(uint32_t seed) {
    vboard::CpuRegisters& regs = board().cpu().regs();
    for (int i = 1; i < 32; ++i) regs.r[i] = seed + 0x01010101u * static_cast<uint32_t>(i);
    regs.pc = 0x00100000 + seed;
    for (int n : {kSysEipc, kSysEipsw, kSysFepc, kSysFepsw, kSysEcr, kSysPsw, kSysCtpc, kSysCtpsw,
                  kSysDbpc, kSysDbpsw, kSysCtbp})
      regs.sr[n] = seed + 0x00020002u * static_cast<uint32_t>(n + 1);
  }
  // The cache holds the board's registers.
  void ExpectCacheIsTheBoards() {
    const vboard::CpuRegisters& regs = board().cpu().regs();
    for (int i = 1; i < 32; ++i) EXPECT_EQ(LinkRegisterCache[i].value, regs.r[i]) << "r" << i;
    EXPECT_EQ(LinkRegisterCache[kLinkPcSlot].value, regs.pc);
    for (int n : {kSysEipc, kSysPsw, kSysCtbp})
      EXPECT_EQ(LinkRegisterCache[kLinkSystemSlotBase + n].value, regs.sr[n]) << "sr" << n;
  }
};

TEST_F(StrayRepliesTest, ARegisterReplyOutOfStepIsAskedForAgainAndNeverTaken) {
  struct Case {
    const char* name;
    uint8_t command;
    uint8_t stray;
    // r4's top byte 0xFF: the shifted reply looks for r5's index there and reads an end mark.
    bool end_mark_in_r4;
  };
  const Case cases[] = {
      // The end mark arrives where a value byte belongs, and nothing follows it.
      {"general registers", 'q', 0x55, false},
      {"system registers", 'r', 0x55, false},
      // The stray byte is an end mark: the list ends at once with the reply still waiting.
      {"a stray end mark", 'q', 0xFF, false},
      // The list ends early with the rest of the reply still waiting.
      {"a value byte taken as the end mark", 'q', 0x55, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    TvxCloseCommonDriver();
    Connect();
    SetBoardRegisters(0x10);
    if (c.end_mark_in_r4) board().cpu().regs().r[4] = 0xFF040404;
    ErrorLogOn = 1;
    board().faults().stray_command = c.command;
    board().faults().stray_value = c.stray;
    board().faults().stray_count = 1;
    ASSERT_EQ(LinkReadSystemRegisters(), 0);
    ASSERT_EQ(LinkReadGeneralRegisters(), 0);
    ASSERT_EQ(board().faults().stray_count, 0) << "the stray byte was not sent";
    EXPECT_EQ(LinkError, 0);
    ExpectCacheIsTheBoards();
    EXPECT_EQ(LinkRegisterMirror[7].value, board().cpu().regs().r[7]);
    EXPECT_NE(ReadFile(kErrorLogName).find("stray"), std::string::npos) << "not reported";

    // A stray byte before the second reply too: the link has failed, the cache keeps what it
    // held.
    const int slot = c.command == 'q' ? 7 : kLinkSystemSlotBase + kSysPsw;
    const uint32_t held = LinkRegisterCache[slot].value;
    SetBoardRegisters(0x20);
    ASSERT_NE(held,
              c.command == 'q' ? board().cpu().regs().r[7] : board().cpu().regs().sr[kSysPsw]);
    board().faults().stray_count = 2;
    const int32_t result =
        c.command == 'q' ? LinkReadGeneralRegisters() : LinkReadSystemRegisters();
    EXPECT_EQ(result, kTvxErrSequence);
    EXPECT_EQ(LinkError, kTvxErrSequence);
    EXPECT_EQ(board().faults().stray_count, 0);
    EXPECT_EQ(LinkRegisterCache[slot].value, held);
    TvxCloseCommonDriver();
  }
}

TEST_F(StrayRepliesTest, AnIdentityBlockOutOfStepIsAskedForAgainAndNeverShown) {
  Connect();
  const std::string text = RomIdentityText;
  ASSERT_FALSE(text.empty());
  for (int strays : {1, 2}) {
    SCOPED_TRACE(strays);
    TvxCloseCommonDriver();
    ResetLinkState();
    ASSERT_EQ(TvxOpenCommonDriver(LinkPort, LinkBaud), 0);
    DriverOpen = 1;
    board().faults().stray_command = 'D';
    board().faults().stray_value = 0x55;
    board().faults().stray_count = strays;
    const int32_t result = ZvnConnect(1);
    ASSERT_EQ(board().faults().stray_count, 0) << "the stray bytes were not sent";
    if (strays == 1) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(std::string(RomIdentityText), text);
    } else {
      EXPECT_EQ(result, kTvxErrSequence);
      EXPECT_EQ(std::string(RomIdentityText), "");
    }
    EXPECT_EQ(std::string(RomIdentityText).find('U'), std::string::npos);  // no 0x55
  }
}

}  // namespace
}  // namespace link_test
