// The source line reader on small files of its own: line ends (CR LF, LF, the 0x1A end), TAB
// expansion and its bounds, long lines, the seek index of a 100-line module, the modes, a file
// that cannot be found, and the ring of recent lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/symbol_database.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/symbol_test_support.h"

namespace {

using symtest::ConsoleCapture;

class SourceReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineSettings();
    InitSymbolTables(4);
    ResetSourceFiles();
  }
  void TearDown() override {
    CloseReaderFiles();
    ResetSourceFiles();
    ResetSymbolTables();
    ResetEngineSettings();
  }
  // Line n of `file` as mode 2 copies it; "<none>" when the reader delivered none.
  std::string Copy(const std::string& file, uint32_t n) {
    SourceLineMode = kSourceLineCopy;
    CommandLineBuffer[0] = '\0';
    if (!GetSourceLine(file.c_str(), n)) return "<none>";
    return CommandLineBuffer;
  }
  // A module of `file` whose lines reach `highest`, with its seek index reserved.
  void MakeModule(const std::string& file, uint16_t highest) {
    ASSERT_EQ(BeginModule(file.c_str(), nullptr), 0);
    ASSERT_EQ(AddLineRecord(1, 0x100000), 0);
    ASSERT_EQ(AddLineRecord(highest, 0x100010), 0);
    EndModule();
    ASSERT_EQ(FinishModules(), 0);
  }
  // Seek slot j of the module of `file` (the pool keeps it unaligned).
  uint8_t* SeekSlots(const std::string& file) {
    ModuleRecord* module = FindModuleByFileName(file.c_str(), 0);
    EXPECT_NE(module, nullptr);
    return module ? PoolDataPointer(module->seek_index) : nullptr;
  }
  static uint32_t Slot(const uint8_t* slots, int j) {
    uint32_t value;
    std::memcpy(&value, slots + 4 * j, 4);
    return value;
  }
  static void SetSlot(uint8_t* slots, int j, uint32_t value) {
    std::memcpy(slots + 4 * j, &value, 4);
  }
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kEnter, "vantrel_source"};
};

TEST_F(SourceReaderTest, LineEndsOfEveryKindGiveTheSameLines) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"lf.c", "one\ntwo\nthree\n"},
      {"crlf.c", "one\r\ntwo\r\nthree\r\n"},
      {"eof.c", "one\r\ntwo\r\nthree\x1A"},
      {"nolf.c", "one\ntwo\nthree"},
      {"junk.c", "one\r\ntwo\r\nthree\r\n\x1Anever read\nnor this\n"},
  };
  for (const Case& c : cases) {
    dir_.WriteFile(c.name, c.bytes);
    EXPECT_EQ(Copy(c.name, 1), "one") << c.name;
    EXPECT_EQ(Copy(c.name, 2), "two") << c.name;
    EXPECT_EQ(Copy(c.name, 3), "three") << c.name;
    EXPECT_EQ(Copy(c.name, 4), "<none>") << c.name;
    // Line 0 counts as line 1, and a line is read again after the end was met.
    EXPECT_EQ(Copy(c.name, 0), "one") << c.name;
  }
}

// Once the reader met a file's end, lines beyond it are answered without opening and reading
// the file again; every answer and line count is the one a first read gives.
TEST_F(SourceReaderTest, ReadsFromBeyondTheEndGiveTheLinesOfAFirstRead) {
  const std::pair<const char*, std::string> cases[] = {
      {"lf.c", "one\ntwo\nthree\n"},
      {"crlf.c", "one\r\ntwo\r\nthree\r\n"},
      {"eof.c", "one\r\ntwo\r\nthree\x1A"},
      {"nolf.c", "one\ntwo\nthree"},
      {"junk.c", "one\r\ntwo\r\nthree\r\n\x1Anever read\nnor this\n"},
      {"empty.c", ""},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    dir_.WriteFile(name, bytes);
    MakeModule(name, 100);
    std::vector<std::string> first;
    std::vector<uint16_t> counts;
    for (uint32_t n = 1; n <= 8; ++n) {
      ResetSourceFiles();
      first.push_back(Copy(name, n));
      Copy(name, 9);  // to the end: the line count is known
      counts.push_back(SourceLineCount);
    }
    ASSERT_EQ(first[0], bytes.empty() ? "<none>" : "one");
    ResetSourceFiles();
    for (uint32_t n = 1; n <= 8; ++n) EXPECT_EQ(Copy(name, n), first[n - 1]) << n;
    for (uint32_t n = 8; n >= 1; --n) {
      ForgetReaderPosition();
      EXPECT_EQ(Copy(name, n), first[n - 1]) << n;
      EXPECT_EQ(Copy(name, 20), "<none>") << n;
      EXPECT_EQ(SourceLineCount, counts[n - 1]) << n;
    }
  }
}

TEST_F(SourceReaderTest, TheLineCountIsKnownOnceTheEndWasMet) {
  dir_.WriteFile("count.c", "a\nb\nc\n");
  EXPECT_EQ(Copy("count.c", 2), "b");
  EXPECT_EQ(SourceLineCount, kSourceLineCountUnknown);
  EXPECT_EQ(Copy("count.c", 9), "<none>");
  EXPECT_EQ(SourceLineCount, 3);
  EXPECT_EQ(LastSourceLine, 3);
}

TEST_F(SourceReaderTest, TabsBecomeBlanksUpToTheTabStops) {
  struct Case {
    uint16_t tab_size;
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {8, "abcde\tX", "abcde   X"},  // column 5: three blanks
      {8, "\tx", "        x"},
      {4, "a\tb\tc", "a   b   c"},
      {16, "\tz", std::string(16, ' ') + "z"},
      // A width of 0 (the -TAB option takes it) makes each TAB one blank.
      {0, "a\t\tb", "a  b"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "tab" + std::to_string(n++) + ".c";
    dir_.WriteFile(name, c.line + "\n");
    TabSize = c.tab_size;
    EXPECT_EQ(Copy(name, 1), c.expected) << "TabSize " << c.tab_size << " " << c.line;
  }
}

TEST_F(SourceReaderTest, LongLinesKeep1023CharactersAfterExpansion) {
  const std::string long_line(2000, 'x');
  const std::string tabs(2000, '\t');
  dir_.WriteFile("long.c", long_line + "\n" + tabs + "\nnext\n");
  EXPECT_EQ(Copy("long.c", 1), std::string(1023, 'x'));
  // 2000 TABs would expand to 16000 blanks: the line still ends at 1023 characters.
  EXPECT_EQ(Copy("long.c", 2), std::string(1023, ' '));
  // The rest of a cut line is dropped, not read as the next line.
  EXPECT_EQ(Copy("long.c", 3), "next");
}

TEST_F(SourceReaderTest, SkippedLinesFillTheSeekSlotsAndLaterReadsUseThem) {
  std::string text;
  std::vector<uint32_t> offsets;  // offsets[k]: where 0-based line k starts
  for (int i = 1; i <= 100; ++i) {
    offsets.push_back(static_cast<uint32_t>(text.size()));
    text += "line " + std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
  }
  dir_.WriteFile("hundred.c", text);
  MakeModule("hundred.c", 100);
  uint8_t* slots = SeekSlots("hundred.c");
  ASSERT_NE(slots, nullptr);
  EXPECT_EQ(Slot(slots, 0), 0u);

  EXPECT_EQ(Copy("hundred.c", 95), "line 95");
  // The offsets of 0-based lines 20, 40, 60 and 80 are in slots 0 to 3.
  EXPECT_EQ(Slot(slots, 0), offsets[20]);
  EXPECT_EQ(Slot(slots, 1), offsets[40]);
  EXPECT_EQ(Slot(slots, 2), offsets[60]);
  EXPECT_EQ(Slot(slots, 3), offsets[80]);
  EXPECT_EQ(Slot(slots, 4), 0u);  // line 100 is not below the limit of 100 lines

  // Line 70 is read from slot 2 (nine lines skipped from there): a slot pointing at line 51
  // instead gives the line nine below that.
  SetSlot(slots, 2, offsets[50]);
  EXPECT_EQ(Copy("hundred.c", 70), "line 60");
  SetSlot(slots, 2, offsets[60]);
  EXPECT_EQ(Copy("hundred.c", 70), "line 70");
}

// Lines read backwards, each from the seek slot below it, are the lines read in order: whether
// the slot's line starts among the bytes already in the buffer or beyond them, for lines that
// run across the buffer's end, and wherever the file ends (a 0x1A inside a buffer, a last line
// without a line end).
TEST_F(SourceReaderTest, LinesReadBackwardsThroughTheSlotsAreTheLinesReadInOrder) {
  const auto lines = [](int count, size_t width) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
      std::string line = "line " + std::to_string(i);
      line.resize(std::max(width, line.size()), 'x');
      text += line + (i % 3 == 0 ? "\r\n" : "\n");
    }
    return text;
  };
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t lines;  // the lines the file has
  };
  const Case cases[] = {
      {"short.c", lines(90, 10), 90},
      {"wide.c", lines(90, 150), 90},
      {"marked.c", lines(50, 150) + "\x1A" + lines(30, 10), 50},
      {"open.c", lines(70, 150) + "last", 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.WriteFile(c.name, c.bytes);
    MakeModule(c.name, 100);
    std::vector<std::string> first;
    for (uint32_t n = 1; n <= 100; ++n) first.push_back(Copy(c.name, n));
    ASSERT_EQ(first[0].substr(0, 7), "line 1x") << first[0];
    ASSERT_NE(first[c.lines - 1], "<none>");
    ASSERT_EQ(first[c.lines], "<none>");
    // Read backwards by a reader that knows nothing of the file's end: the first line is read
    // from the start and fills the slots, every later one from the slot below it.
    ResetSourceFiles();
    for (uint32_t n = 100; n >= 1; --n) {
      ForgetReaderPosition();
      EXPECT_EQ(Copy(c.name, n), first[n - 1]) << n;
    }
    uint8_t* slots = SeekSlots(c.name);
    ASSERT_NE(slots, nullptr);
    EXPECT_NE(Slot(slots, 1), 0u);
  }
}

TEST_F(SourceReaderTest, ConsecutiveLinesAreReadOnAndAnEarlierLineFromTheStart) {
  dir_.WriteFile("seq.c", "first\nsecond\nthird\n");
  EXPECT_EQ(Copy("seq.c", 1), "first");
  const int32_t handle = SourceReader.SourceFileHandle;
  ASSERT_NE(handle, 0);
  EXPECT_EQ(Copy("seq.c", 2), "second");
  EXPECT_EQ(Copy("seq.c", 3), "third");
  // The same open file all along, standing behind line 3.
  EXPECT_EQ(SourceReader.SourceFileHandle, handle);
  EXPECT_EQ(SourceReader.current_line, 3);
  EXPECT_EQ(Copy("seq.c", 1), "first");
  EXPECT_EQ(SourceReader.current_line, 1);
  // Closed between commands, the file is opened again at the next read.
  CloseReaderFiles();
  EXPECT_EQ(SourceReader.SourceFileHandle, 0);
  EXPECT_EQ(Copy("seq.c", 2), "second");
}

TEST_F(SourceReaderTest, PrintModesShowThePrefixAndTheTextFromTheStart) {
  dir_.WriteFile("show.c", "int main(void)\n{\n");
  ConsoleCapture console;
  SourceLineMode = kSourceLinePrint;
  EXPECT_EQ(GetSourceLine("show.c", 1), 1);
  EXPECT_EQ(console.Take(), "show.c:0001:int main(void)");
  // Mode 3 prints nothing and leaves the text in CommandLineBuffer.
  SourceLineMode = kSourceLineLookOnly;
  EXPECT_EQ(GetSourceLine("show.c", 2), 1);
  EXPECT_EQ(console.Take(), "");
  EXPECT_STREQ(CommandLineBuffer, "{");
}

// The quiet read for the line references: the line's text, bounded by its buffer, with the
// reader's mode and the command text in CommandLineBuffer as they were.
TEST_F(SourceReaderTest, AQuietLineReadKeepsTheModeAndTheCommandText) {
  dir_.WriteFile("quiet.c", "int f(void)\n{\n");
  ConsoleCapture console;
  CopyText(CommandLineBuffer, sizeof CommandLineBuffer, "V f+1");
  SourceLineMode = kSourceLineKeep;
  char text[8];
  ASSERT_TRUE(SourceLineText("quiet.c", 1, text, sizeof text));
  EXPECT_STREQ(text, "int f(v");  // cut at its buffer
  EXPECT_STREQ(CommandLineBuffer, "V f+1");
  EXPECT_EQ(SourceLineMode, kSourceLineKeep);
  EXPECT_FALSE(SourceLineText("quiet.c", 5, text, sizeof text));
  EXPECT_FALSE(SourceLineText("no_such.c", 1, text, sizeof text));
  EXPECT_STREQ(CommandLineBuffer, "V f+1");
  EXPECT_EQ(console.Take(), "");
}

TEST_F(SourceReaderTest, TheLastLineEndedBy1AShowsEofOnTheConsole) {
  dir_.WriteFile("end.c", "x = 1;\ny = 2;\x1A");
  ConsoleCapture console;
  SourceLineMode = kSourceLinePrint;
  // As the engine prints it: the prefix colours, the mark and the reset after each line.
  struct EngineSide {
    EngineSide() { EngineActive = 1; }
    ~EngineSide() { EngineActive = 0; }
  } engine;
  EXPECT_EQ(GetSourceLine("end.c", 1), 1);
  EXPECT_EQ(console.Take(),
            "\xFF"
            "end.c:0001:x = 1;\xFE");
  EXPECT_EQ(GetSourceLine("end.c", 2), 1);
  EXPECT_EQ(console.Take(),
            "\xFF"
            "end.c:0002:y = 2;\xFF[EOF]\xFE");
}

TEST_F(SourceReaderTest, AMissingFileGivesEmptyLinesUpToItsLimitAndNineMore) {
  MakeModule("gone.c", 40);  // a seek-slot count of 2: a limit of 40 lines
  SourceLineMode = kSourceLineLookOnly;
  EXPECT_EQ(GetSourceLine("gone.c", 1), 1);
  EXPECT_STREQ(CommandLineBuffer, "");
  EXPECT_EQ(GetSourceLine("gone.c", 49), 1);
  EXPECT_EQ(GetSourceLine("gone.c", 50), 0);
  EXPECT_EQ(SourceLineCount, 49);
  // Mode 2 delivers nothing of a missing file.
  EXPECT_EQ(Copy("other_gone.c", 1), "<none>");
  // Printed, the empty lines still carry their numbers.
  ConsoleCapture console;
  SourceLineMode = kSourceLinePrint;
  EXPECT_EQ(GetSourceLine("gone.c", 7), 1);
  EXPECT_EQ(console.Take(), "gone.c:0007:");
}

TEST_F(SourceReaderTest, KeptLinesGoIntoTheRingWithTheirFullLength) {
  std::string text;
  for (int i = 1; i <= 160; ++i)
    text += (i == 3 ? std::string(300, 'w') : "text " + std::to_string(i)) + "\n";
  text += std::string(2000, 'q') + "\n";
  dir_.WriteFile("ring.c", text);
  SourceLineMode = kSourceLineKeep;
  ConsoleCapture console;
  for (uint32_t n = 1; n <= 155; ++n) ASSERT_EQ(GetSourceLine("ring.c", n), 1);
  ASSERT_NE(GetRingSourceLine(1), nullptr);
  EXPECT_STREQ(GetRingSourceLine(1)->text, "text 1");
  // A line of 300 characters keeps its length (a length byte would say 44).
  ASSERT_NE(GetRingSourceLine(3), nullptr);
  EXPECT_EQ(GetRingSourceLine(3)->length, 300);
  EXPECT_EQ(std::string(GetRingSourceLine(3)->text), std::string(300, 'w'));
  // Line 156 drops line 1.
  ASSERT_EQ(GetSourceLine("ring.c", 156), 1);
  EXPECT_EQ(GetRingSourceLine(1), nullptr);
  ASSERT_NE(GetRingSourceLine(156), nullptr);
  EXPECT_STREQ(GetRingSourceLine(156)->text, "text 156");
  EXPECT_STREQ(GetRingSourceLine(2)->text, "text 2");
  // A line far away starts the ring afresh; a 2000-character line keeps 1023 of them.
  ASSERT_EQ(GetSourceLine("ring.c", 161), 1);
  EXPECT_EQ(GetRingSourceLine(156), nullptr);
  ASSERT_NE(GetRingSourceLine(161), nullptr);
  EXPECT_EQ(GetRingSourceLine(161)->length, 1023);
  // Going back above the first line extends it downwards.
  ASSERT_EQ(GetSourceLine("ring.c", 160), 1);
  ASSERT_NE(GetRingSourceLine(160), nullptr);
  EXPECT_STREQ(GetRingSourceLine(160)->text, "text 160");
}

TEST_F(SourceReaderTest, TheRingFollowsTheFileItHolds) {
  dir_.WriteFile("a.c", "alpha\n");
  dir_.WriteFile("b.c", "beta\n");
  ConsoleCapture console;
  SourceLineMode = kSourceLineKeep;
  ASSERT_EQ(GetSourceLine("a.c", 1), 1);
  EXPECT_STREQ(GetRingSourceLine(1)->text, "alpha");
  ASSERT_EQ(GetSourceLine("b.c", 1), 1);
  EXPECT_STREQ(GetRingSourceLine(1)->text, "beta");
  // A missing file's empty lines do not leave the last file's text under their numbers.
  ASSERT_EQ(GetSourceLine("missing.c", 1), 1);
  ASSERT_NE(GetRingSourceLine(1), nullptr);
  EXPECT_STREQ(GetRingSourceLine(1)->text, "");
}

}  // namespace
