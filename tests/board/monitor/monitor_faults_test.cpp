// The board's fault settings: each makes the monitor misbehave in exactly one way, as often as
// its count says, and leaves the rest of the protocol intact.
#include <gtest/gtest.h>

#include "board/fault_options.h"
#include "tests/board/monitor/monitor_wire.h"

namespace {

using vboard_test::B;
using vboard_test::operator+;
using vboard_test::BoardLine;
using vboard_test::Bytes;
using vboard_test::Word;
using vboard_test::WordAt;

// Sets one fault at a time on a simulated board, sends it host commands and compares the reply
// bytes with what the fault should leave of them. Ask sends and collects at the current board
// time, which moves only when a test adds to now, so delays are exact. Faults are written straight
// into board.faults(). The last test instead checks the text form of the same settings through
// ParseFaultOption, with no board involved.
constexpr uint32_t kRam = 0x00100000;

// GoogleTest builds a new fixture for each test, so every test starts with its own board and no
// faults left over from another.
class MonitorFaults : public ::testing::Test, public BoardLine {};

TEST_F(MonitorFaults, SyncEchoOnlyOnTheNthTryOfEachRun) {
  board.faults().sync_echo_try = 3;
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Ask(B({0xFE})), Bytes{});
    EXPECT_EQ(Ask(B({0xAA})), Bytes{});
    EXPECT_EQ(Ask(B({0xAA})), Bytes{});
    EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
    // A fourth try stays silent too, so the setting picks exactly the third. The 0xFE opening the
    // second run must restart the count, or its tries would be numbers 5 to 7.
    EXPECT_EQ(Ask(B({0xAA})), Bytes{});
  }
}

TEST_F(MonitorFaults, SyncNeverEchoedCanBeAnsweredWithAnotherByte) {
  board.faults().sync_echo_try = -1;
  EXPECT_EQ(Ask(B({0xAA, 0xAA})), Bytes{});
  board.faults().sync_other_byte = 0x55;
  EXPECT_EQ(Ask(B({0xAA, 0xAA})), B({0x55, 0x55}));
}

TEST_F(MonitorFaults, WrongIdentityAndWrongChecksum) {
  board.faults().identity = 0x0850E201;
  EXPECT_EQ(WordAt(Ask(B({'|'})), 0), 0x0850E201u);

  // Fetched before the fault is set, so word 8 is the true checksum for the range given by words 0
  // and 4.
  Bytes rom = Ask(B({'}'}));
  board.faults().wrong_checksum = true;
  Bytes sum = Ask(B({'~'}) + Word(WordAt(rom, 0)) + Word(WordAt(rom, 4)));
  EXPECT_NE(WordAt(sum, 0), WordAt(rom, 8));
}

TEST_F(MonitorFaults, DroppedAcknowledgementsOfOneCommand) {
  board.faults().drop_ack_command = 'A';
  board.faults().drop_ack_count = 1;
  Bytes write = B({'A'}) + Word(kRam) + B({1, 0x42});
  EXPECT_EQ(Ask(B({'b'})), B({0}));  // other commands keep theirs
  EXPECT_EQ(Ask(write), Bytes{});
  EXPECT_EQ(Ask(B({'@'}) + Word(kRam) + B({1})), B({0x42}));  // the write itself happened
  EXPECT_EQ(Ask(write), B({0}));                              // the count is used up

  board.faults().drop_ack_command = 'F';
  // The count reached zero above, so it has to be set again for another command.
  board.faults().drop_ack_count = 1;
  EXPECT_EQ(Ask(B({'F'}) + Word(kRam) + Word(kRam + 4) + B({1, 7})), Bytes{});
}

TEST_F(MonitorFaults, StallInTheMiddleOfAReplyForAWhileOrForGood) {
  Bytes line;
  // Distinct values 1 to 16 show exactly where the reply is cut: 1 to 5 arrive, 6 to 16 are held.
  for (int i = 0; i < 16; ++i) line.push_back(static_cast<uint8_t>(i + 1));
  Store(kRam, line);
  Bytes read = B({'D'}) + Word(kRam) + Word(kRam + 16) + B({1});

  board.faults().stall_command = 'D';
  board.faults().stall_after_bytes = 5;
  board.faults().stall_ms = 100;
  board.faults().stall_count = 1;
  EXPECT_EQ(Ask(read), Bytes(line.begin(), line.begin() + 5));
  now += 99;
  EXPECT_EQ(Receive(), Bytes{});
  EXPECT_EQ(Ask(B({0xAA})), Bytes{});  // later replies wait behind the stalled one
  now += 1;
  EXPECT_EQ(Receive(), Bytes(line.begin() + 5, line.end()) + B({0xAA}));

  // Zero means no time limit: even 100000 ms later nothing more arrives.
  board.faults().stall_ms = 0;
  board.faults().stall_count = 1;
  EXPECT_EQ(Ask(read), Bytes(line.begin(), line.begin() + 5));
  now += 100000;
  EXPECT_EQ(Receive(), Bytes{});
  // The 11 bytes still held from the stalled reply do not appear in front of this one.
  EXPECT_EQ(Ask(read), line);  // the count is used up
}

TEST_F(MonitorFaults, StrayByteBeforeAReply) {
  board.faults().stray_command = '|';
  board.faults().stray_value = 0x5A;
  board.faults().stray_count = 1;
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
  Bytes identity = Ask(B({'|'}));
  // One stray byte plus the 8-byte identity; it must stop here on a mismatch because the next line
  // indexes without a bounds check.
  ASSERT_EQ(identity.size(), 9u);
  EXPECT_EQ(identity[0], 0x5A);
  EXPECT_EQ(WordAt(identity, 1), 0x0850E200u);
  EXPECT_EQ(Ask(B({'|'})).size(), 8u);
}

TEST(FaultOptions, CommandLineSettings) {
  vboard::BoardFaults faults;
  std::string error;
  EXPECT_TRUE(vboard::ParseFaultOption("sync-echo-try=3", &faults, &error));
  EXPECT_TRUE(vboard::ParseFaultOption("sync-other-byte=0x55", &faults, &error));
  EXPECT_TRUE(vboard::ParseFaultOption("identity=0x0850E201", &faults, &error));
  EXPECT_TRUE(vboard::ParseFaultOption("wrong-checksum", &faults, &error));
  EXPECT_TRUE(vboard::ParseFaultOption("drop-ack=A:2", &faults, &error));
  EXPECT_TRUE(vboard::ParseFaultOption("stall=D:5:100", &faults, &error));
  // The command may be given as a number: 0x7C is '|'. The value 90 is decimal, and 3 is the
  // count.
  EXPECT_TRUE(vboard::ParseFaultOption("stray=0x7C:90:3", &faults, &error));
  EXPECT_TRUE(vboard::ParseFaultOption("ignore-break", &faults, &error));
  EXPECT_EQ(faults.sync_echo_try, 3);
  EXPECT_EQ(faults.sync_other_byte, 0x55);
  EXPECT_EQ(faults.identity, 0x0850E201u);
  EXPECT_TRUE(faults.wrong_checksum);
  EXPECT_EQ(faults.drop_ack_command, 'A');
  EXPECT_EQ(faults.drop_ack_count, 2);
  EXPECT_EQ(faults.stall_command, 'D');
  EXPECT_EQ(faults.stall_after_bytes, 5u);
  EXPECT_EQ(faults.stall_ms, 100u);
  // The stall option above carries no count, and one stall is expected.
  EXPECT_EQ(faults.stall_count, 1);
  EXPECT_EQ(faults.stray_command, '|');
  EXPECT_EQ(faults.stray_value, 90);
  EXPECT_EQ(faults.stray_count, 3);
  EXPECT_TRUE(faults.ignore_break);

  // Among the refusals are 256, one past a byte's range, a value given to a plain switch, a stall
  // lacking its third field and a count of zero.
  for (const char* bad : {"sync-echo-try", "sync-other-byte=256", "identity=x", "wrong-checksum=1",
                          "drop-ack=", "stall=D:5", "stray=|", "frobnicate", "drop-ack=A:0"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(vboard::ParseFaultOption(bad, &faults, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
