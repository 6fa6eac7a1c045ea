// Connecting to the monitor: the sync loop and its try counts, the identity and ROM checks, the
// recovery of a failed link and the sticky error that keeps the line quiet after a failure.
#include <cstdio>

#include "tests/platform/driver/board_peer.h"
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

// The wire as one text: "H" and the byte for each byte of the host, "B" for each byte of the
// board, "S" for a break signal; sixteen to a line.
std::string TranscriptText(const vboard::Transcript& transcript) {
  std::string text;
  int on_line = 0;
  for (const auto& e : transcript.entries()) {
    char item[8];
    if (e.direction == vboard::WireDirection::kBreakSignal)
      std::snprintf(item, sizeof item, "S");
    else
      std::snprintf(item, sizeof item, "%c%02X",
                    e.direction == vboard::WireDirection::kFromHost ? 'H' : 'B', e.byte);
    text += item;
    text += ++on_line == 16 ? "\n" : " ";
    if (on_line == 16) on_line = 0;
  }
  if (on_line != 0) text += "\n";
  return text;
}

// The connection's bytes, both ways and in order, at TvxOpen, at both TvxInit calls of a start,
// at TvxReset, at the TvxInit that recovers a failed link and at TvxClose: the recorded
// transcript of tests/fixtures/link/connection.transcript (VANTREL_UPDATE_GOLDEN=1 rewrites it).
TEST_F(ConnectTest, ConnectionBytesAreThoseOfTheRecordedTranscript) {
  StartTranscript();
  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  ASSERT_EQ(TvxInit(1), 0);
  ASSERT_EQ(TvxInit(1), 0);
  ASSERT_EQ(TvxReset(1), 0);
  LinkError = kDriverReceiveTimeout;  // a failed link: the next INIT recovers it
  ASSERT_EQ(TvxInit(1), 0);
  ASSERT_EQ(TvxClose(1), 0);
  const std::string path =
      std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/link/connection.transcript";
  const std::string text = TranscriptText(board().transcript());
  if (const char* update = std::getenv("VANTREL_UPDATE_GOLDEN"); update && *update == '1')
    std::ofstream(path, std::ios::binary) << text;
  std::ifstream in(path, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  ASSERT_FALSE(expected.str().empty()) << path;
  EXPECT_EQ(text, expected.str());
}

// On the built-in board the connection's fixed waits pass on the board's own clock: the host
// does not wait for them, and the board still sees them pass, so that its 250 ms rule drops a
// half-received command before the sync (one sync try is enough).
TEST_F(ConnectTest, FixedWaitsPassOnTheBuiltInBoardsOwnClock) {
  const uint32_t before = clock().NowMs();
  TvxOpenRecord record{};
  ASSERT_EQ(TvxOpen(&record), 1);
  ASSERT_EQ(TvxInit(1), 0);
  ASSERT_EQ(TvxInit(1), 0);
  EXPECT_LT(clock().NowMs() - before, 500u);

  // Half of a write command, then a re-synchronisation.
  for (uint8_t b : {uint8_t{'A'}, uint8_t{0x00}, uint8_t{0x10}})
    ASSERT_EQ(TvxPutCharCommonDriver(b), kDriverOk);
  StartTranscript();
  ASSERT_EQ(ZvnConnect(0), 0);
  const auto& entries = board().transcript().entries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].byte, 0xFE);
  EXPECT_EQ(entries[1].byte, 0xAA);
  EXPECT_GE(entries[1].time_ms - entries[0].time_ms, 500u);  // on the board's clock
  EXPECT_EQ(Count(HostBytes(), 0xAA), 1u);
}

// On a socket the fixed waits stay the host's own: a re-synchronisation takes the attention
// wait and one sync try.
TEST(ConnectOnASocketTest, FixedWaitsAreTheHostsOwn) {
  vplatform::ScopedClock real_clock(nullptr);
  vdriver_test::BoardPeer peer(vdriver_test::PeerKind::kUnix);
  peer.Start();
  setenv("ZVNDRV_COM6", peer.setting().c_str(), 1);
  ResetLinkState();
  LinkPort = 6;
  ASSERT_EQ(TvxOpenCommonDriver(LinkPort, 96), kDriverOk);
  DriverOpen = 1;
  const uint32_t before = vplatform::CurrentClock().NowMs();
  EXPECT_EQ(ZvnConnect(0), 0);
  EXPECT_GE(vplatform::CurrentClock().NowMs() - before, 2 * kLinkSyncIntervalMs);
  TvxCloseCommonDriver();
  ResetLinkState();
  unsetenv("ZVNDRV_COM6");
}

}  // namespace
}  // namespace link_test
