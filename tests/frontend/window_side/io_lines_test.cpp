// The I/O window's item lines over the I/O register database: the list's indent, group and help
// marks, names or titles, the group view's two forms, and the lines following a group's
// expansion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/window_side/line_sources.h"
#include "tests/iowin/io_test_support.h"

namespace {

// A group with help holding a register with help and a nested group; a register at the top.
constexpr char kItems[] =
    "$PORT : \"Ports\" = {\r\n"
    "  P0 : \"Port 0\" = { size byte; }, { };\r\n"
    "  help = \"item help\";\r\n"
    "  $INNER : \"Inner\" = {\r\n"
    "    R1 : \"Reg 1\" = { size byte; }, { };\r\n"
    "  };\r\n"
    "};\r\n"
    "help = \"group help\";\r\n"
    "W : \"Word\" = { size word; }, { };\r\n";

class IoLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iotest::FreshIoDatabase();
    ASSERT_EQ(iotest::LoadIoText(kItems), 2);  // PORT and W: the groups start collapsed
    r1_ = iotest::FindIoItem("R1");
    ASSERT_NE(r1_, 0);
  }
  void TearDown() override { iotest::FreshIoDatabase(); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const int count = lines_.Recount();
    char text[kLineTextSize];
    for (int line = 0; line < count; ++line) {
      EXPECT_EQ(lines_.GetLineText(line, text, sizeof text), kLineNormal);
      lines.emplace_back(text);
    }
    EXPECT_EQ(lines_.GetLineText(count, text, sizeof text), kNoLine);
    EXPECT_STREQ(text, "");
    return lines;
  }
  IoWindowLines lines_;
  uint16_t r1_ = 0;
};

TEST_F(IoLinesTest, TheListIndentsByDepthAndMarksGroupsAndHelp) {
  uint16_t index = 0;
  ASSERT_NE(+IoItemAtLine(1, &index)->help_position, 0u);  // the group's help was read
  EXPECT_EQ(Lines(), (std::vector<std::string>{"*+ PORT", "   W"}));
  uint16_t line = 0;
  ASSERT_EQ(RevealIoItem(r1_, &line), 5);  // PORT and INNER opened
  EXPECT_EQ(Lines(), (std::vector<std::string>{"*- PORT", "    *P0", "   - INNER",
                                               "       R1", "   W"}));
  lines_.titles = true;
  EXPECT_EQ(Lines(), (std::vector<std::string>{"*- Ports", "    *Port 0", "   - Inner",
                                               "       Reg 1", "   Word"}));
  // A group collapsed again hides its children.
  ASSERT_EQ(CollapseIoItem(3), 4);
  EXPECT_EQ(Lines()[2], "   + Inner");
}

TEST_F(IoLinesTest, TheGroupViewHasNoIndentAndNoHelpMark) {
  uint16_t line = 0;
  ASSERT_EQ(RevealIoItem(r1_, &line), 5);
  struct Case {
    int line;  // visible line, 1 first
    IoLineForm form;
    const char* text;
  };
  const Case kCases[] = {
      {1, IoLineForm::kGroupChild, " + PORT"},  {1, IoLineForm::kGroupHeading, "   PORT"},
      {2, IoLineForm::kGroupChild, "   P0"},     {3, IoLineForm::kGroupChild, " + INNER"},
      {4, IoLineForm::kGroupChild, "   R1"},     {4, IoLineForm::kList, "       R1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    uint16_t index = 0;
    char text[kLineTextSize];
    FormatIoItemLine(IoItemAtLine(static_cast<uint16_t>(c.line), &index), c.form, false, text,
                     sizeof text);
    EXPECT_EQ(std::string(text), c.text);
  }
  // No item: an empty text; a short buffer: the line's beginning.
  char text[6] = "xxxxx";
  FormatIoItemLine(nullptr, IoLineForm::kList, false, text, sizeof text);
  EXPECT_STREQ(text, "");
  uint16_t index = 0;
  FormatIoItemLine(IoItemAtLine(2, &index), IoLineForm::kList, true, text, sizeof text);
  EXPECT_STREQ(text, "    *");
}

// While the database holds an error the list is empty.
TEST_F(IoLinesTest, AFailedDatabaseHasNoLines) {
  iotest::FreshIoDatabase();
  EXPECT_EQ(iotest::LoadIoText("$G : \"g\" = { };"), 0);
  EXPECT_EQ(lines_.Recount(), 0);
  char text[kLineTextSize] = "x";
  EXPECT_EQ(lines_.GetLineText(0, text, sizeof text), kNoLine);
  EXPECT_STREQ(text, "");
}

}  // namespace
