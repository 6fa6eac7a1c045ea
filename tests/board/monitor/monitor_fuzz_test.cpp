// The board against hostile input: random byte sequences, random gaps and break signals, and
// commands with huge ranges. It must never crash or hang, its memory must stay bounded, and it
// must still answer a sync afterwards.
#include <gtest/gtest.h>

#include <random>

#include "tests/board/monitor/monitor_wire.h"

namespace {

using vboard_test::B;
using vboard_test::operator+;
using vboard_test::BoardLine;
using vboard_test::Bytes;
using vboard_test::Word;

// Input queue, reply backlog and one reply's worth of slack.
constexpr size_t kBufferBound =
    vboard::Board::kInputCapacity + vboard::Monitor::kOutputHighWater + 512;

class MonitorFuzz : public ::testing::Test, public BoardLine {
 protected:
  // Brings the board back to a known state: wait out any half command, stop a running target,
  // drain a long reply, and check it still syncs.
  void ExpectSyncAnswered() {
    board.Disconnect();
    now += 1000;
    Send(B({0xFE, 0xAA}));
    Bytes answer = Receive(100);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back(), 0xAA);
  }
};

TEST_F(MonitorFuzz, RandomBytesNeverCrashOrGrowTheBoard) {
  std::mt19937 random(850);
  // Command bytes are over-represented so that the random streams reach deep into commands.
  const Bytes commands = B({'@', 'A', 'B', 'C', 'D', 'E', 'F', 'Q', 'R', 'S',  'q',  'r',  0x60,
                            'a', 'b', 'g', 'U', 'w', '|', '}', '~', '{', 0xAA, 0xFE, 0x00, 0xFF});
  for (int round = 0; round < 100; ++round) {
    for (int i = 0; i < 2000; ++i) {
      uint32_t pick = random();
      uint8_t byte = (pick & 3) == 0 ? commands[(pick >> 2) % commands.size()]
                                     : static_cast<uint8_t>(pick >> 8);
      if ((pick >> 24) == 0) now += 300;  // now and then a gap that drops a half command
      if ((pick >> 20) == 1) board.Break(now);
      board.Write(&byte, 1, now);  // a full input queue refuses bytes, like an overrun
      if ((pick & 0x70) == 0) {
        uint8_t out[256];
        board.Poll(random() % 500, now);
        board.Read(out, random() % sizeof out, now);
      }
      ASSERT_LE(board.BufferedBytes(), kBufferBound);
    }
    ExpectSyncAnswered();
  }
}

TEST_F(MonitorFuzz, HugeRangesStreamWithinBoundedMemory) {
  // A block read of 4 GiB - 1 bytes: the reply streams as it is read.
  Send(B({'D'}) + Word(1) + Word(0) + B({1}));
  size_t total = 0;
  uint8_t out[4096];
  while (total < (size_t{8} << 20)) {
    size_t n = board.Read(out, sizeof out, now);
    ASSERT_GT(n, 0u);
    total += n;
    ASSERT_LE(board.BufferedBytes(), kBufferBound);
  }
  ExpectSyncAnswered();

  // A block write of 4 GiB - 1 bytes takes its data as it comes and stores nothing extra.
  Send(B({'E'}) + Word(0x00100000) + Word(0x000FFFFF) + B({1}));
  Bytes data(60000, 0xAB);
  for (int i = 0; i < 100; ++i) {
    Send(data);
    ASSERT_EQ(Receive(), Bytes{});
  }
  ExpectSyncAnswered();

  // A fill over the whole address space and a checksum over it finish in bounded time.
  Send(B({'F'}) + Word(0x00000010) + Word(0x00000000) + B({4}) + Word(0x01020304));
  Bytes acks = Receive();
  ASSERT_FALSE(acks.empty());
  EXPECT_EQ(acks.back(), 0);
  EXPECT_EQ(acks.size(), 4096u);  // one per MiB
  EXPECT_EQ(Ask(B({'~'}) + Word(1) + Word(0)).size(), 4u);
  EXPECT_EQ(Load(0x00100000, 4), B({4, 3, 2, 1}));
  ExpectSyncAnswered();
}

}  // namespace
