// Replies that a healthy monitor never sends, from a scripted monitor: register indexes outside
// the cache are dropped, and identity blocks without terminators or with long strings give a
// bounded identity text and a bounded TvxCommand reply.
#include "tests/target/link/link_fixture.h"
#include "tests/target/link/scripted_monitor.h"

namespace link_test {
namespace {

using Script = std::vector<ScriptedMonitor::Exchange>;

class MonitorRepliesTest : public LinkTest {
 protected:
  void OpenOn(ScriptedMonitor& monitor) {
    setenv("ZVNDRV_COM2", monitor.setting().c_str(), 1);
    LinkPort = 2;
    ASSERT_EQ(TvxOpenCommonDriver(LinkPort, LinkBaud), 0);
    DriverOpen = 1;
  }
};

Bytes Pair(int index, uint32_t value) { return B({index}) + Word(value); }

TEST_F(MonitorRepliesTest, RegisterIndexesOutsideTheCacheAreDropped) {
  ScriptedMonitor monitor(Script{
      {1, Pair(5, 0x55) + Pair(0x21, 0x77) + Pair(0x40, 0x99) + Pair(32, 0x00400010) + B({0xFF})},
      {1, Pair(4, 0x44) + Pair(32, 0xBAD) + Pair(0xFE, 0xBAD) + B({0xFF})},
  });
  OpenOn(monitor);
  for (int i = 0; i < kLinkRegisterSlots; ++i) LinkRegisterCache[i] = {0xC0DE0000u + i, 0};
  ASSERT_EQ(LinkReadGeneralRegisters(), 0);
  ASSERT_EQ(LinkReadSystemRegisters(), 0);
  EXPECT_EQ(LinkRegisterCache[5].value, 0x55u);
  EXPECT_EQ(LinkRegisterCache[kLinkPcSlot].value, 0x00400010u);
  EXPECT_EQ(LinkRegisterCache[kLinkSystemSlotBase + 4].value, 0x44u);
  for (int i = 0; i < kLinkRegisterSlots; ++i) {
    if (i == 5 || i == kLinkPcSlot || i == kLinkSystemSlotBase + 4) continue;
    EXPECT_EQ(LinkRegisterCache[i].value, 0xC0DE0000u + i) << i;
    EXPECT_EQ(LinkRegisterMirror[i].value, 0xC0DE0000u + i) << i;
  }
  EXPECT_EQ(LinkRegisterMirror[5].value, 0x55u);
}

// The exchanges of a full connect, answering `block` for the identity block.
Script ConnectScript(const Bytes& block) {
  return Script{
      {1, {}},                                             // attention
      {1, B({0xAA})},                                      // sync
      {3, Word(kExpectedMonitorIdentity) + Word(0x1000)},  // 00 00 '|'
      {1, Word(0) + Word(0x100) + Word(0x1234)},           // '}'
      {9, Word(0x1234)},                                   // '~' start end
      {10, block},                                         // 'D' of the identity block
  };
}

TEST_F(MonitorRepliesTest, IdentityTextsAreBoundedWhateverTheBlockHolds) {
  struct Case {
    const char* name;
    Bytes block;
    std::string text;
  };
  Bytes no_terminators(128, 'A');
  Bytes long_strings = Bytes(100, 'B') + B({0}) + Bytes(20, 'C') + B({0}) + B({'D', 'D', 0});
  long_strings.resize(128, 0);
  Bytes short_strings = B({'x', 0, 'y', 0, 'z', 0});
  short_strings.resize(128, 0);
  const Case cases[] = {
      {"no terminators", no_terminators, std::string(127, 'A')},
      {"long strings", long_strings,
       (std::string(100, 'B') + "\nROM: " + std::string(20, 'C') + " (DD)\n").substr(0, 127)},
      {"short strings", short_strings, "x\nROM: y (z)\n"},
  };
  // The sync tries wait on the real clock, so that the scripted monitor answers in time.
  vplatform::ScopedClock real(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    ScriptedMonitor monitor(ConnectScript(c.block));
    OpenOn(monitor);
    ASSERT_EQ(ZvnConnect(1), 0);
    EXPECT_EQ(std::string(RomIdentityText), c.text);

    char reply[kTvxCommandBufferSize + 32];
    std::memset(reply, '#', sizeof reply);
    reply[0] = '\r';
    EXPECT_EQ(TvxCommand(1, reply, 1), static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(std::string(reply), c.text);
    for (size_t i = kTvxCommandBufferSize; i < sizeof reply; ++i) ASSERT_EQ(reply[i], '#');
    TvxCloseCommonDriver();
  }
}

}  // namespace
}  // namespace link_test
