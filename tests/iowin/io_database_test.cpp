// The I/O register database's open from the program's directory: the definition file read,
// preprocessed with the board's symbols and parsed; the errors of every kind of bad file (the
// negative fixtures, one per parser error); typed numbers and the layout placeholder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "iowin/io_database.h"
#include "target/access/config_file.h"
#include "tests/iowin/io_test_support.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/target_test_support.h"
#include "tests/support/scoped_evaluator.h"

namespace {

using iotest::FindIoItem;
using iotest::IoErrorText;

class IoDatabaseTest : public ::testing::Test {
 protected:
  testsupport::ScopedEvaluator evaluator_;  // the values are expressions
  void SetUp() override {
    iotest::FreshIoDatabase();
    saved_base_ = ConfigBasePio;
    saved_id_ = EnvironmentId;
    ConfigBasePio = iotest::kIoBase;
    EnvironmentId = 45;
    CopyText(ProgramDirectory, sizeof ProgramDirectory, (dir_.path() + "/").c_str());
  }
  void TearDown() override {
    CloseIoDatabase();
    ProgramDirectory[0] = '\0';
    ConfigBasePio = saved_base_;
    EnvironmentId = saved_id_;
    iotest::FreshIoDatabase();
  }
  void Definitions(const std::string& text) { dir_.WriteFile(kIoDefinitionFileName, text); }
  void Fixture(const std::string& name) {
    std::ifstream in(VANTREL_SOURCE_DIR "/tests/fixtures/iodefs/errors/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    Definitions(std::string(std::istreambuf_iterator<char>(in), {}));
  }

  vtest::ScratchDirectory dir_;
  uint32_t saved_base_ = 0;
  uint16_t saved_id_ = 0;
};

TEST_F(IoDatabaseTest, TheFileIsLookedForInTheProgramDirectory) {
  EXPECT_STREQ(IoDefinitionFileName(), "ZVNZ850UZO1.IO");
  EXPECT_EQ(OpenIoDatabase(), 0);
  EXPECT_EQ(IoErrorText(), "1/0@0");
  EXPECT_EQ(CountIoLines(), 0);
  Definitions("R : \"r\" = { offset 0x10; }, { };\r\n");
  EXPECT_EQ(OpenIoDatabase(), 1);
  EXPECT_EQ(IoErrorText(), "0/0@0");
  EXPECT_EQ(+GetIoItemNode(1)->address, 0xFFFFF010u);  // the configuration's I/O base
  // The preprocessed text and the pages stay in memory: no file is made anywhere.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"ZVNZ850UZO1.IO"});
  // The working directory is not the program directory.
  ProgramDirectory[0] = '\0';
  CopyText(ProgramDirectory, sizeof ProgramDirectory, "/nonexistent/");
  EXPECT_EQ(OpenIoDatabase(), 0);
  EXPECT_EQ(IoErrorText(), "1/0@0");
}

TEST_F(IoDatabaseTest, EveryParserErrorOfTheNegativeFixtures) {
  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {"syntax.IO", "3/0@6"},
      {"string_too_long.IO", "4/0@3"},
      // The missing ';' is seen at the next token, on the line after the attribute.
      {"missing_punctuation.IO", "5/59@5"},
      {"no_item.IO", "61/0@0"},
  };
  for (const auto& c : cases) {
    Fixture(c.file);
    EXPECT_EQ(OpenIoDatabase(), 0) << c.file;
    EXPECT_EQ(IoErrorText(), c.error) << c.file;
    EXPECT_EQ(CountIoLines(), 0) << c.file;
  }
  // The next open clears the error.
  Definitions("R : \"r\" = {},{};");
  EXPECT_EQ(OpenIoDatabase(), 1);
}

TEST_F(IoDatabaseTest, PreprocessorLimitsAreErrorsOfTheFileWithTheirLine) {
  // Two names are predefined: 98 definitions fit, the 99th is refused (no exit).
  std::string defines;
  for (int i = 0; i < 99; ++i) defines += "#define S" + std::to_string(i) + " 1\r\n";
  Definitions(defines + "R : \"r\" = {},{};\r\n");
  EXPECT_EQ(OpenIoDatabase(), 0);
  EXPECT_EQ(IoErrorText(), "60/0@99");
  Definitions("R : \"r\" = {},{};\r\n" + std::string(1024, ' ') + "\r\n");
  EXPECT_EQ(OpenIoDatabase(), 0);
  EXPECT_EQ(IoErrorText(), "4/0@2");
  std::string nested;
  for (int i = 0; i < 99; ++i) nested += "#if 1\r\n";
  Definitions(nested);
  EXPECT_EQ(OpenIoDatabase(), 0);
  EXPECT_EQ(IoErrorText(), "3/0@99");
  Definitions(std::string(kIoDefinitionFileLimit + 1, '\n'));
  EXPECT_EQ(OpenIoDatabase(), 0);
  EXPECT_EQ(IoErrorText(), "60/0@0");
}

TEST_F(IoDatabaseTest, TheBoardsSymbolsArePredefined) {
  const std::string text =
      "#ifdef Z850UZO1\r\nZ : \"z\" = {},{};\r\n#endif\r\n"
      "#if CPUID_0045\r\nA : \"a\" = {},{};\r\n#elif CPUID_0007\r\nB : \"b\" = {},{};\r\n"
      "#endif\r\n";
  Definitions(text);
  EXPECT_EQ(OpenIoDatabase(), 2);
  EXPECT_NE(FindIoItem("A"), 0);
  EnvironmentId = 7;
  EXPECT_EQ(OpenIoDatabase(), 2);
  EXPECT_EQ(FindIoItem("A"), 0);
  EXPECT_NE(FindIoItem("B"), 0);
  // Positions point into the preprocessed text: a body after removed lines still loads, and an
  // error in it counts lines from the item's name.
  Definitions(
      "#if 0\r\nX\r\n#endif\r\nR : \"r\" = {},{\r\n value (0) \"V\" = put : [%x];\r\n"
      " bad };\r\n");
  EXPECT_EQ(OpenIoDatabase(), 0);  // the whole-file pass sees the syntax already
  EXPECT_EQ(IoErrorText(), "3/0@6");
}

TEST_F(IoDatabaseTest, AReloadReusesThePagesAndStartsTheTreeAgain) {
  Definitions("$G : \"g\" = { R : \"r\" = {},{}; };\r\n");
  ASSERT_EQ(OpenIoDatabase(), 1);
  uint8_t* nodes = IoDatabase.pages[kIoNodePages][0];
  uint16_t line = 0;
  EXPECT_EQ(RevealIoItem(2, &line), 2);
  ASSERT_EQ(OpenIoDatabase(), 1);  // read again: groups collapsed
  EXPECT_EQ(IoDatabase.pages[kIoNodePages][0], nodes);
  EXPECT_EQ(IoDatabase.next_item, 3);
}

TEST_F(IoDatabaseTest, TypedNumbersGoThroughTheArgumentReaders) {
  const uint16_t saved_radix = DefaultRadix;
  DefaultRadix = 16;
  const struct {
    const char* text;
    int radix;
    int status;
    uint32_t value;
  } cases[] = {
      {"1F", 16, 0, 0x1F}, {"48", 10, 0, 48}, {"7F", 16, 0, 0x7F},
      {"1+2", 16, 0, 3},   {"zz!", 16, 1, 0}, {"12x", 10, 1, 0},
  };
  for (const auto& c : cases) {
    uint32_t value = 0xDEAD;
    EXPECT_EQ(EvaluateIoNumber(c.text, c.radix, &value), c.status) << c.text;
    if (c.status == 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  uint32_t value = 0;
  EXPECT_EQ(EvaluateIoNumber(std::string(101, '1').c_str(), 10, &value), 1);
  // The engine's own error word and cursor are kept.
  CommandError = 7;
  EXPECT_EQ(EvaluateIoNumber("5", 10, &value), 0);
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(CommandError, 7);
  CommandError = 0;
  DefaultRadix = saved_radix;
}

TEST_F(IoDatabaseTest, TheLayoutPlaceholderHoldsEightCharacters) {
  char text[16];
  EXPECT_EQ(ReadIoLayoutText(1, text, sizeof text), 0);
  EXPECT_STREQ(text, "12345678");
  EXPECT_EQ(WriteIoLayoutText(2, "ABCDEFGHIJKL"), 0);
  EXPECT_EQ(ReadIoLayoutText(7, text, sizeof text), 0);  // one text for every element
  EXPECT_STREQ(text, "ABCDEFGH");
  char small[4];
  ReadIoLayoutText(1, small, sizeof small);
  EXPECT_STREQ(small, "ABC");
  WriteIoLayoutText(1, "12345678");
}

}  // namespace
