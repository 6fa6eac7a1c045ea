// The monitor commands against the simulated board: the link read cache, block transfers with
// their head and tail units, fills, I/O and the register cache with its mirror.
#include "tests/target/link/link_fixture.h"

namespace link_test {
namespace {

constexpr uint32_t kRam = 0x00100000;

Bytes BlockRead(uint32_t start, uint32_t end) {
  return B({'D'}) + Word(start) + Word(end) + B({1});
}
Bytes BlockWrite(uint32_t start, uint32_t end) {
  return B({'E'}) + Word(start) + Word(end) + B({1});
}
Bytes UnitRead(uint32_t address, int size) { return B({'@'}) + Word(address) + B({size}); }
Bytes UnitWrite(uint32_t address, int value) { return B({'A'}) + Word(address) + B({1, value}); }

class CommandsTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    Connect();
    StartTranscript();
  }
};

TEST_F(CommandsTest, TwoByteReadsInOneLineCostOneLineRead) {
  uint32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(LinkReadUnit(0x1003, 1, &a), 0);
  ASSERT_EQ(LinkReadUnit(0x100C, 1, &b), 0);
  EXPECT_EQ(HostBytes(), BlockRead(0x1000, 0x1010));
  ASSERT_EQ(LinkReadUnit(0x1010, 1, &c), 0);
  EXPECT_EQ(HostBytes(), BlockRead(0x1000, 0x1010) + BlockRead(0x1010, 0x1020));
  EXPECT_EQ(a, board().memory().Read8(0x1003));
  EXPECT_EQ(b, board().memory().Read8(0x100C));
  EXPECT_EQ(c, board().memory().Read8(0x1010));
}

TEST_F(CommandsTest, UnitsThatCrossALineEndReturnTheTargetBytes) {
  for (uint32_t i = 0; i < 32; ++i)
    board().memory().Write8(kRam + i, static_cast<uint8_t>(0x10 + i));
  uint32_t value = 0;
  ASSERT_EQ(LinkReadUnit(kRam + 4, 1, &value), 0);  // the line kRam..kRam+15 is loaded
  ASSERT_EQ(LinkReadUnit(kRam + 0xE, 4, &value), 0);
  EXPECT_EQ(value, 0x21201F1Eu);
  ASSERT_EQ(LinkReadUnit(kRam + 0xF, 2, &value), 0);
  EXPECT_EQ(value, 0x201Fu);
  ASSERT_EQ(LinkReadUnit(kRam + 0xC, 4, &value), 0);  // the last word of the line: cached
  EXPECT_EQ(value, 0x1F1E1D1Cu);
  EXPECT_EQ(HostBytes(),
            BlockRead(kRam, kRam + 16) + UnitRead(kRam + 0xE, 4) + UnitRead(kRam + 0xF, 2));

  // The same through the API: the buffer holds the bytes in memory order.
  TvxAccessRecord record{4, 0, kRam + 0xE};
  uint32_t length = 4;
  uint8_t buffer[4] = {};
  ASSERT_EQ(TvxReadMemory(1, &record, &length, buffer), 0);
  EXPECT_EQ(Bytes(buffer, buffer + 4), B({0x1E, 0x1F, 0x20, 0x21}));
}

TEST_F(CommandsTest, WritesThatOverlapTheLineDropItOthersKeepIt) {
  uint32_t value = 0;
  ASSERT_EQ(LinkReadUnit(kRam + 3, 1, &value), 0);
  uint8_t byte = 0x5A;
  TvxAccessRecord outside{1, 0, kRam + 0x10};
  uint32_t length = 1;
  ASSERT_EQ(TvxWriteMemory(1, &outside, &length, &byte), 0);
  ASSERT_EQ(LinkReadUnit(kRam + 3, 1, &value), 0);
  EXPECT_EQ(Count(HostBytes(), 'D'), 1u);  // still the first line read

  TvxAccessRecord inside{1, 0, kRam + 0xF};
  ASSERT_EQ(TvxWriteMemory(1, &inside, &length, &byte), 0);
  ASSERT_EQ(LinkReadUnit(kRam + 0xF, 1, &value), 0);
  EXPECT_EQ(value, 0x5Au);
  EXPECT_EQ(Count(HostBytes(), 'D'), 2u);

  // A fill that wraps into the line from below also drops it.
  ASSERT_EQ(LinkReadUnit(kRam + 3, 1, &value), 0);
  TvxAccessRecord fill{1, 0, kRam - 8};
  uint8_t pattern = 0x77;
  ASSERT_EQ(TvxFillMemory(1, &fill, 9, 1, &pattern), 0);
  ASSERT_EQ(LinkReadUnit(kRam, 1, &value), 0);
  EXPECT_EQ(value, 0x77u);
}

TEST_F(CommandsTest, ALineAtTheTopOfMemoryEndsAtZero) {
  uint32_t value = 0;
  ASSERT_EQ(LinkReadUnit(0xFFFFFFF4, 1, &value), 0);
  EXPECT_EQ(HostBytes(), BlockRead(0xFFFFFFF0, 0));
}

TEST_F(CommandsTest, BlockWriteGoesInAcknowledgedChunksOf256) {
  Bytes data(600);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_EQ(ZvnSndBlock(kRam, data.data(), 600, 1), 0);
  const Bytes sent = HostBytes();
  const Bytes expected = BlockWrite(kRam, kRam + 256) + Bytes(data.begin(), data.begin() + 256) +
                         BlockWrite(kRam + 256, kRam + 512) +
                         Bytes(data.begin() + 256, data.begin() + 512) +
                         BlockWrite(kRam + 512, kRam + 600) + Bytes(data.begin() + 512, data.end());
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(board().transcript().ToHost().size(), 3u);  // one acknowledgement per chunk
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(board().memory().Read8(kRam + i), data[i]);
}

TEST_F(CommandsTest, BlockReadSendsHeadAndTailUnitsSingly) {
  uint8_t buffer[10] = {};
  ASSERT_EQ(ZvnRcvBlock(0x1001, buffer, 10, 4), 0);
  EXPECT_EQ(HostBytes(), UnitRead(0x1001, 1) + UnitRead(0x1002, 1) + UnitRead(0x1003, 1) +
                             BlockRead(0x1004, 0x1008) + UnitRead(0x1008, 1) + UnitRead(0x1009, 1) +
                             UnitRead(0x100A, 1));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(buffer[i], board().memory().Read8(0x1001 + i));
}

TEST_F(CommandsTest, BlockWriteHeadIsTheLowAddressBits) {
  const Bytes data = B({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ASSERT_EQ(ZvnSndBlock(kRam + 1, data.data(), 10, 4), 0);
  // Head: start & 3 = 1 byte; tail: (start + 10) & 3 = 3 bytes; 6 bytes in one chunk.
  EXPECT_EQ(HostBytes(), UnitWrite(kRam + 1, 1) + BlockWrite(kRam + 2, kRam + 8) +
                             Bytes(data.begin() + 1, data.begin() + 7) + UnitWrite(kRam + 8, 8) +
                             UnitWrite(kRam + 9, 9) + UnitWrite(kRam + 10, 10));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(board().memory().Read8(kRam + 1 + i), data[i]);
}

TEST_F(CommandsTest, ShortTransfersNeverTouchBytesPastTheirLength) {
  // Two bytes with unit 4 at an address whose head would be three bytes.
  board().memory().Write8(kRam + 1, 0xAB);
  board().memory().Write8(kRam + 2, 0xCD);
  uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(ZvnRcvBlock(kRam + 1, buffer, 2, 4), 0);
  EXPECT_EQ(Bytes(buffer, buffer + 4), B({0xAB, 0xCD, 0xEE, 0xEE}));
  const Bytes two = B({0x11, 0x22});
  ASSERT_EQ(ZvnSndBlock(kRam + 5, two.data(), 2, 4), 0);
  EXPECT_EQ(board().memory().Read32(kRam + 4), 0x00221100u);
}

TEST_F(CommandsTest, LargeReadsAreSplitSoEachPieceCrossesASlowLineInTime) {
  const uint32_t size = 5 * kBlockReadChunk + 100;
  std::vector<uint8_t> buffer(size);
  for (uint32_t i = 0; i < size; ++i)
    board().memory().Write8(kRam + i, static_cast<uint8_t>(i ^ (i >> 8)));
  ASSERT_EQ(ZvnRcvBlock(kRam, buffer.data(), size, 1), 0);
  for (uint32_t i = 0; i < size; ++i) ASSERT_EQ(buffer[i], static_cast<uint8_t>(i ^ (i >> 8)));
  const auto reads = CommandsOf(HostBytes(), 'D');
  ASSERT_EQ(reads.size(), 6u);
  for (size_t i = 0; i < reads.size(); ++i) {
    EXPECT_EQ(reads[i].Address(), kRam + i * kBlockReadChunk);
    EXPECT_EQ(WordAt(reads[i].params, 4) - reads[i].Address(), i < 5 ? kBlockReadChunk : 100u);
  }
}

TEST_F(CommandsTest, FillsWithOneUnitAndWithLongerPatterns) {
  ASSERT_EQ(LinkFill(kRam, 0xBEEF, 0x40, 2), 0);
  for (uint32_t i = 0; i < 0x40; i += 2) ASSERT_EQ(Peek16(kRam + i), 0xBEEF);

  // A pattern of 3 bytes over 8: 'E' with the unit as size byte and the pattern cut at the end.
  StartTranscript();
  TvxAccessRecord record{1, 0, kRam + 0x100};
  const Bytes pattern = B({0xA1, 0xB2, 0xC3});
  ASSERT_EQ(TvxFillMemory(1, &record, 8, 3, pattern.data()), 0);
  EXPECT_EQ(HostBytes(), B({'E'}) + Word(kRam + 0x100) + Word(kRam + 0x108) + B({1}) + pattern +
                             pattern + B({0xA1, 0xB2}));
  EXPECT_EQ(board().memory().Read8(kRam + 0x107), 0xB2);

  // No pattern: an empty block, acknowledged at once.
  StartTranscript();
  const uint32_t before = TickCount();
  ASSERT_EQ(TvxFillMemory(1, &record, 8, 0, pattern.data()), 0);
  EXPECT_EQ(HostBytes(), B({'E'}) + Word(kRam + 0x100) + Word(kRam + 0x100) + B({1}));
  EXPECT_LT(TickCount() - before, kLinkByteTimeoutMs);
}

TEST_F(CommandsTest, UnitNormalisationOfTheMemoryEntries) {
  struct Case {
    uint16_t unit;
    uint32_t length;
    uint16_t unit_after;
    Bytes wire;
  } cases[] = {
      {4, 2, 1, BlockRead(kRam, kRam + 2)},  // length below the unit: a byte block
      {8, 8, 1, BlockRead(kRam, kRam + 8)},  // 8 and 8: one block of unit 1
      {2, 2, 2, UnitRead(kRam, 2)},          // one unit (the line load: see the cache tests)
      {3, 3, 3, BlockRead(kRam, kRam + 3)},  // a unit the monitor has no size for: a block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EnableLinkReadCache(false);
    StartTranscript();
    TvxAccessRecord record{c.unit, 0, kRam};
    uint32_t length = c.length;
    uint8_t buffer[8] = {};
    ASSERT_EQ(TvxReadMemory(1, &record, &length, buffer), 0);
    EXPECT_EQ(record.unit, c.unit_after);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(HostBytes(), c.wire);
  }
}

TEST_F(CommandsTest, IoMovesUnitAfterUnitAndBytesForUnit8) {
  const uint32_t io = 0xFFFFF100;
  TvxAccessRecord words{4, 0, io};
  uint32_t length = 8;
  const Bytes data = B({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(TvxOutIo(1, &words, &length, data.data()), 0);
  EXPECT_EQ(Count(HostBytes(), 'C'), 2u);
  StartTranscript();
  TvxAccessRecord bytes{8, 0, io};
  uint8_t buffer[9] = {};
  length = 8;
  ASSERT_EQ(TvxInIo(1, &bytes, &length, buffer), 0);
  EXPECT_EQ(Count(HostBytes(), 'B'), 8u);
  EXPECT_EQ(Bytes(buffer, buffer + 8), data);
  EXPECT_EQ(buffer[8], 0);
  // Three bytes with unit 2: one half-word, then the last byte alone.
  StartTranscript();
  TvxAccessRecord halves{2, 0, io};
  length = 3;
  ASSERT_EQ(TvxInIo(1, &halves, &length, buffer), 0);
  EXPECT_EQ(HostBytes(), B({'B'}) + Word(io) + B({2, 'B'}) + Word(io + 2) + B({1}));
}

TEST_F(CommandsTest, RegisterCacheSendsOnlyChangedSlotsInAscendingOrder) {
  // After the connect the cache holds the board's registers, with PC and SP set to the
  // defaults (not yet sent).
  EXPECT_EQ(LinkRegisterCache[kLinkPcSlot].value, kDefaultInitPc);
  EXPECT_EQ(LinkRegisterCache[kLinkSpSlot].value, kDefaultInitSp);
  EXPECT_EQ(LinkRegisterMirror[kLinkPcSlot].value, vboard::kResetAddress);
  LinkRegisterCache[20].value = 0x2020;
  LinkRegisterCache[1].value = 0x0101;
  LinkRegisterCache[kLinkSystemSlotBase + kSysCtbp].value = 0x00100000;
  ASSERT_EQ(LinkWriteGeneralRegisters(), 0);
  ASSERT_EQ(LinkWriteSystemRegisters(), 0);
  EXPECT_EQ(HostBytes(), B({0x60, 1}) + Word(0x0101) + B({3}) + Word(kDefaultInitSp) + B({20}) +
                             Word(0x2020) + B({32}) + Word(kDefaultInitPc) + B({0xFF}) +
                             B({'a', kSysCtbp}) + Word(0x00100000) + B({0xFF}));
  // The mirror is left alone: it is refreshed by the next read.
  EXPECT_EQ(LinkRegisterMirror[1].value, 0u);
  EXPECT_EQ(board().cpu().regs().r[1], 0x0101u);
  EXPECT_EQ(board().cpu().regs().pc, kDefaultInitPc);
  ASSERT_EQ(LinkReadGeneralRegisters(), 0);
  EXPECT_EQ(LinkRegisterMirror[1].value, 0x0101u);

  // Nothing changed: only the end byte.
  StartTranscript();
  ASSERT_EQ(LinkWriteGeneralRegisters(), 0);
  EXPECT_EQ(HostBytes(), B({0x60, 0xFF}));
}

TEST_F(CommandsTest, SetRegisterSendsOnlyAChangedSlotAndUpdatesTheMirror) {
  ASSERT_EQ(LinkSetRegister(kLinkPcSlot), 0);  // PC differs from the mirror after the reset
  LinkRegisterCache[kLinkSystemSlotBase + kSysEipc].value = 0x1234;
  ASSERT_EQ(LinkSetRegister(kLinkSystemSlotBase + kSysEipc), 0);
  ASSERT_EQ(LinkSetRegister(7), 0);  // unchanged: nothing
  EXPECT_EQ(HostBytes(), B({'Q', 32}) + Word(kDefaultInitPc) + B({'Q', 0x80}) + Word(0x1234));
  EXPECT_EQ(LinkRegisterMirror[kLinkPcSlot].value, kDefaultInitPc);
  EXPECT_EQ(board().cpu().regs().sr[vboard::kEIPC], 0x1234u);
}

TEST_F(CommandsTest, ResetRegisterCacheTakesTheConfigurationsInitialValues) {
  SetTvxInitialRegistersHook([](TvxInitialRegisters* out) {
    out->pc = 0x00101000;
    out->pc_present = 1;
    out->sp_present = 0;
  });
  board().cpu().regs().r[9] = 99;
  StartTranscript();
  ASSERT_EQ(ResetRegisterCache(), 0);
  EXPECT_EQ(HostBytes(), B({'r', 'q'}));
  EXPECT_EQ(LinkRegisterCache[9].value, 99u);
  EXPECT_EQ(LinkRegisterMirror[9].value, 99u);
  EXPECT_EQ(LinkRegisterCache[kLinkPcSlot].value, 0x00101000u);
  EXPECT_EQ(LinkRegisterCache[kLinkSpSlot].value, kDefaultInitSp);
}

}  // namespace
}  // namespace link_test
