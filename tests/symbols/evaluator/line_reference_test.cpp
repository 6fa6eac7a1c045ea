// Source-line references: "file:line", a bare line in the code pane's file, a function and a
// line distance from it, the definition line of a function no line starts at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/settings/shared_buffers.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/source/source_files.h"
#include "tests/symbols/evaluator/evaluator_program.h"

namespace evaltest {
namespace {

// The program's main.c in the working directory, where the source reader finds the module
// "MAIN.C": helper is defined on line 18, above the first line of code it has (20).
void WriteMainSource() {
  std::ofstream file("main.c", std::ios::binary);
  for (int line = 1; line < 16; ++line) file << "\n";
  file << "int helper_count(void);\n"
          "static int *helper_ptr = 0;  /* helper ( */\n"
          "void ** helper (void)\n"
          "{\n"
          "  count++;\n"
          "}\n";
}

class LineReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.Build();
    WriteMainSource();
    char text[kSourceLineTextSize];
    ASSERT_TRUE(SourceLineText("MAIN.C", 18, text, sizeof text));
    ASSERT_STREQ(text, "void ** helper (void)");
    // The code pane shows a file of another spelling than the module's.
    CopyText(CurrentSourceFileName, sizeof CurrentSourceFileName, "main.c");
  }
  // The line and file of a reference and what the cursor was left on; -1 for an error.
  int Reference(const char* text, std::string* rest = nullptr) {
    const char* cursor = text;
    uint32_t line = 0;
    if (ParseLineReference(&cursor, &line) != 0) return -1;
    if (rest) *rest = cursor;
    return static_cast<int>(line);
  }
  EvaluatorProgram program_;
};

TEST_F(LineReferenceTest, FilesLinesFunctionsAndDistances) {
  std::string rest;
  EXPECT_EQ(Reference("main.c:11", &rest), 11);
  EXPECT_STREQ(LineReferenceFile, "main.c");
  EXPECT_EQ(rest, "");
  EXPECT_EQ(Reference("other.c:", &rest), 0);  // a missing number is 0
  EXPECT_STREQ(LineReferenceFile, "other.c");
  EXPECT_EQ(Reference("12", &rest), 12);  // the code pane's file
  EXPECT_STREQ(LineReferenceFile, "main.c");
  EXPECT_EQ(Reference("main", &rest), 10);
  EXPECT_STREQ(LineReferenceFile, "MAIN.C");
  EXPECT_EQ(Reference("main+2,x", &rest), 12);
  EXPECT_EQ(rest, ",x");
  EXPECT_EQ(Reference("main-20"), 0);
  EXPECT_EQ(Reference("", &rest), 11);  // the PC's line
  EXPECT_EQ(Reference(":10"), -1);
  EXPECT_EQ(Reference("nosuch"), -1);
  EXPECT_EQ(Reference("main*2"), -1);
  EXPECT_EQ(Reference("main+"), -1);
  EXPECT_EQ(Reference("12x"), -1);
  CurrentSourceFileName[0] = '\0';
  EXPECT_EQ(Reference("12"), -1) << "no file in the code pane";
}

TEST_F(LineReferenceTest, AFunctionWithoutALineAtItsStartIsFoundAtItsDefinition) {
  std::string rest;
  EXPECT_EQ(Reference("helper", &rest), 18);
  EXPECT_STREQ(LineReferenceFile, "MAIN.C");
  EXPECT_EQ(Reference("helper+1"), 19);
  // The address of the line: the first line with code at or after it.
  uint32_t value = 0;
  ASSERT_EQ(EvaluateArgument(".helper", &value), 0);
  EXPECT_EQ(value, kHelper + 4);
  // Without the source text there is nothing to find.
  CloseReaderFiles();
  ResetSourceFileCache();
  ASSERT_EQ(std::remove("main.c"), 0);
  EXPECT_EQ(Reference("helper"), -1);
}

}  // namespace
}  // namespace evaltest
