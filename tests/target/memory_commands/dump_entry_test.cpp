// The dump and entry commands through the engine on the built-in board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/coroutine.h"
#include "engine/screen.h"
#include "engine/shell/window_commands.h"

#include "engine/messages.h"
#include "target/access/target_access.h"
#include "engine/argument_lexer.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_commands/entry_command.h"
#include "target/memory_commands/float_format.h"
#include "tests/support/target_test_support.h"
#include "tests/support/scoped_evaluator.h"

namespace {

constexpr uint32_t kRam = 0x00100000;

class DumpEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dump's radix, size and units carry over from one D to the next, also across tests.
    DumpCommandState = {0, kDumpRadixHex, nullptr, 16, 'B'};
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<uint8_t>(i));
    bytes[0x10] = 'A';
    bytes[0x11] = 'b';
    engine_.Poke(kRam, bytes);
  }
  targettest::EngineOnBoard engine_;
};

TEST_F(DumpEntryTest, ByteDumpInEveryRadix) {
  EXPECT_EQ(
      engine_.Run("DB 100010"),
      "DB 100010\n00100010  41 62 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  Ab..............\n>");
  EXPECT_EQ(engine_.Run("D 100010,/D"),
            "D 100010,/D\n00100010    65   98   18   19    20   21   22   23  Ab......\n>");
  EXPECT_EQ(engine_.Run("D 100010,/O"),
            "D 100010,/O\n00100010  101 142 022 023  024 025 026 027  Ab......\n>");
}

TEST_F(DumpEntryTest, HalfWordDumpHasAGapAfterTheFourthUnitThenSixteenCharacters) {
  EXPECT_EQ(engine_.Run("DW 100000"),
            "DW 100000\n00100000  0100 0302 0504 0706  0908 0B0A 0D0C 0F0E  ................\n>");
}

TEST_F(DumpEntryTest, WordAndDecimalSignedValues) {
  engine_.Poke(kRam + 0x20, {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF});
  EXPECT_EQ(
      engine_.Run("DD 100020,10002F"),
      "DD 100020,10002F\n00100020  FFFFFFFF 2726FFFE  2B2A2928 2F2E2D2C  ......&'()*+,-./\n>");
  EXPECT_EQ(engine_.Run("DW 100020,100023,2,/D"),
            "DW 100020,100023,2,/D\n00100020      -1      -1  ....\n>");
}

TEST_F(DumpEntryTest, ADumpContinuesWithTheSameSizeRadixAndUnits) {
  engine_.Run("DW 100000,,4");
  EXPECT_EQ(engine_.Run("D"), "D\n00100008  0908 0B0A  0D0C 0F0E  ........\n>");
  EXPECT_EQ(engine_.Run("D"), "D\n00100010  6241 1312  1514 1716  Ab......\n>");
}

TEST_F(DumpEntryTest, TheNextLineCommandContinuesTheLastDump) {
  engine_.Run("DW 100000");
  engine_.host().SendWindowCommand(kWindowLineDown);
  std::string out = engine_.host().TakeOutput();
  EXPECT_NE(out.find("00100010  6241 1312 1514 1716  1918 1B1A 1D1C 1F1E  Ab.............."),
            std::string::npos)
      << out;
  // Another command ends the continuation.
  engine_.Run("MAP");
  engine_.host().SendWindowCommand(kWindowLineDown);
  out = engine_.host().TakeOutput();
  EXPECT_EQ(out.find("00100020"), std::string::npos) << out;
}

// The continued lines reach the console stream as lines of their own, each followed by the
// prompt put back behind it, whether the Down key or the window's line-down command asked.
TEST_F(DumpEntryTest, ContinuedDumpLinesAreLinesOfTheirOwnOnTheStream) {
  ASSERT_EQ(engine_.Run("D 100000"),
            "D 100000\n"
            "00100000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................\n>");
  engine_.host().PressKey(kKeyDown);
  engine_.host().SendWindowCommand(kWindowLineDown);
  EXPECT_EQ(engine_.host().TakeOutput(),
            "\n00100010  41 62 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  Ab..............\n>"
            "\n00100020  20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./\n>");
  // The screen shows the same: the prompt left its row to the dump line.
  EXPECT_EQ(engine_.host().ScreenRowText(CursorRow - 2),
            "00100010  41 62 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  Ab..............");
  EXPECT_EQ(engine_.host().ScreenRowText(CursorRow - 1),
            "00100020  20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./");
  EXPECT_EQ(engine_.host().CursorRowText(), ">");
}

TEST_F(DumpEntryTest, RangesAndAsciiDumps) {
  EXPECT_EQ(engine_.Run("DA 100010,10002F,10"),
            "DA 100010,10002F,10\n00100010  Ab..............\n00100020   !\"#$%&'()*+,-./\n>");
}

TEST_F(DumpEntryTest, FloatDumps) {
  engine_.Poke(kRam + 0x30, {0x00, 0x00, 0x80, 0x3F});
  EXPECT_EQ(engine_.Run("DS 100030"), "DS 100030\n00100030  00 00 80 3F      1.000000e+00\n>");
  engine_.Poke(kRam + 0x30, {0, 0, 0, 0, 0, 0, 0xF0, 0xBF});
  EXPECT_EQ(engine_.Run("DL 100030"),
            "DL 100030\n00100030  00 00 00 00 00 00 F0 BF     -1.000000000000000e+000\n>");
}

TEST_F(DumpEntryTest, BadArgumentsAreErrorZero) {
  for (const char* line : {"D 100010,100000", "D 100000,,33", "D 100000,,0", "DA 100000,,129",
                           "D 100000,/X", "D zz"}) {
    std::string out = engine_.Run(line);
    EXPECT_NE(out.find("アドレス指定が誤りです"), std::string::npos) << line << out;
  }
}

TEST_F(DumpEntryTest, AnAddressOutsideTheMapIsError108) {
  std::string out = engine_.Run("DB 200000");
  EXPECT_EQ(out, "DB 200000\nバス／アドレス／マップエラー\n>");
  EXPECT_EQ(TargetAccessError, 0);
}

TEST_F(DumpEntryTest, ALineThatLeavesTheMapStopsThereAndReadsNothingBeyond) {
  engine_.board().transcript().Enable(true);
  engine_.board().transcript().Clear();
  std::string out = engine_.Run("DB 1FFFF8");
  EXPECT_EQ(out, "DB 1FFFF8\n001FFFF8  00 00 00 00 00 00 00 00  ????\n>");
  for (const auto& read : targettest::CommandsOf(engine_.board().transcript().FromHost(), 'D'))
    EXPECT_LE(read.second, 0x00200000u);
  // The access error waits for its report at the next idle moment; a dump typed before that
  // still prints, and the error stays pending.
  ASSERT_EQ(TargetAccessError, 3);
  EXPECT_EQ(engine_.Run("DB 100000,10001F"),
            "DB 100000,10001F\n"
            "00100000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................\n"
            "00100010  41 62 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  Ab..............\n>");
  EXPECT_EQ(TargetAccessError, 3);
  TargetAccessError = 0;
}

TEST_F(DumpEntryTest, EntryFromAValueList) {
  engine_.Run("EB 100000 12 34");
  EXPECT_EQ(engine_.Peek(kRam, 3), (std::vector<uint8_t>{0x12, 0x34, 0x02}));
  engine_.Run("EB 100004,'AB'");
  EXPECT_EQ(engine_.Peek(kRam + 4, 3), (std::vector<uint8_t>{0x41, 0x42, 0x06}));
  engine_.Run("EW 100008,1234,5678");
  EXPECT_EQ(engine_.Peek(kRam + 8, 4), (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}));
  engine_.Run("ED 10000C,CAFEF00D");
  EXPECT_EQ(engine_.Peek(kRam + 12, 4), (std::vector<uint8_t>{0x0D, 0xF0, 0xFE, 0xCA}));
  engine_.Run("ES 100010,1.0");
  EXPECT_EQ(engine_.Peek(kRam + 16, 4), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
  engine_.Run("EL 100018,-1.0");
  EXPECT_EQ(engine_.Peek(kRam + 24, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0xBF}));
}

TEST_F(DumpEntryTest, ATEntryStoresWhatItParses) {
  engine_.Run("ET 100020,2.5");
  EXPECT_EQ(engine_.Peek(kRam + 0x20, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x04, 0x40}));
  EXPECT_EQ(CommandError, 0);
}

TEST_F(DumpEntryTest, ListsTooLongOrMalformedAreRefusedAndWriteNothing) {
  std::string seventeen = "EB 100000";
  for (int i = 0; i < 17; ++i) seventeen += ",FF";
  for (const std::string& line :
       {seventeen, std::string("EB 100000,'ABCDEFGHIJKLMNOPQ'"), std::string("EB 100000,12,zz"),
        std::string("EL 100000,1.5x"), std::string("EW 100000,1,2/")}) {
    std::string out = engine_.Run(line);
    EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << line << out;
    EXPECT_EQ(engine_.Peek(kRam, 2), (std::vector<uint8_t>{0x00, 0x01})) << line;
  }
  // Sixteen values are fine.
  std::string sixteen = "EB 100000";
  for (int i = 0; i < 16; ++i) sixteen += ",EE";
  engine_.Run(sixteen);
  EXPECT_EQ(engine_.Peek(kRam + 15, 2), (std::vector<uint8_t>{0xEE, 'A'}));
}

TEST(DataListTest, QuotesSeparatorsAndTheEnd) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  DataList list;
  SizeLetter = 'B';
  CommandError = 0;
  CommandCursor = "'AB'";
  EXPECT_EQ(ParseDataList(&list), 2);
  EXPECT_EQ(list.value[1], uint64_t{'B'});
  CommandCursor = "'AB";
  ParseDataList(&list);
  EXPECT_EQ(CommandError, 1);
  CommandError = 0;
  const char* text = "1 2;3,4,/5";
  CommandCursor = text;
  EXPECT_EQ(ParseDataList(&list), 4);
  EXPECT_EQ(CommandCursor, text + 8);  // stopped at the '/'
  SizeLetter = 'S';
  CommandCursor = "1.0,-2";
  EXPECT_EQ(ParseDataList(&list), 2);
  EXPECT_EQ(list.value[0], 0x3F800000u);
  EXPECT_EQ(list.value[1], 0xC0000000u);
  EXPECT_EQ(CommandError, 0);
  SizeLetter = 'B';
}

// The edges of ranges and steps: a dump prints every line that starts at or before its end
// (a last line may start exactly there; a one-byte range is one line), a compare looks at the
// last byte of its range (also across its 1024-byte pieces), a search finds a match ending on
// the last byte of its range, and "-" in an interactive entry
// steps back by one unit of the entry's size.
TEST_F(DumpEntryTest, RangeEndsAndEntryStepsAsATable) {
  const std::string line0 =
      "00100000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................\n";
  const std::string line1 =
      "00100010  41 62 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  Ab..............\n";
  engine_.Poke(0x00104000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  engine_.Poke(0x00105000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xEE});
  engine_.Poke(0x00120400, {0xEE});
  const std::string compare_start = "\n Ｃｏｍｐａｒｅ 開始\n";
  const std::string compare_end = "\n Ｃｏｍｐａｒｅ 終了\n>";
  struct Case {
    const char* line;
    std::string output;  // what follows the echoed line
  };
  const Case cases[] = {
      {"D 100000,100000", "\n" + line0 + ">"},
      {"D 100000,10000F", "\n" + line0 + ">"},
      {"D 100000,100010", "\n" + line0 + line1 + ">"},
      {"D 100010,100010", "\n" + line1 + ">"},
      {"DW 100000,100010",
       "\n00100000  0100 0302 0504 0706  0908 0B0A 0D0C 0F0E  ................\n"
       "00100010  6241 1312 1514 1716  1918 1B1A 1D1C 1F1E  Ab..............\n>"},
      {"C 104000,10400F,105000", compare_start + "0010400F  0F  EE  0010500F " + compare_end},
      {"C 10400F,10400F,10500F", compare_start + "0010400F  0F  EE  0010500F " + compare_end},
      {"C 104000,10400E,105000", "\n Ｃｏｍｐａｒｅ 開始\n Ｃｏｍｐａｒｅ ＯＫ\n>"},
      {"C 110000,110400,120000", compare_start + "00110400  00  EE  00120400 " + compare_end},
      // A search looks at every position where a whole unit lies in the range: a unit that
      // ends on the range's last byte is found, one that would end past it is not (a list of
      // values may go on past the end).
      {"S 104000,10400F,0F", "\n0010400F \n>"},
      {"S 104000,10400F,0E,0F", "\n0010400E \n>"},
      {"S 104000,10400E,0E,0F", "\n0010400E \n>"},
      {"SW 104000,10400F,0F0E", "\n0010400E \n>"},
      {"SD 104000,10400F,0F0E0D0C", "\n0010400C \n>"},
      {"S 104000,10400E,0F", "\n サーチ データは見つかりません\n>"},
      {"SW 104000,10400E,0F0E", "\n サーチ データは見つかりません\n>"},
      {"SD 104000,10400E,0F0E0D0C", "\n サーチ データは見つかりません\n>"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine_.Run(c.line), c.line + c.output) << c.line;

  struct Step {
    const char* entry;
    const char* back;  // the line after "-"
  };
  const Step steps[] = {
      {"EB 100010", "-\n0010000F "},
      {"EW 100010", "-\n0010000E "},
      {"ED 100010", "-\n0010000C "},
      {"EL 100010", "-\n00100008 "},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.entry);
    std::string out = engine_.Run(step.entry);
    ASSERT_NE(out.find("\n00100010 "), std::string::npos) << out;
    EXPECT_EQ(engine_.Run("-").rfind(step.back, 0), 0u);
    EXPECT_EQ(engine_.Run("."), ".\n>");
  }
}

TEST_F(DumpEntryTest, AWriteThatDoesNotReadBackIsAVerifyError) {
  std::string out = engine_.Run("EB 1000,12");
  EXPECT_NE(out.find("Ｖｅｒｉｆｙエラー"), std::string::npos) << out;
}

TEST_F(DumpEntryTest, InteractiveEntryStepsBackJumpsAndStores) {
  std::vector<uint8_t> rom = engine_.Peek(0x0FFF, 1);
  std::string out = engine_.Run("EB 1000");
  EXPECT_NE(out.find("\naddress  asc oct  dec hex data\n00001000 '"), std::string::npos) << out;
  out = engine_.Run("-");
  EXPECT_EQ(out.find("-\n00000FFF '"), 0u) << out;
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", rom[0]);
  EXPECT_NE(out.find(std::string(" ") + hex + "  "), std::string::npos) << out;
  out = engine_.Run("/100002");
  EXPECT_EQ(out, "/100002\n00100002 '.' 002    2 02  ");
  out = engine_.Run("41");
  EXPECT_EQ(out, "41\n00100003 '.' 003    3 03  ");
  out = engine_.Run("");
  EXPECT_EQ(out, "\n00100004 '.' 004    4 04  ");
  EXPECT_EQ(engine_.Run("."), ".\n>");
  EXPECT_EQ(engine_.Peek(kRam + 2, 1)[0], 0x41);
  // The address is kept for the next E.
  out = engine_.Run("EB");
  EXPECT_NE(out.find("\n00100004 '.'"), std::string::npos) << out;
  engine_.Run(".");
}

TEST_F(DumpEntryTest, InteractiveWordEntryShowsCharactersFromTheMostSignificantByte) {
  engine_.Poke(kRam + 0x20, {0x44, 0x43, 0x42, 0x41});
  std::string out = engine_.Run("ED 100020");
  EXPECT_NE(out.find("\n00100020 'ABCD' 10120441504  1094861636 41424344  "), std::string::npos)
      << out;
  engine_.Run(".");
}

TEST_F(DumpEntryTest, MemoryWindowLinesHaveNoLineFeedOrAsciiColumnForNumbers) {
  DumpViewState view{kRam, kDumpRadixHex, nullptr, 0, 'W'};
  char line[256];
  FormatMemoryWindowLine(line, sizeof line, 1, view, 0);
  EXPECT_STREQ(line, "00100010   6241 1312 1514 1716  1918 1B1A 1D1C 1F1E ");
  FormatMemoryWindowLine(line, sizeof line, 0, view, 1 + 3);
  EXPECT_EQ(std::string(line).rfind("00100000+3 0100", 0), 0u) << line;
  FormatMemoryWindowLine(line, sizeof line, 0, view, 1 + 20);
  EXPECT_EQ(std::string(line).rfind("00100000+* 0100", 0), 0u) << line;
  view.letter = 'A';
  FormatMemoryWindowLine(line, sizeof line, 0, view, 0);
  EXPECT_EQ(std::string(line),
            std::string("00100000   ") + std::string(16, '.') + "Ab" + std::string(14, '.'));
  // Captured lines are bounded by the screen width and by the caller's buffer.
  view.units = 128;
  FormatMemoryWindowLine(line, sizeof line, 0, view, 0);
  EXPECT_EQ(std::strlen(line), 11u + 128u);
  char small[16];
  FormatMemoryWindowLine(small, sizeof small, 0, view, 0);
  EXPECT_STREQ(small, "00100000   ....");
  view = {0x001FFFFC, kDumpRadixHex, nullptr, 0, 'D'};
  FormatMemoryWindowLine(line, sizeof line, 0, view, 0);
  EXPECT_STREQ(line, "001FFFFC   00000000 ????");
  TargetAccessError = 0;
}

// One stray byte from the board before a reply spoils that reply at most: bytes that arrive
// unasked while the target is stopped are drained before the next command is sent, so the
// dumps after it show the memory as it is.
TEST_F(DumpEntryTest, AStrayByteBeforeAReplyDoesNotShiftTheRepliesAfterIt) {
  vboard::BoardFaults& faults = engine_.board().faults();
  faults.stray_command = 'D';
  faults.stray_value = 0x5A;
  faults.stray_count = 1;
  engine_.Run("DB 100000");
  ASSERT_EQ(faults.stray_count, 0);  // the stray byte went out with that reply
  EXPECT_EQ(engine_.Run("DB 100020"),
            "DB 100020\n00100020  20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   "
            "!\"#$%&'()*+,-./\n>");
  EXPECT_EQ(engine_.Run("DW 100010"),
            "DW 100010\n00100010  6241 1312 1514 1716  1918 1B1A 1D1C 1F1E  Ab..............\n>");
}

// A dump across a board that has died: the line whose read failed on the link shows "????" as
// unreadable memory does, and the dump ends there with the one message of the failure instead
// of printing the rest of the range as lines of FF bytes.
TEST_F(DumpEntryTest, ADumpEndsAtTheFirstLinkFailure) {
  ASSERT_EQ(
      engine_.Run("DB 100000"),
      "DB 100000\n00100000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................\n>");
  vboard::BoardFaults& faults = engine_.board().faults();
  faults.stall_command = 0;  // no reply to anything ever again
  faults.stall_after_bytes = 0;
  faults.stall_ms = 0;
  faults.stall_count = 1 << 30;
  const size_t messages_before = engine_.host().status_messages().size();
  std::string out = engine_.Run("D 100000,1FFFFF");
  for (int i = 0; i < 1000 && !engine_.host().AtCommandLine(); ++i) engine_.host().Tick();
  out += engine_.host().TakeOutput();
  ASSERT_TRUE(engine_.host().AtCommandLine());
  EXPECT_EQ(out, "D 100000,1FFFFF\n00100000  ????" + std::string(49, ' ') + "\n>");
  const auto& messages = engine_.host().status_messages();
  ASSERT_EQ(messages.size() - messages_before, 1u);
  EXPECT_EQ(messages.back(), "受信タイムアウトが起きました");
}

}  // namespace
