// What the link layer relies on from the driver, checked against every back end: the built-in
// board (on a virtual clock), the serial code path on a pseudo-terminal, and the socket back
// end over TCP and a Unix socket. The peer is the simulated board itself, so the checks go
// through real monitor commands. On the real clock the built-in board runs a running target on
// a thread of its own; two checks look at that.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/driver/common_driver.h"
#include "tests/platform/driver/board_peer.h"

namespace {

using vdriver_test::BoardPeer;
using vdriver_test::PeerKind;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kPort = 2;
constexpr uint32_t kRam = 0x00100000;
constexpr uint32_t kProgram = 0x00400000;

Bytes Word(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class DriverContract : public ::testing::TestWithParam<PeerKind> {
 protected:
  void SetUp() override {
    peer_.emplace(GetParam());
    if (GetParam() == PeerKind::kBuiltIn) scoped_clock_.emplace(&clock_);
    setenv("ZVNDRV_COM2", peer_->setting().c_str(), 1);
  }
  void TearDown() override {
    TvxCloseCommonDriver();
    peer_.reset();
    scoped_clock_.reset();
    unsetenv("ZVNDRV_COM2");
  }

  bool Virtual() const { return GetParam() == PeerKind::kBuiltIn; }
  // A time-out that costs little real time on the real clock.
  uint32_t ShortTimeout() const { return Virtual() ? 5000 : 60; }

  void Open() {
    peer_->Start();
    ASSERT_EQ(TvxOpenCommonDriver(kPort, 1152), kDriverOk);
  }
  void Send(const Bytes& bytes) {
    ASSERT_EQ(TvxPutBlockCommonDriver(bytes.data(), static_cast<uint32_t>(bytes.size())),
              kDriverOk);
  }
  Bytes Receive(size_t count) {
    Bytes out(count);
    EXPECT_EQ(TvxGetBlockCommonDriver(out.data(), static_cast<uint32_t>(count), 5000), kDriverOk);
    return out;
  }
  // Waits (at most about two seconds) until at least `count` bytes are waiting.
  int32_t WaitForWaiting(int32_t count) {
    int32_t waiting = 0;
    for (int i = 0; i < 2000 && (waiting = TvxGetCheckCommonDriver()) < count; ++i)
      if (!Virtual()) usleep(1000);
    return waiting;
  }

  vplatform::VirtualClock clock_;
  std::optional<vplatform::ScopedClock> scoped_clock_;
  std::optional<BoardPeer> peer_;
};

TEST_P(DriverContract, AllByteValuesPassInOrderBothWays) {
  Open();
  Bytes data;
  for (int i = 0; i < 256; ++i) data.push_back(static_cast<uint8_t>(i));
  for (int i = 0; i < 64; ++i) data.push_back(0xFF);  // runs of the socket's escape byte
  for (int i = 255; i >= 0; --i) data.push_back(static_cast<uint8_t>(i));
  uint32_t end = kRam + static_cast<uint32_t>(data.size());

  // The command byte by byte, the data as one block.
  for (uint8_t b : Bytes{'E'} + Word(kRam) + Word(end) + Bytes{1})
    ASSERT_EQ(TvxPutCharCommonDriver(b), kDriverOk);
  Send(data);
  uint8_t ack = 0xEE;
  ASSERT_EQ(TvxGetCharCommonDriver(&ack, 5000), kDriverOk);
  EXPECT_EQ(ack, 0);

  Send(Bytes{'D'} + Word(kRam) + Word(end) + Bytes{1});
  EXPECT_EQ(Receive(data.size()), data);

  // Only the low byte of the word is sent.
  ASSERT_EQ(TvxPutCharCommonDriver(0x1234AA), kDriverOk);
  ASSERT_EQ(TvxGetCharCommonDriver(&ack, 5000), kDriverOk);
  EXPECT_EQ(ack, 0xAA);
}

TEST_P(DriverContract, WaitingCountConsumesNothingAndBlockReadsTakeExactLengths) {
  Open();
  EXPECT_EQ(TvxGetCheckCommonDriver(), 0);
  Send(Bytes{'|'});
  ASSERT_EQ(WaitForWaiting(8), 8);
  EXPECT_EQ(TvxGetCheckCommonDriver(), 8);
  EXPECT_EQ(Receive(8), Word(0x0850E200) + Word(0x0003FF00));
  EXPECT_EQ(TvxGetCheckCommonDriver(), 0);

  // Twenty bytes of 0xFF from a hole: the count is of bytes, not of escaped pairs.
  Send(Bytes{'D'} + Word(0x00300000) + Word(0x00300014) + Bytes{1});
  ASSERT_EQ(WaitForWaiting(20), 20);
  EXPECT_EQ(Receive(7), Bytes(7, 0xFF));
  EXPECT_EQ(TvxGetCheckCommonDriver(), 13);
  EXPECT_EQ(Receive(13), Bytes(13, 0xFF));
  EXPECT_EQ(TvxGetCheckCommonDriver(), 0);
}

TEST_P(DriverContract, ReceiveTimesOutWithCode2) {
  Open();
  uint8_t byte = 0;
  uint32_t before = vplatform::CurrentClock().NowMs();
  EXPECT_EQ(TvxGetCharCommonDriver(&byte, ShortTimeout()), kDriverReceiveTimeout);
  EXPECT_GE(vplatform::CurrentClock().NowMs() - before, ShortTimeout());

  // A block that is one byte short times out as well, after the bytes that came.
  Send(Bytes{'D'} + Word(kRam) + Word(kRam + 3) + Bytes{1});
  uint8_t block[4];
  EXPECT_EQ(TvxGetBlockCommonDriver(block, 4, ShortTimeout()), kDriverReceiveTimeout);
  EXPECT_EQ(TvxGetCheckCommonDriver(), 0);
  if (Virtual()) {
    EXPECT_EQ(clock_.total_slept(), 2u * ShortTimeout());
  }
}

TEST_P(DriverContract, CallsWhileClosedAnswer4AndTouchNothing) {
  uint8_t byte = 0;
  auto expect_closed = [&] {
    EXPECT_EQ(TvxPutCharCommonDriver(0xAA), kDriverNotStarted);
    EXPECT_EQ(TvxGetCharCommonDriver(&byte, 10), kDriverNotStarted);
    EXPECT_EQ(TvxPutBlockCommonDriver(&byte, 1), kDriverNotStarted);
    EXPECT_EQ(TvxGetBlockCommonDriver(&byte, 1, 10), kDriverNotStarted);
    EXPECT_EQ(TvxSendBreakCommonDriver(), kDriverNotStarted);
    EXPECT_EQ(TvxGetCheckCommonDriver(), 0);
  };
  expect_closed();
  Open();
  Send(Bytes{'|'});
  ASSERT_EQ(WaitForWaiting(8), 8);
  EXPECT_EQ(TvxCloseCommonDriver(), kDriverOk);
  expect_closed();
  EXPECT_EQ(TvxCloseCommonDriver(), kDriverOk);

  // A failed reopen leaves the driver closed as well.
  ASSERT_EQ(TvxOpenCommonDriver(kPort, 1152), kDriverOk);
  setenv("ZVNDRV_COM2", "unix:/nonexistent/vantrel/board.sock", 1);
  EXPECT_EQ(TvxOpenCommonDriver(kPort, 1152), kDriverNotFound);
  expect_closed();
}

TEST_P(DriverContract, OpenDiscardsWhatWasWaiting) {
  Open();
  Send(Bytes{'|'});
  ASSERT_EQ(WaitForWaiting(8), 8);
  ASSERT_EQ(TvxOpenCommonDriver(kPort, 1152), kDriverOk);
  Send(Bytes{0xAA});
  EXPECT_EQ(Receive(1), Bytes{0xAA});
}

TEST_P(DriverContract, BreakSignalStopsTheRunningTarget) {
  if (GetParam() == PeerKind::kPty) GTEST_SKIP() << "a pseudo-terminal carries no break";
  // br . : the target runs until the break.
  const uint8_t loop[2] = {0x85, 0x05};
  peer_->board().memory().LoadImage(kProgram, loop, sizeof loop);
  Open();
  Send(Bytes{0x60, 32} + Word(kProgram) + Bytes{0xFF, 'b'});
  EXPECT_EQ(Receive(2), (Bytes{0, 0}));
  Send(Bytes{'g'});
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(TvxGetCheckCommonDriver(), 0);
    if (!Virtual()) usleep(1000);
  }
  ASSERT_EQ(TvxSendBreakCommonDriver(), kDriverOk);
  EXPECT_EQ(Receive(1), Bytes{254});
  Send(Bytes{'U', 'w'});
  EXPECT_EQ(Receive(2), (Bytes{0, 0}));
}

TEST_P(DriverContract, PeerThatGoesAwayGivesAnErrorNotAHang) {
  if (GetParam() == PeerKind::kBuiltIn) GTEST_SKIP() << "the built-in board cannot go away";
  Open();
  Send(Bytes{0xAA});
  EXPECT_EQ(Receive(1), Bytes{0xAA});
  peer_->Stop();
  uint8_t byte = 0;
  int32_t result = TvxGetCharCommonDriver(&byte, 2000);
  EXPECT_TRUE(result == kDriverIoError || result == kDriverReceiveTimeout) << result;
}

INSTANTIATE_TEST_SUITE_P(Backends, DriverContract,
                         ::testing::Values(PeerKind::kBuiltIn, PeerKind::kPty, PeerKind::kTcp,
                                           PeerKind::kUnix),
                         [](const auto& info) { return vdriver_test::PeerName(info.param); });

// ---- the built-in board on the real clock ----

// On the real clock a running target on the built-in board runs on by itself between the
// caller's calls (the engine waiting for keys): a countdown of eight million instructions
// reaches its break instruction although the caller only looks now and then, far fewer times
// than turns of the board inside its calls could give it.
TEST(BuiltInBoardOnTheRealClock, TheTargetRunsWhileTheCallerDoesNotCall) {
  BoardPeer peer(PeerKind::kBuiltIn);
  constexpr uint64_t kIterations = 4000000;  // two instructions each
  // movhi hi(N), r0, r11; movea lo(N), r11, r11; 1: add -1, r11; bne 1b; the break half-word
  const uint8_t countdown[] = {0x40, 0x5E, 0x3D, 0x00, 0x2B, 0x5E, 0x00,
                               0x09, 0x5F, 0x5A, 0xFA, 0xFD, 0x40, 0xC8};
  peer.board().memory().LoadImage(kProgram, countdown, sizeof countdown);
  setenv("ZVNDRV_COM7", peer.setting().c_str(), 1);
  ASSERT_EQ(TvxOpenCommonDriver(7, 1152), kDriverOk);
  const Bytes start = Bytes{0x60, 32} + Word(kProgram) + Bytes{0xFF, 'b'};
  ASSERT_EQ(TvxPutBlockCommonDriver(start.data(), static_cast<uint32_t>(start.size())), kDriverOk);
  uint8_t acks[2] = {0xEE, 0xEE};
  ASSERT_EQ(TvxGetBlockCommonDriver(acks, 2, 5000), kDriverOk);
  ASSERT_EQ(TvxPutCharCommonDriver('g'), kDriverOk);

  uint64_t looks = 0;
  for (; looks < 400 && TvxGetCheckCommonDriver() == 0; ++looks) usleep(50000);
  ASSERT_GT(TvxGetCheckCommonDriver(), 0) << "no stop within " << looks << " looks";
  EXPECT_LT(looks * vboard::Board::kInstructionsPerPoll, 2 * kIterations);
  uint8_t stop = 0;
  ASSERT_EQ(TvxGetCharCommonDriver(&stop, 5000), kDriverOk);
  EXPECT_EQ(stop, 255);
  // The monitor answers as after any stop, and the break signal of a later run still works.
  ASSERT_EQ(TvxPutCharCommonDriver('U'), kDriverOk);
  ASSERT_EQ(TvxGetCharCommonDriver(&stop, 5000), kDriverOk);
  EXPECT_EQ(stop, 0);
  ASSERT_EQ(TvxPutCharCommonDriver('g'), kDriverOk);  // from the break half-word: stops again
  ASSERT_EQ(TvxGetCharCommonDriver(&stop, 5000), kDriverOk);
  EXPECT_EQ(stop, 255);
  TvxCloseCommonDriver();
  unsetenv("ZVNDRV_COM7");
}

// The break signal stops a target that runs on its thread, with the break byte 254.
TEST(BuiltInBoardOnTheRealClock, BreakSignalStopsTheTargetOnItsThread) {
  BoardPeer peer(PeerKind::kBuiltIn);
  const uint8_t loop[2] = {0x85, 0x05};  // br .
  peer.board().memory().LoadImage(kProgram, loop, sizeof loop);
  setenv("ZVNDRV_COM7", peer.setting().c_str(), 1);
  ASSERT_EQ(TvxOpenCommonDriver(7, 1152), kDriverOk);
  const Bytes start = Bytes{0x60, 32} + Word(kProgram) + Bytes{0xFF, 'b', 'g'};
  ASSERT_EQ(TvxPutBlockCommonDriver(start.data(), static_cast<uint32_t>(start.size())), kDriverOk);
  uint8_t acks[2] = {0xEE, 0xEE};
  ASSERT_EQ(TvxGetBlockCommonDriver(acks, 2, 5000), kDriverOk);
  usleep(100000);
  EXPECT_EQ(TvxGetCheckCommonDriver(), 0);  // still running
  ASSERT_EQ(TvxSendBreakCommonDriver(), kDriverOk);
  uint8_t stop = 0;
  ASSERT_EQ(TvxGetCharCommonDriver(&stop, 5000), kDriverOk);
  EXPECT_EQ(stop, 254);
  TvxCloseCommonDriver();
  unsetenv("ZVNDRV_COM7");
}

// ---- opening ----

TEST(DriverOpen, InterfacesWithoutADeviceGiveTheirNotFoundCodes) {
  EXPECT_EQ(TvxOpenCommonDriver(9, 0x300), kDriverIsaPortIllegal);
  EXPECT_EQ(TvxOpenCommonDriver(10, 0), kDriverPciNotFound);
  EXPECT_EQ(TvxOpenCommonDriver(11, 1), kDriverLptNotFound);
  EXPECT_EQ(TvxOpenCommonDriver(12, 0), kDriverNotFound);
  EXPECT_EQ(TvxOpenCommonDriver(-1, 0), kDriverNotFound);
  EXPECT_EQ(TvxPutCharCommonDriver(0xAA), kDriverNotStarted);
}

TEST(DriverOpen, MissingDevicesGive5AndUnusableOnesGive6) {
  struct Case {
    const char* setting;
    int32_t expected;
  } cases[] = {
      {"/nonexistent/ttyS9", kDriverNotFound},
      {"unix:/nonexistent/board.sock", kDriverNotFound},
      {"/dev/null", kDriverCannotConnect},  // there, but not a serial line
      {"tcp:127.0.0.1", kDriverNotFound},   // no port: nothing to find
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    setenv("ZVNDRV_COM5", c.setting, 1);
    EXPECT_EQ(TvxOpenCommonDriver(5, 96), c.expected);
    EXPECT_EQ(TvxPutCharCommonDriver(0xAA), kDriverNotStarted);
  }
  // A TCP port where nobody listens.
  std::string error;
  uint16_t port = 0;
  int fd = vboard::ListenTcpLoopback("127.0.0.1", 0, &port, &error);
  ASSERT_GE(fd, 0) << error;
  close(fd);
  setenv("ZVNDRV_COM5", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
  EXPECT_EQ(TvxOpenCommonDriver(5, 96), kDriverCannotConnect);
  unsetenv("ZVNDRV_COM5");
}

TEST(DriverOpen, PortZeroIsPortOne) {
  vplatform::VirtualClock clock;
  vplatform::ScopedClock scoped(&clock);
  vplatform::ResetBuiltInBoard();
  setenv("ZVNDRV_COM1", "sim", 1);
  ASSERT_EQ(TvxOpenCommonDriver(0, 96), kDriverOk);
  ASSERT_EQ(TvxPutCharCommonDriver(0xAA), kDriverOk);
  uint8_t byte = 0;
  EXPECT_EQ(TvxGetCharCommonDriver(&byte, 100), kDriverOk);
  EXPECT_EQ(byte, 0xAA);
  TvxCloseCommonDriver();
  unsetenv("ZVNDRV_COM1");
}

TEST(DriverOpen, SerialLineTakesEveryLinkSpeed) {
  BoardPeer peer(PeerKind::kPty);
  peer.Start();
  setenv("ZVNDRV_COM3", peer.setting().c_str(), 1);
  for (int32_t speed : {0, 96, 192, 384, 576, 768, 1152}) {
    SCOPED_TRACE(speed);
    ASSERT_EQ(TvxOpenCommonDriver(3, speed), kDriverOk);
    ASSERT_EQ(TvxPutCharCommonDriver(0xAA), kDriverOk);
    uint8_t byte = 0;
    EXPECT_EQ(TvxGetCharCommonDriver(&byte, 2000), kDriverOk);
    EXPECT_EQ(byte, 0xAA);
  }
  TvxCloseCommonDriver();
  unsetenv("ZVNDRV_COM3");
}

// ---- the built-in board's own rules ----

TEST(DriverBuiltIn, SendTimesOutWhenTheBoardCannotTakeMore) {
  vplatform::VirtualClock clock;
  vplatform::ScopedClock scoped(&clock);
  vplatform::ResetBuiltInBoard();
  setenv("ZVNDRV_COM4", "sim", 1);
  ASSERT_EQ(TvxOpenCommonDriver(4, 96), kDriverOk);
  // A 4 GiB block read that nobody reads keeps the monitor sending; its input fills up.
  Bytes read = Bytes{'D'} + Word(1) + Word(0) + Bytes{1};
  ASSERT_EQ(TvxPutBlockCommonDriver(read.data(), static_cast<uint32_t>(read.size())), kDriverOk);
  Bytes flood(vboard::Board::kInputCapacity + 1, 0x00);
  uint32_t before = clock.NowMs();
  EXPECT_EQ(TvxPutBlockCommonDriver(flood.data(), static_cast<uint32_t>(flood.size())),
            kDriverSendTimeout);
  EXPECT_GE(clock.NowMs() - before, kDriverSendTimeoutMs);
  TvxCloseCommonDriver();
  unsetenv("ZVNDRV_COM4");
}

TEST(DriverBuiltIn, WaitingOnAHungTargetUsesVirtualTimeOnly) {
  vplatform::VirtualClock clock;
  vplatform::ScopedClock scoped(&clock);
  vplatform::ResetBuiltInBoard();
  // halt: with no interrupt the target waits for the break signal.
  const uint8_t halt[4] = {0xE0, 0x07, 0x20, 0x01};
  vplatform::BuiltInBoard().memory().LoadImage(kProgram, halt, sizeof halt);
  setenv("ZVNDRV_COM4", "sim", 1);
  ASSERT_EQ(TvxOpenCommonDriver(4, 96), kDriverOk);
  Bytes go = Bytes{0x60, 32} + Word(kProgram) + Bytes{0xFF, 'g'};
  ASSERT_EQ(TvxPutBlockCommonDriver(go.data(), static_cast<uint32_t>(go.size())), kDriverOk);
  uint8_t byte = 0xEE;
  ASSERT_EQ(TvxGetCharCommonDriver(&byte, 5000), kDriverOk);
  EXPECT_EQ(byte, 0);

  // A host polling for the stop sees time pass with every look while the target runs.
  uint32_t before = clock.NowMs();
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(TvxGetCheckCommonDriver(), 0);
  EXPECT_EQ(clock.NowMs() - before, 3000u);
  EXPECT_EQ(TvxGetCharCommonDriver(&byte, 15000), kDriverReceiveTimeout);

  ASSERT_EQ(TvxSendBreakCommonDriver(), kDriverOk);
  ASSERT_EQ(TvxGetCharCommonDriver(&byte, 5000), kDriverOk);
  EXPECT_EQ(byte, 254);
  TvxCloseCommonDriver();
  unsetenv("ZVNDRV_COM4");
}

}  // namespace
