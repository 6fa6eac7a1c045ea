// Connecting to the monitor: the sync loop and its try counts, the identity and ROM checks, the
// recovery of a failed link and the sticky error that keeps the line quiet after a failure.
#include "tests/target/link/link_fixture.h"

namespace link_test {
namespace {

class ConnectTest : public LinkTest {
 protected:
  void OpenDriver() {
    ASSERT_EQ(TvxOpenCommonDriver(1, 96), 0);
    DriverOpen = 1;
  }
};

TEST_F(ConnectTest, FullConnectReadsIdentityChecksumAndIdentityText) {
  OpenDriver();
  StartTranscript();
  ASSERT_EQ(ZvnConnect(1), 0);
  EXPECT_EQ(LinkStatus, kStopHardwareBreak);
  EXPECT_EQ(LinkState.MonitorIdentity, kExpectedMonitorIdentity);
  EXPECT_EQ(LinkState.IdentityBlockAddress, vboard::kIdentityBlockAddress);
  EXPECT_STREQ(RomIdentityText, (std::string(vboard::kBoardName) + "\nROM: " +
                                 vboard::kMonitorVersion + " (" + vboard::kMonitorDate + ")\n")
                                    .c_str());
  // Attention, one sync, the two zeros, then the identity and checksum commands.
  const Bytes sent = HostBytes();
  ASSERT_GE(sent.size(), 6u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 6), B({0xFE, 0xAA, 0x00, 0x00, '|', '}'}));
  EXPECT_NE(Find(sent, B({'~'})), std::string::npos);
}

TEST_F(ConnectTest, EchoOnTheThirdTryStillConnects) {
  OpenDriver();
  board().faults().sync_echo_try = 3;
  StartTranscript();
  ASSERT_EQ(ZvnConnect(0), 0);
  EXPECT_EQ(Count(HostBytes(), 0xAA), 3u);
}

struct SyncFailureCase {
  const char* name;
  uint16_t port;   // LinkPort during the connect
  int other_byte;  // the monitor's answer instead of the echo (-1: silence)
  size_t tries;
};

class SyncFailureTest : public ConnectTest,
                        public ::testing::WithParamInterface<SyncFailureCase> {};

TEST_P(SyncFailureTest, NoEchoGivesNoMonitorAfterTheTriesOfThePort) {
  const SyncFailureCase& c = GetParam();
  OpenDriver();  // the line itself is the built-in board whatever the interface number
  LinkPort = c.port;
  board().faults().sync_echo_try = -1;
  board().faults().sync_other_byte = c.other_byte;
  ErrorLogOn = 1;
  StartTranscript();
  EXPECT_EQ(ZvnConnect(1), kTvxErrNoMonitor);
  EXPECT_EQ(Count(HostBytes(), 0xAA), c.tries);
  // No identity command after a failed sync.
  EXPECT_EQ(Find(HostBytes(), B({'|'})), std::string::npos);
  EXPECT_NE(ReadFile(kErrorLogName).find("ZvnConnect()"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ports, SyncFailureTest,
                         ::testing::Values(SyncFailureCase{"ComSilent", 1, -1, 10},
                                           SyncFailureCase{"ComOtherBytes", 8, 0x55, 10},
                                           SyncFailureCase{"Isa", 9, -1, 5},
                                           SyncFailureCase{"Pci", 10, 0x55, 5},
                                           SyncFailureCase{"Lpt", 11, -1, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectTest, WrongBoardKindStopsBeforeTheChecksum) {
  OpenDriver();
  board().faults().identity = 0x0850E201;
  StartTranscript();
  EXPECT_EQ(ZvnConnect(1), kTvxErrWrongBoard);
  const Bytes sent = HostBytes();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), '|');  // nothing after the identity command: no '}' and no block read
  EXPECT_EQ(Count(sent, '}'), 0u);
}

TEST_F(ConnectTest, WrongChecksumGives16AndSkipsTheIdentityText) {
  OpenDriver();
  board().faults().wrong_checksum = true;
  StartTranscript();
  EXPECT_EQ(ZvnConnect(1), kTvxErrChecksum);
  EXPECT_EQ(Count(HostBytes(), 'D'), 0u);
  EXPECT_STREQ(RomIdentityText, "");
}

TEST_F(ConnectTest, RecoveryReopensTheDriverAndSendsAttentionAndGoodbyeBeforeSyncing) {
  Connect();
  BreakLine();  // the driver is gone: the next byte fails
  EXPECT_EQ(LinkSendCommand('@'), kDriverNotStarted);
  StartTranscript();
  const uint32_t start = TickCount();
  ASSERT_EQ(ZvnConnect(1), 0);
  const auto& entries = board().transcript().entries();
  const Bytes sent = HostBytes();
  ASSERT_GE(sent.size(), 5u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 5), B({0xFE, '{', 0xAA, 0x00, 0x00}));
  // 100 ms after the close, 300 ms between attention and goodbye, 200 ms before the sync.
  EXPECT_GE(entries[0].time_ms - start, 100u);
  EXPECT_GE(entries[1].time_ms - entries[0].time_ms, 300u);
  EXPECT_GE(entries[2].time_ms - entries[1].time_ms, 200u);
  EXPECT_EQ(LinkError, 0);
}

TEST_F(ConnectTest, RecoveryWithAnInterfaceThatCannotOpenSendsNothingAndFails) {
  Connect();
  LinkError = kDriverReceiveTimeout;
  LinkPort = 9;  // the ISA card: no such device here
  StartTranscript();
  EXPECT_EQ(ZvnConnect(1), kTvxErrNoMonitor);
  EXPECT_TRUE(HostBytes().empty());
}

TEST_F(ConnectTest, AfterAFailureNoByteReachesTheDriverUntilTheNextConnect) {
  Connect();
  board().faults().drop_ack_command = 'A';
  board().faults().drop_ack_count = 1;
  EXPECT_EQ(LinkWriteUnit(0x00100000, 4, 0x12345678), kTvxErrSequence);
  StartTranscript();

  uint32_t value = 0;
  uint8_t bytes[64] = {};
  EXPECT_EQ(LinkReadUnitDirect(0x00100000, 4, &value), kTvxErrSequence);
  EXPECT_EQ(ZvnRcvBlock(0x00100000, bytes, sizeof bytes, 1), kTvxErrSequence);
  EXPECT_EQ(ZvnSndBlock(0x00100000, bytes, sizeof bytes, 1), kTvxErrSequence);
  EXPECT_EQ(LinkFill(0x00100000, 0, 16, 1), kTvxErrSequence);
  EXPECT_EQ(LinkReadGeneralRegisters(), kTvxErrSequence);
  EXPECT_EQ(ZvnRun(kLinkStatusRunning), kTvxErrSequence);
  EXPECT_EQ(LinkSendBreak(), kTvxErrSequence);
  uint8_t ack = 0;
  EXPECT_EQ(ZvnRcvAck(&ack, 100), kTvxErrSequence);
  EXPECT_EQ(ack, 0xFF);
  EXPECT_TRUE(board().transcript().entries().empty());

  ASSERT_EQ(ZvnConnect(0), 0);
  EXPECT_FALSE(HostBytes().empty());
  EXPECT_EQ(LinkReadUnitDirect(0x00100000, 4, &value), 0);
}

TEST_F(ConnectTest, ALaterFailureNeverReplacesTheFirst) {
  Connect();
  // A step whose stop arrives but whose 'U' acknowledgement never does: the link fails with 20
  // while the step still waits, and the step's own time-out must not overwrite it with 19.
  Poke32(0x00400000, 0);  // NOP, NOP
  board().faults().stall_command = 'U';
  board().faults().stall_after_bytes = 0;
  board().faults().stall_ms = 0;
  board().faults().stall_count = 1;
  ASSERT_EQ(ComputeStepTargets(), 0);
  EXPECT_EQ(ZvnRun(kLinkStatusStepping), kTvxErrSequence);
  EXPECT_EQ(LinkError, kTvxErrSequence);
  // The break signal is refused instead of replacing the error with its own result.
  EXPECT_EQ(LinkSendBreak(), kTvxErrSequence);
  EXPECT_EQ(BreakSignalSent, 0u);
}

TEST_F(ConnectTest, LeftoverBytesBeforeTheSyncDoNotShiftTheReplies) {
  OpenDriver();
  // Two stray bytes wait on the line when the connect starts (a reply nobody read).
  board().faults().stray_command = '@';
  board().faults().stray_value = 0x42;
  board().faults().stray_count = 1;
  uint8_t request[] = {'@', 0, 0, 0x10, 0, 1};
  for (uint8_t b : request) TvxPutCharCommonDriver(b);
  ASSERT_EQ(ZvnConnect(1), 0);
  EXPECT_EQ(LinkState.MonitorIdentity, kExpectedMonitorIdentity);
  uint32_t value = 0;
  ASSERT_EQ(LinkReadUnitDirect(0x00100000, 1, &value), 0);
  EXPECT_EQ(value, 0u);
}

}  // namespace
}  // namespace link_test
