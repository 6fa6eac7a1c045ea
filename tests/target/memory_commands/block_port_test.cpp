// Move, fill, search, compare and the port commands through the engine on the built-in board.
#include <gtest/gtest.h>

#include <string>

#include "engine/subsystem_hooks.h"
#include "platform/clock.h"
#include "target/access/target_access.h"
#include "tests/support/target_test_support.h"

namespace {

// Types command lines into the engine and checks both the text that comes back and the bytes on
// the board. Poke and Peek prepare and inspect memory around the commands, and Run returns the
// echoed line, the output and the prompt. A command that repeats or takes long leaves the host
// busy when Run returns; the test then types a key and collects the remaining output. Addresses in
// command lines are hexadecimal, so 101000 is kRam + 0x1000.
constexpr uint32_t kRam = 0x00100000;

class BlockPortTest : public ::testing::Test {
 protected:
  // Values wrap after 255, so a long block repeats every 256 bytes; a shift by the 16 bytes used
  // in the move tests still shows.
  std::vector<uint8_t> Sequence(int count, int start = 0) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(start + i));
    return bytes;
  }
  // Belongs to the fixture, which GoogleTest builds anew for each test, so no memory or port
  // contents carry over.
  targettest::EngineOnBoard engine_;
};

// The destination starts 16 bytes into the source. Copying upwards from the first byte would
// overwrite source bytes before they are read and repeat the first 16 throughout.
TEST_F(BlockPortTest, MoveUpIntoAnOverlappingRangeKeepsTheBlockIntact) {
  engine_.Poke(kRam + 0x1000, Sequence(256));
  EXPECT_EQ(engine_.Run("M 101000,1010FF,101010"), "M 101000,1010FF,101010\n>");
  EXPECT_EQ(engine_.Peek(kRam + 0x1010, 256), Sequence(256));
  // These bytes lie below the destination and must be left alone.
  EXPECT_EQ(engine_.Peek(kRam + 0x1000, 16), Sequence(16));
}

// The opposite overlap, which a copy from the last byte downwards would spoil. 102010 to 102267 is
// 600 bytes, both ends included.
TEST_F(BlockPortTest, MoveDownIntoAnOverlappingRangeKeepsTheBlockIntact) {
  engine_.Poke(kRam + 0x2010, Sequence(600, 7));
  engine_.Run("M 102010,102267,102000");
  EXPECT_EQ(engine_.Peek(kRam + 0x2000, 600), Sequence(600, 7));
}

TEST_F(BlockPortTest, FillWithOneValueAndWithAPattern) {
  engine_.Run("F 100000,10000F,AA");
  // The 17th byte shows that the fill stops at its inclusive end address.
  EXPECT_EQ(engine_.Peek(kRam, 17),
            (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                                  0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x00}));
  // Eight bytes hold four half-words but the pattern has three, so it starts again with 1234. Each
  // is stored low byte first.
  engine_.Run("FW 100020,100027,1234,5678,9ABC");
  EXPECT_EQ(engine_.Peek(kRam + 0x20, 9),
            (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0x34, 0x12, 0x00}));
}

TEST_F(BlockPortTest, SearchPrintsEachMatchAndSaysWhenThereIsNone) {
  // The pair 12 34 stands at offsets 0 and 3; the last 12 is followed by another value and must
  // not match. As a half-word the pair reads 3412, and the one at the odd offset 3 is then passed
  // over.
  engine_.Poke(kRam + 0x3000, {0x12, 0x34, 0x00, 0x12, 0x34, 0x12});
  EXPECT_EQ(engine_.Run("S 103000,10300F,12,34"), "S 103000,10300F,12,34\n00103000 00103003 \n>");
  std::string out = engine_.Run("S 103000,10300F,99");
  EXPECT_EQ(out, "S 103000,10300F,99\n サーチ データは見つかりません\n>");
  // Half-words are looked for at even steps.
  EXPECT_EQ(engine_.Run("SW 103000,10300F,3412"), "SW 103000,10300F,3412\n00103000 \n>");
}

TEST_F(BlockPortTest, CompareWithOneDifference) {
  engine_.Poke(kRam + 0x4000, Sequence(16));
  engine_.Poke(kRam + 0x5000, Sequence(16));
  // Offset 7 is the single difference. The second compare below ends at offset 6, just before it,
  // and so reports a full match.
  engine_.Poke(kRam + 0x5007, {0xEE});
  EXPECT_EQ(engine_.Run("C 104000,10400F,105000"),
            "C 104000,10400F,105000\n Ｃｏｍｐａｒｅ 開始\n00104007  07  EE  00105007 \n"
            " Ｃｏｍｐａｒｅ 終了\n>");
  EXPECT_EQ(engine_.Run("C 104000,104006,105000"),
            "C 104000,104006,105000\n Ｃｏｍｐａｒｅ 開始\n Ｃｏｍｐａｒｅ ＯＫ\n>");
}

TEST_F(BlockPortTest, BadArgumentsAndAddressesOutsideTheMap) {
  // A range that ends below its start, a fill without data, and the letters L and A, which these
  // commands refuse, all give the same address error.
  for (const char* line :
       {"M 101000,100000,0", "F 100000,10000F", "FL 100000,10000F,1", "SA 100000,10000F,1"}) {
    std::string out = engine_.Run(line);
    EXPECT_NE(out.find("アドレス指定が誤りです"), std::string::npos) << line << out;
  }
  // A well-formed range where no memory is mapped gets a different message from a badly written
  // one.
  std::string out = engine_.Run("C 200000,20000F,100000");
  EXPECT_EQ(out, "C 200000,20000F,100000\nバス／アドレス／マップエラー\n>");
  Hooks.PollBackgroundRun = [](int) { return 0; };  // a background run as the commands see it
  TargetRunState = 1;
  out = engine_.Run("M 100000,10000F,100100");
  // This is a global that outlives the fixture, so it goes back to 0 before later tests run their
  // commands.
  TargetRunState = 0;
  EXPECT_NE(out.find("ターゲット実行中は使用できません"), std::string::npos) << out;
}

TEST_F(BlockPortTest, PortOutputThenInputOverARange) {
  EXPECT_EQ(engine_.Run("POW FFFFF010,A55A"), "POW FFFFF010,A55A\n>");
  EXPECT_EQ(engine_.Run("POB FFFFF012,81"), "POB FFFFF012,81\n>");
  // The byte 81 reads back as the half-word 0081 because the port above it is still zero. The
  // 32-bit read further down joins both half-words, the lower address in the low half: 0081A55A.
  EXPECT_EQ(engine_.Run("PIW FFFFF010,FFFFF013"),
            "PIW FFFFF010,FFFFF013\n"
            "address  : data     : bit data\n"
            "FFFFF010   A55A       1010 0101 0101 1010\n"
            "FFFFF012   0081       0000 0000 1000 0001\n"
            ">");
  EXPECT_EQ(engine_.Run("PID FFFFF010"),
            "PID FFFFF010\naddress  : data     : bit data\n"
            "FFFFF010   0081A55A   0000 0000 1000 0001 1010 0101 0101 1010\n>");
  EXPECT_EQ(engine_.Run("PI FFFFF012"),
            "PI FFFFF012\naddress  : data     : bit data\nFFFFF012    81        1000 0001\n>");
}

TEST_F(BlockPortTest, PortSizesNeedAlignedAddresses) {
  // FFFFF012 is even but no multiple of four, which is too little for PID. The PIS address is
  // aligned, so there it is the size letter that is refused.
  for (const char* line : {"PIW FFFFF011", "PID FFFFF012", "POW FFFFF001,1", "PIS FFFFF000"}) {
    std::string out = engine_.Run(line);
    EXPECT_NE(out.find("アドレス指定が誤りです"), std::string::npos) << line << out;
  }
  std::string out = engine_.Run("PO FFFFF000,zz");
  EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << out;
}

}  // namespace

namespace {

// Time that moves a little at every look, so that the engine's throttled key poll comes round
// while a command loops without waiting.
class TickingClock final : public vplatform::Clock {
 public:
  // Each look advances the time by 1 ms and a sleep just adds its length, so nothing really waits.
  uint32_t NowMs() override { return now_ += 1; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  uint32_t MsSinceMidnight() override { return now_; }

 private:
  uint32_t now_ = 100000;
};

TEST_F(BlockPortTest, RepeatedPortInputRunsUntilAKey) {
  TickingClock clock;
  // Declared after the clock it installs, and therefore destroyed first.
  vplatform::ScopedClock scoped(&clock);
  engine_.Run("POB FFFFF020,5A");
  std::string out = engine_.Run("PIB FFFFF020,/C,/S");
  ASSERT_TRUE(engine_.host().Busy()) << out;
  engine_.host().Type(' ');
  out += engine_.host().TakeOutput();
  EXPECT_TRUE(engine_.host().AtCommandLine());
  // rfind with position 0 tests for a prefix: the number of repeats before the key is not fixed,
  // so only the first reading is compared.
  EXPECT_EQ(out.rfind("PIB FFFFF020,/C,/S\naddress  : data     : bit data\n"
                      "FFFFF020    5A        0101 1010\n",
                      0),
            0u)
      << out;
  EXPECT_EQ(out.back(), '>');
}

// A large move gives the windows their turn between pieces and stops at ESC, as search and
// compare do: the start of the destination is written, its end is not.
TEST_F(BlockPortTest, LargeMoveYieldsAndStopsAtEsc) {
  TickingClock clock;
  vplatform::ScopedClock scoped(&clock);
  // The 1 MiB source: a filled first page, numbered bytes near its end. The move goes upwards
  // (the destination lies below the source).
  engine_.Run("F 400000,400FFF,5A");
  // The source's last page, which a complete move would bring to kRam + 0xFF000; zeros found there
  // prove that ESC ended it early.
  engine_.Poke(0x004FF000, Sequence(16, 1));
  std::string out = engine_.Run("M 400000,4FFFFF,100000");
  ASSERT_TRUE(engine_.host().Busy()) << out;
  engine_.host().Type(27);
  EXPECT_TRUE(engine_.host().AtCommandLine());
  // Run has already returned the echoed line, so only the line end and the prompt are left.
  EXPECT_EQ(engine_.host().TakeOutput(), "\n>");
  EXPECT_EQ(engine_.Peek(kRam, 4), (std::vector<uint8_t>{0x5A, 0x5A, 0x5A, 0x5A}));
  EXPECT_EQ(engine_.Peek(kRam + 0xFF000, 4), (std::vector<uint8_t>{0, 0, 0, 0})) << "moved on";
  // The next command runs.
  EXPECT_EQ(engine_.Run("M 400000,40000F,100100"), "M 400000,40000F,100100\n>");
  EXPECT_EQ(engine_.Peek(kRam + 0x100, 2), (std::vector<uint8_t>{0x5A, 0x5A}));
}

TEST_F(BlockPortTest, RepeatedPortOutputRunsUntilAKey) {
  engine_.Run("POB FFFFF024,77,/C 3");
  ASSERT_TRUE(engine_.host().Busy());
  engine_.host().Type(' ');
  EXPECT_TRUE(engine_.host().AtCommandLine());
  // The port keeps the value last written after the key has ended the repetition.
  EXPECT_EQ(engine_.Peek(0xFFFFF024, 1)[0], 0x77);
}

}  // namespace
