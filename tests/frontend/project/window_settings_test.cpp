// The window lines and the bar and option lines of "%SYS": what each stores, the groups of a
// malformed line, the bounds of the face name and the tool bar, and the lines written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/project/window_settings.h"
#include "symbols/local_lines.h"
#include "target/registers/register_table.h"
#include "target/unwind/stack_lines.h"
#include "tests/frontend/project/project_test_support.h"

namespace projecttest {
namespace {

using WindowSettingsTest = ProjectTest;

constexpr int kWatch = 0;
constexpr int kHistory = 8;
constexpr int kCommand = 11;

// A record with every field set, to see which ones a line changes.
WindowSettingsRecord Marked() {
  WindowSettingsRecord r{};
  r.left = r.top = r.right = r.bottom = 77;
  r.show = r.z_order = r.flag = 7;
  r.colour_a = r.colour_b = r.colour_c = 77;
  r.font_height = r.font_width = r.font_weight = 77;
  r.italic = r.output_precision = r.clip_precision = r.quality = r.pitch_and_family =
      r.character_set = 7;
  std::strcpy(r.face_name, "Old Face");
  return r;
}

TEST_F(WindowSettingsTest, AWholeLineStoresEveryFieldAndIsWrittenBackAsItWas) {
  const std::string rest =
      "=[-4,8,1276,1000],2,13,[16777215,0,16711680],1,[-16,8,700,1,3,2,1,49,128],IPA Gothic";
  EXPECT_EQ(ApplyProjectLine(kCommand, rest), ProjectLineProblem::kNone);
  const WindowSettingsRecord& r = WindowSettings[kCommand];
  EXPECT_EQ(r.left, -4);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(r.right, 1276);
  EXPECT_EQ(r.bottom, 1000);
  EXPECT_EQ(+r.show, 2);
  EXPECT_EQ(+r.z_order, 13);
  EXPECT_EQ(r.colour_a, 16777215);
  EXPECT_EQ(r.colour_b, 0);
  EXPECT_EQ(r.colour_c, 16711680);
  EXPECT_EQ(+r.flag, 1);
  EXPECT_EQ(r.font_height, -16);
  EXPECT_EQ(r.font_width, 8);
  EXPECT_EQ(r.font_weight, 700);
  EXPECT_EQ(+r.italic, 1);
  EXPECT_EQ(+r.output_precision, 3);
  EXPECT_EQ(+r.clip_precision, 2);
  EXPECT_EQ(+r.quality, 1);
  EXPECT_EQ(+r.pitch_and_family, 49);
  EXPECT_EQ(+r.character_set, 128);
  EXPECT_STREQ(r.face_name, "IPA Gothic");
  EXPECT_EQ(FormatWindowLine(kCommand), "Command Window" + rest + "\r\n");
}

TEST_F(WindowSettingsTest, GroupsAreStoredUpToTheFirstThatDoesNotFit) {
  struct Case {
    const char* rest;
    const char* stored;  // the groups that changed: r rectangle, s show, z z-order, c colours,
                         // f flag, F font, n face name
  };
  const Case cases[] = {
      // The line ends after the z-order: colours and font stay.
      {"=[1,2,3,4],0,5", "rsz"},
      {"[1,2,3,4],0,5", "rsz"},  // the '=' is optional
      {"=[1,2,3],0,5", ""},      // a rectangle of three values: nothing
      {"=[1,2,3,4],[0,1],5", "r"},
      {"=[1,2,3,4],0,5,[1,2],0", "rsz"},
      {"=[1,2,3,4],0,5,[1,2,3],0,[1,2,3,4,5,6,7,8]", "rszcf"},
      {"=[1,2,3,4],0,5,[1,2,3],0,[1,2,3,4,5,6,7,8,9]", "rszcfF"},      // no comma: face stays
      {"=[1,2,3,4],0,5,[1,2,3],0,[1,2,3,4,5,6,7,8,9];New", "rszcfF"},  // not a comma
      {"=[1,2,3,4],0,5,[1,2,3],0,[1,2,3,4,5,6,7,8,9],New", "rszcfFn"},
      {"=[1,2,3,4],0,5,[1,2,3],0,[1,2,3,4,5,6,7,8,9],New\rjunk", "rszcfFn"},
      {"= [1,2,3,4]", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    const WindowSettingsRecord before = Marked();
    WindowSettings[kWatch] = before;
    EXPECT_EQ(ApplyProjectLine(kWatch, c.rest), ProjectLineProblem::kNone);
    const WindowSettingsRecord& r = WindowSettings[kWatch];
    std::string changed;
    if (r.left != before.left) changed += 'r';
    if (r.show != before.show) changed += 's';
    if (r.z_order != before.z_order) changed += 'z';
    if (r.colour_a != before.colour_a) changed += 'c';
    if (r.flag != before.flag) changed += 'f';
    if (r.font_height != before.font_height) changed += 'F';
    if (std::strcmp(r.face_name, before.face_name) != 0) changed += 'n';
    EXPECT_EQ(changed, c.stored);
    if (changed.find('n') != std::string::npos) {
      EXPECT_STREQ(r.face_name, "New");
    }
  }
}

TEST_F(WindowSettingsTest, AFaceNameTheFieldCannotHoldWholeIsRefused) {
  const std::string head = "=[1,2,3,4],0,5,[1,2,3],0,[1,2,3,4,5,6,7,8,9],";
  const std::string longest(kFaceNameSize - 1, 'F');
  EXPECT_EQ(ApplyProjectLine(kWatch, head + longest), ProjectLineProblem::kNone);
  EXPECT_EQ(std::string(WindowSettings[kWatch].face_name), longest);

  std::strcpy(WindowSettings[kWatch].face_name, "Kept");
  std::string after(reinterpret_cast<const char*>(&WindowSettings[kWatch + 1]),
                    sizeof(WindowSettingsRecord));
  EXPECT_EQ(ApplyProjectLine(kWatch, head + longest + "G"), ProjectLineProblem::kFaceNameTooLong);
  EXPECT_STREQ(WindowSettings[kWatch].face_name, "Kept");
  // The groups in front of the name are stored; the next record is untouched.
  EXPECT_EQ(WindowSettings[kWatch].font_height, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WindowSettings[kWatch + 1]),
                        sizeof(WindowSettingsRecord)),
            after);
  EXPECT_EQ(ApplyProjectLine(kWatch, head + std::string("IPA\0Gothic", 10)),
            ProjectLineProblem::kFaceNameNotText);
  EXPECT_STREQ(WindowSettings[kWatch].face_name, "Kept");
}

TEST_F(WindowSettingsTest, ToolBarHoldsAtMostItsSlotsBeforeTheEndMark) {
  std::string line = "=5";
  for (int i = 0; i < kMaxToolBarEntries; ++i) line += "," + std::to_string(400 + i);
  EXPECT_EQ(ApplyProjectLine(kToolBarLine, line), ProjectLineProblem::kNone);
  EXPECT_EQ(+BarOptions, 5);
  EXPECT_EQ(ToolBarDefinition[0], 400);
  EXPECT_EQ(ToolBarDefinition[kMaxToolBarEntries - 1], 400 + kMaxToolBarEntries - 1);
  EXPECT_EQ(ToolBarDefinition[kMaxToolBarEntries], kToolBarEnd);

  // One more entry: the definition stays as it was (the bar options are taken).
  EXPECT_EQ(ApplyProjectLine(kToolBarLine, "=1" + line.substr(2) + ",-1"),
            ProjectLineProblem::kToolBarTooLong);
  EXPECT_EQ(+BarOptions, 1);
  EXPECT_EQ(ToolBarDefinition[0], 400);
  EXPECT_EQ(ToolBarDefinition[kMaxToolBarEntries], kToolBarEnd);

  EXPECT_EQ(ApplyProjectLine(kToolBarLine, "=4,406,-1,420"), ProjectLineProblem::kNone);
  EXPECT_EQ(ToolBarDefinition[0], 406);
  EXPECT_EQ(ToolBarDefinition[1], kToolBarSeparator);
  EXPECT_EQ(ToolBarDefinition[2], 420);
  EXPECT_EQ(ToolBarDefinition[3], kToolBarEnd);
  // Without entries the bar is empty.
  EXPECT_EQ(ApplyProjectLine(kToolBarLine, "=4"), ProjectLineProblem::kNone);
  EXPECT_EQ(ToolBarDefinition[0], kToolBarEnd);
}

TEST_F(WindowSettingsTest, OtherLinesStoreTheirWordsOnlyWithTheirNumberOfValues) {
  ApplyProjectLine(kStatusBarLine, "=1");
  EXPECT_EQ(+StatusBarVisible, 1);
  ApplyProjectLine(kStatusBarLine, "=[0,1]");
  EXPECT_EQ(+StatusBarVisible, 1);
  ApplyProjectLine(kResizeStatusLine, "=[2,1]");
  EXPECT_EQ(WindowResizeMode, 2);
  EXPECT_EQ(SavedHintFlag, 1);
  ApplyProjectLine(kResizeStatusLine, "=3");
  EXPECT_EQ(WindowResizeMode, 2);
  ApplyProjectLine(kOptWinStatusLine, "=[4353,1,2,3,1,32771,240]");
  EXPECT_EQ(RegisterWindowOptions, 4353);
  EXPECT_EQ(BacktraceWindowOptions, 1);
  EXPECT_EQ(StackWindowOptions, 2);
  EXPECT_EQ(LocalWindowOptions, 3);
  EXPECT_EQ(DecimalRadixFlag, 1);
  EXPECT_EQ(IoWindowMode, 32771);
  EXPECT_EQ(IoSplitPosition, 240);
  ApplyProjectLine(kOptWinStatusLine, "=[9,9,9,9,9,9]");
  EXPECT_EQ(RegisterWindowOptions, 4353);
  // Indexes without a line store nothing.
  for (int index = kWindowSettingsRecords; index < kFirstBarLine; ++index) {
    EXPECT_EQ(ProjectLineKey(index), "");
    EXPECT_EQ(ApplyProjectLine(index, "=1"), ProjectLineProblem::kNone);
  }
  EXPECT_EQ(+StatusBarVisible, 1);
}

TEST_F(WindowSettingsTest, TheHistoryLineIsIgnoredOnceTheHistoryIsUnavailable) {
  ApplyProjectLine(kHistory, "=[1,2,3,4]");
  EXPECT_EQ(WindowSettings[kHistory].right, 3);
  SetHistoryFeatureOff();
  EXPECT_TRUE(HistoryFeatureOff());
  EXPECT_NE(TraceFeature() & kTraceFeatureOff, 0);  // the trace commands are refused with it
  ApplyProjectLine(kHistory, "=[5,6,7,8]");
  EXPECT_EQ(WindowSettings[kHistory].right, 3);
  ApplyProjectLine(kWatch, "=[5,6,7,8]");
  EXPECT_EQ(WindowSettings[kWatch].right, 7);
}

TEST_F(WindowSettingsTest, BarLinesComeFromTheBarsAsTheyAreAndTheRadix) {
  ApplyProjectLine(kToolBarLine, "=15,406,-1,420");
  ApplyProjectLine(kResizeStatusLine, "=[1,0]");
  ApplyProjectLine(kOptWinStatusLine, "=[1,2,3,4,0,6,7]");
  ProjectBarState bars;
  bars.tool_bar_shown = false;  // hidden: saved without its side
  bars.tool_bar_at_left = true;
  bars.window_bar_shown = true;
  bars.window_bar_at_left = true;
  bars.status_bar_shown = false;
  bars.hint_mode_one = true;
  DefaultRadix = 10;
  EXPECT_EQ(FormatBarLines(bars),
            "Tool Bar=12,406,-1,420\r\n"
            "Status Bar=0\r\n"
            "ReSize Status=[1,1]\r\n"
            "OptWin Status=[1,2,3,4,1,6,7]\r\n");
  EXPECT_EQ(DecimalRadixFlag, 1);
  DefaultRadix = 16;
  bars.tool_bar_shown = true;
  bars.window_bar_at_left = false;
  EXPECT_EQ(FormatBarLines(bars).substr(0, 24), "Tool Bar=7,406,-1,420\r\nS");
  EXPECT_EQ(DecimalRadixFlag, 0);
  // The stored state is what the file gave.
  ProjectBarState stored = StoredBarState();
  EXPECT_TRUE(stored.tool_bar_shown && stored.tool_bar_at_left && stored.window_bar_shown &&
              stored.window_bar_at_left);
  EXPECT_FALSE(stored.hint_mode_one);
}

TEST_F(WindowSettingsTest, AFaceNameIsNeverWrittenBeyondItsField) {
  WindowSettingsRecord& r = WindowSettings[kWatch];
  std::memset(r.face_name, 'X', sizeof r.face_name);  // no NUL at all
  std::string line = FormatWindowLine(kWatch);
  EXPECT_EQ(line.substr(line.size() - 2 - (kFaceNameSize - 1)),
            std::string(kFaceNameSize - 1, 'X') + "\r\n");
  EXPECT_EQ(FormatWindowLine(kWindowSettingsRecords), "");
}

// The reader keeps the lines it took apart: a line given again must store what it stores the
// first time on the record as it is now, whatever happened to the record in between.
TEST_F(WindowSettingsTest, ALineGivenAgainStoresWhatItStoresTheFirstTime) {
  const std::string values = "=[1,2,3,4],1,5,[6,7,8],1,[-16,8,700,1,3,2,1,49,128],";
  struct Case {
    const char* what;
    std::string line;
    ProjectLineProblem problem;
    bool keeps_colour;  // the line stops before the colours: the record's colour stays
    bool keeps_face;    // the face name is refused: the record's face name stays
  };
  const Case cases[] = {
      {"whole", values + "Face", ProjectLineProblem::kNone, false, false},
      {"up to the z-order", "=[1,2,3,4],1,5", ProjectLineProblem::kNone, true, true},
      {"face too long", values + std::string(kFaceNameSize, 'F'),
       ProjectLineProblem::kFaceNameTooLong, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowSettingsRecord& r = WindowSettings[kCommand];
    r = Marked();
    ASSERT_EQ(ApplyProjectLine(kCommand, c.line), c.problem);
    ASSERT_EQ(r.left, 1);
    // Another line in between, then the window moves and takes other colours and another face.
    ASSERT_EQ(ApplyProjectLine(kCommand, "=[9,9,9,9]"), ProjectLineProblem::kNone);
    ASSERT_EQ(r.left, 9);
    r.left = -1;
    r.colour_a = 99;
    std::strcpy(r.face_name, "Moved");
    EXPECT_EQ(ApplyProjectLine(kCommand, c.line), c.problem);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(+r.z_order, 5);
    EXPECT_EQ(r.colour_a, c.keeps_colour ? 99 : 6);
    EXPECT_STREQ(r.face_name, c.keeps_face ? "Moved" : "Face");
    // Once more on the record as the line left it: the same record and the same answer.
    const WindowSettingsRecord left_by_line = r;
    EXPECT_EQ(ApplyProjectLine(kCommand, c.line), c.problem);
    EXPECT_EQ(std::memcmp(&r, &left_by_line, sizeof r), 0);
  }
}

TEST_F(WindowSettingsTest, ARecordChangedSinceItsLineWasWrittenIsWrittenAnew) {
  WindowSettingsRecord& r = WindowSettings[kWatch];
  r = Marked();
  const std::string first = FormatWindowLine(kWatch);
  ASSERT_EQ(first.substr(0, 16), "Watch Window=[77");
  EXPECT_EQ(FormatWindowLine(kWatch), first);
  ASSERT_TRUE(first.ends_with(",7,7],Old Face\r\n")) << first;
  r.character_set = 1;
  EXPECT_TRUE(FormatWindowLine(kWatch).ends_with(",7,1],Old Face\r\n"));
  std::strcpy(r.face_name, "New");
  EXPECT_TRUE(FormatWindowLine(kWatch).ends_with(",7,1],New\r\n"));
  r = Marked();
  EXPECT_EQ(FormatWindowLine(kWatch), first);
}

}  // namespace
}  // namespace projecttest
