// The ROM monitor's answers to each command of the link protocol, byte for byte, on a board
// driven directly with scripted board time.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "board/monitor.h"
#include "tests/board/monitor/monitor_wire.h"

namespace {

using vboard_test::B;
using vboard_test::operator+;
using vboard_test::BoardLine;
using vboard_test::Bytes;
using vboard_test::Half;
using vboard_test::Value;
using vboard_test::Word;
using vboard_test::WordAt;

constexpr uint32_t kRam = 0x00100000;
constexpr uint32_t kRam2 = 0x00400000;
constexpr uint32_t kHole = 0x00200000;

class MonitorCommands : public ::testing::Test, public BoardLine {};

TEST_F(MonitorCommands, IdentityNamesTheBoardAndItsBlockHoldsThreeStrings) {
  Bytes answer = Ask(B({'|'}));
  ASSERT_EQ(answer.size(), 8u);
  EXPECT_EQ(answer, Word(0x0850E200) + Word(vboard::kIdentityBlockAddress));

  Bytes block = Load(WordAt(answer, 4), 128);
  ASSERT_EQ(block.size(), 128u);
  std::string strings[3];
  size_t at = 0;
  for (std::string& s : strings) {
    const char* text = reinterpret_cast<const char*>(block.data() + at);
    s = std::string(text, strnlen(text, block.size() - at));
    at += s.size() + 1;
    ASSERT_LE(at, block.size());
  }
  EXPECT_EQ(strings[0], vboard::kBoardName);
  EXPECT_EQ(strings[1], vboard::kMonitorVersion);
  EXPECT_EQ(strings[2], vboard::kMonitorDate);
  EXPECT_FALSE(strings[0].empty() || strings[1].empty() || strings[2].empty());
}

TEST_F(MonitorCommands, ComputedRomChecksumEqualsTheStoredOneAndIsTheByteSum) {
  Bytes rom = Ask(B({'}'}));
  ASSERT_EQ(rom.size(), 12u);
  uint32_t start = WordAt(rom, 0), end = WordAt(rom, 4), stored = WordAt(rom, 8);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0x00040000u);

  Bytes computed = Ask(B({'~'}) + Word(start) + Word(end));
  EXPECT_EQ(computed, Word(stored));

  // The rule is the 32-bit sum of the bytes: the identity block is all there is in the ROM.
  uint32_t sum = 0;
  for (uint8_t b : Load(start, end - start)) sum += b;
  EXPECT_EQ(sum, stored);

  // A hole reads as 0xFF, so its sum is known; an empty range sums to 0.
  EXPECT_EQ(Ask(B({'~'}) + Word(0x00040000) + Word(0x00100000)), Word(0xFFu * 0xC0000u));
  EXPECT_EQ(Ask(B({'~'}) + Word(0x1234) + Word(0x1234)), Word(0));
}

TEST_F(MonitorCommands, ChecksumOfRamIsTheSumOfWhatLoadsReadThere) {
  // Bytes on both sides of a 64 KiB page boundary of the external RAM, in the internal RAM and
  // in the peripheral area, whose page shares storage with it; each range as the sum of the
  // bytes the load command reads back.
  Store(kRam + 0xFFF0, B({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,
                          0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93}));
  Store(0xFFFFC000, B({0xF1, 0xF2, 0xF3}));
  Store(0xFFFFEFFC, B({0xE1, 0xE2, 0xE3, 0xE4}));
  const std::pair<uint32_t, uint32_t> ranges[] = {
      {kRam + 0xFFF0, kRam + 0x10004},  // across the page boundary
      {kRam + 0xFFF8, kRam + 0x20000},  // partial page, then a whole one
      {0xFFFFBFF0, 0xFFFFC010},         // the hole below the internal RAM, then into it
      {0xFFFFEFF0, 0xFFFFF010},         // the internal RAM's end, then the peripheral area
  };
  for (const auto& [start, end] : ranges) {
    uint32_t sum = 0;
    for (uint8_t b : Load(start, end - start)) sum += b;
    EXPECT_NE(sum, 0u) << std::hex << start;
    EXPECT_EQ(Ask(B({'~'}) + Word(start) + Word(end)), Word(sum)) << std::hex << start;
  }
}

TEST_F(MonitorCommands, RomAndHolesIgnoreWritesAndHolesReadAsFF) {
  Bytes before = Load(0x100, 4);
  EXPECT_EQ(Ask(B({'A'}) + Word(0x100) + B({4}) + Word(0x12345678)).size(), 1u);
  EXPECT_EQ(Load(0x100, 4), before);
  Store(kHole, B({1, 2, 3}));
  EXPECT_EQ(Load(kHole, 3), B({0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Ask(B({'@'}) + Word(0x80000000) + B({4})), B({0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(MonitorCommands, UnitReadsAndWritesAtAnyAlignment) {
  Store(kRam, B({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
  struct Case {
    uint32_t address;
    int size_byte;
    Bytes expected;
  } cases[] = {
      {kRam + 1, 4, B({0x11, 0x12, 0x13, 0x14})},  // unaligned word
      {kRam + 3, 2, B({0x13, 0x14})},              // unaligned half-word
      {kRam + 5, 1, B({0x15})},
      {kRam + 2, 3, B({0x12})},  // any other unit is 1
      {kRam + 2, 0, B({0x12})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(Ask(B({'@'}) + Word(c.address) + B({c.size_byte})), c.expected);
    EXPECT_EQ(Ask(B({'B'}) + Word(c.address) + B({c.size_byte})), c.expected);
  }

  EXPECT_EQ(Ask(B({'A'}) + Word(kRam + 3) + B({4}) + Word(0xA1B2C3D4)), B({0}));
  EXPECT_EQ(Ask(B({'C'}) + Word(kRam + 1) + B({2}) + Half(0xFEAA)), B({0}));
  EXPECT_EQ(Ask(B({'A'}) + Word(kRam + 7) + B({9}) + B({0xEE})), B({0}));
  EXPECT_EQ(Load(kRam, 8), B({0x10, 0xAA, 0xFE, 0xD4, 0xC3, 0xB2, 0xA1, 0xEE}));
}

TEST_F(MonitorCommands, BlockReadSendsExactlyTheRangeWithTheEndTakenModulo2To32) {
  // Empty range: nothing at all, and the next command is answered at once.
  Send(B({'D'}) + Word(kRam) + Word(kRam) + B({1}));
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));

  // A line at the top of the address space arrives as A2 = 0.
  Bytes line;
  for (int i = 0; i < 16; ++i) line.push_back(static_cast<uint8_t>(0xF0 + i));
  EXPECT_EQ(Ask(B({'E'}) + Word(0xFFFFFFF0) + Word(0) + B({1}) + line), B({0}));
  EXPECT_EQ(Ask(B({'D'}) + Word(0xFFFFFFF0) + Word(0) + B({4})), line);

  // A range over the end of a RAM continues with the hole's 0xFF bytes.
  Store(0x001FFFFE, B({0x5A, 0xA5}));
  EXPECT_EQ(Load(0x001FFFFE, 4), B({0x5A, 0xA5, 0xFF, 0xFF}));
}

TEST_F(MonitorCommands, BlockWriteStreamsAnyLengthAndAcknowledgesOnceAtTheEnd) {
  Bytes data;
  for (int i = 0; i < 1000; ++i) data.push_back(static_cast<uint8_t>(i * 7 + (i >> 8)));
  Send(B({'E'}) + Word(kRam2) + Word(kRam2 + 1000) + B({1}));
  // Bytes that look like commands (sync, attention, register reads) are data inside it.
  Bytes first(data.begin(), data.begin() + 600);
  first[10] = 0xAA, first[11] = 0xFE, first[12] = 'q', first[13] = '|';
  data[10] = 0xAA, data[11] = 0xFE, data[12] = 'q', data[13] = '|';
  EXPECT_EQ(Ask(first), Bytes{});  // no acknowledgement before the last byte
  EXPECT_EQ(Ask(Bytes(data.begin() + 600, data.end())), B({0}));
  EXPECT_EQ(Load(kRam2, 1000), data);

  // Zero length: acknowledged at once, no data taken.
  EXPECT_EQ(Ask(B({'E'}) + Word(kRam) + Word(kRam) + B({1})), B({0}));
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
}

TEST_F(MonitorCommands, FillRepeatsThePatternAndEndsItsAcknowledgementsWithZero) {
  // Short fill: one acknowledgement 0; the pattern starts at the first address.
  EXPECT_EQ(Ask(B({'F'}) + Word(kRam + 1) + Word(kRam + 8) + B({4}) + Word(0x44332211)), B({0}));
  EXPECT_EQ(Load(kRam, 9), B({0, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0}));
  EXPECT_EQ(Ask(B({'F'}) + Word(kRam) + Word(kRam + 3) + B({2}) + Half(0xBBAA)), B({0}));
  EXPECT_EQ(Load(kRam, 4), B({0xAA, 0xBB, 0xAA, 0x33}));
  EXPECT_EQ(Ask(B({'F'}) + Word(kRam) + Word(kRam) + B({1}) + B({0x77})), B({0}));
  EXPECT_EQ(Load(kRam, 1), B({0xAA}));

  // A long fill over RAM, a hole and the next RAM: several acknowledgements, all but the
  // last nonzero; the hole stays unmapped.
  uint32_t start = 0x001F0000, end = 0x00400010;
  Bytes acks = Ask(B({'F'}) + Word(start) + Word(end) + B({1}) + B({0x5C}));
  ASSERT_GE(acks.size(), 2u);
  EXPECT_EQ(acks.back(), 0);
  for (size_t i = 0; i + 1 < acks.size(); ++i) EXPECT_NE(acks[i], 0) << i;
  EXPECT_EQ(Load(0x001FFFFF, 2), B({0x5C, 0xFF}));
  EXPECT_EQ(Load(0x0040000F, 2), B({0x5C, 0x00}));
  EXPECT_EQ(Load(0x001EFFFF, 2), B({0x00, 0x5C}));
}

TEST_F(MonitorCommands, ExchangeAndRestoreHalfWordsAnswerTheOldValue) {
  Store(kRam2 + 0x20, B({0x34, 0x12}));
  EXPECT_EQ(Ask(B({'R'}) + Word(kRam2 + 0x20) + B({2}) + Half(0xC840)), Half(0x1234));
  EXPECT_EQ(Load(kRam2 + 0x20, 2), Half(0xC840));
  EXPECT_EQ(Ask(B({'S'}) + Word(kRam2 + 0x20) + B({2}) + Half(0x1234)), Half(0xC840));
  EXPECT_EQ(Load(kRam2 + 0x20, 2), Half(0x1234));

  // In the ROM the break instruction does not take: the host's check will see it.
  Bytes rom = Load(0x200, 2);
  EXPECT_EQ(Ask(B({'R'}) + Word(0x200) + B({2}) + Half(0xC840)), rom);
  EXPECT_EQ(Load(0x200, 2), rom);
}

// Reads 'q' or 'r' into {index, value} pairs, checking the end byte.
std::vector<std::pair<int, uint32_t>> Pairs(const Bytes& answer) {
  std::vector<std::pair<int, uint32_t>> pairs;
  size_t at = 0;
  while (at < answer.size() && answer[at] != 0xFF) {
    pairs.emplace_back(answer[at], WordAt(answer, at + 1));
    at += 5;
  }
  EXPECT_EQ(at + 1, answer.size()) << "the end byte 0xFF must close the answer";
  return pairs;
}

TEST_F(MonitorCommands, GeneralRegistersTravelAsPairsAndR0StaysZero) {
  Bytes pairs = B({0}) + Word(0xDEAD) + B({1}) + Word(0x11111111) + B({31}) + Word(0x31313131) +
                B({32}) + Word(kRam2 + 4) + B({33}) + Word(0x33) + B({0x80}) + Word(0x80);
  EXPECT_EQ(Ask(B({0x60}) + pairs + B({0xFF})), B({0}));
  EXPECT_EQ(Ask(B({'Q'}) + B({3}) + Word(0x004F7FF0)), B({0}));
  EXPECT_EQ(Ask(B({'Q'}) + B({0}) + Word(0xBEEF)), B({0}));
  EXPECT_EQ(Ask(B({0x60}) + B({0xFF})), B({0}));  // no pairs at all

  auto regs = Pairs(Ask(B({'q'})));
  ASSERT_EQ(regs.size(), 33u);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(regs[i].first, i);
  EXPECT_EQ(regs[0].second, 0u);
  EXPECT_EQ(regs[1].second, 0x11111111u);
  EXPECT_EQ(regs[3].second, 0x004F7FF0u);
  EXPECT_EQ(regs[31].second, 0x31313131u);
  EXPECT_EQ(regs[32].second, kRam2 + 4);
}

TEST_F(MonitorCommands, SystemRegistersAreTheOnesTheCpuHas) {
  Bytes pairs = B({5}) + Word(0x25) + B({20}) + Word(kRam2 + 0x100) + B({6}) + Word(6) + B({31}) +
                Word(31) + B({0}) + Word(0xE1);
  EXPECT_EQ(Ask(B({'a'}) + pairs + B({0xFF})), B({0}));
  EXPECT_EQ(Ask(B({'Q'}) + B({0x80 + 16}) + Word(0xC7C7)), B({0}));  // CTPC
  EXPECT_EQ(Ask(B({'Q'}) + B({0x80 + 25}) + Word(0x2525)), B({0}));  // none: ignored
  EXPECT_EQ(Ask(B({'Q'}) + B({0x40}) + Word(0x4040)), B({0}));       // no such register

  auto regs = Pairs(Ask(B({'r'})));
  std::vector<int> indexes;
  for (auto& [index, value] : regs) indexes.push_back(index);
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20}));
  std::map<int, uint32_t> values(regs.begin(), regs.end());
  EXPECT_EQ(values[0], 0xE1u);
  EXPECT_EQ(values[5], 0x25u);
  EXPECT_EQ(values[16], 0xC7C7u);
  EXPECT_EQ(values[20], kRam2 + 0x100);
}

TEST_F(MonitorCommands, SyncIsEchoedOncePerByteAndTheQuietBytesSayNothing) {
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
  EXPECT_EQ(Ask(B({0xAA, 0xAA, 0xAA})), B({0xAA, 0xAA, 0xAA}));
  // Attention, the two zero bytes, '{', unknown command bytes: silent, and nothing pending.
  EXPECT_EQ(Ask(B({0xFE, 0x00, 0x00, '{', 'Z', 0x01, 0x7F, 0xC3})), Bytes{});
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
  EXPECT_EQ(Ask(B({'b', 'U', 'w'})), B({0, 0, 0}));
}

TEST_F(MonitorCommands, BreakSignalWhileStoppedIsIgnored) {
  board.Break(now);
  EXPECT_EQ(Receive(), Bytes{});
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
}

TEST_F(MonitorCommands, HalfReceivedCommandIsDroppedAfter250Ms) {
  Store(kRam, B({0x42}));
  // Within 250 ms the bytes still belong to the command.
  Send(B({'@'}) + Word(kRam));
  now += 250;
  EXPECT_EQ(Ask(B({1})), B({0x42}));

  // More than 250 ms: the command is gone and the next byte starts a new one.
  Send(B({'@'}) + Half(kRam));
  now += 251;
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
  Send(B({'E'}) + Word(kRam) + Word(kRam + 4) + B({1}) + B({9}));
  now += 300;
  EXPECT_EQ(Ask(B({'@'}) + Word(kRam) + B({1})), B({9}));
}

TEST_F(MonitorCommands, DisconnectDropsHalfCommandsAndUnsentReplies) {
  Send(B({'|'}));
  Send(B({'@', 0x00}));
  board.Disconnect();
  EXPECT_EQ(Receive(), Bytes{});
  EXPECT_EQ(Ask(B({0xAA})), B({0xAA}));
}

}  // namespace
