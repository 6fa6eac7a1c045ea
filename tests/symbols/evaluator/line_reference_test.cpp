// Source-line references: "file:line", a bare line in the code pane's file, a function and a
// line distance from it, the definition line of a function no line starts at.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/code_pane_services.h"
#include "engine/shared_buffers.h"
#include "engine/symbol_services.h"
#include "symbols/evaluator/evaluator.h"
#include "tests/symbols/evaluator/evaluator_program.h"

namespace evaltest {
namespace {

const char* PaneFile() { return "main.c"; }

// main.c as the source reader would read it; helper is defined on line 18, above the first
// line of code it has (20).
bool SourceText(const char* file, uint32_t line, char* text, size_t size) {
  if (std::string(file) != "MAIN.C") return false;
  std::string content;
  switch (line) {
    case 16: content = "int helper_count(void);"; break;
    case 17: content = "static int *helper_ptr = 0;  /* helper ( */"; break;
    case 18: content = "void ** helper (void)"; break;
    case 19: content = "{"; break;
    case 20: content = "  count++;"; break;
    default: content = "";
  }
  CopyText(text, size, content.c_str());
  return true;
}

class LineReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.Build();
    CodePane.CurrentSourceFile = PaneFile;
    Symbols.SourceLineText = SourceText;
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
  CodePane.CurrentSourceFile = [] { return static_cast<const char*>(nullptr); };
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
  Symbols.SourceLineText = [](const char*, uint32_t, char*, size_t) { return false; };
  EXPECT_EQ(Reference("helper"), -1);
}

}  // namespace
}  // namespace evaltest
