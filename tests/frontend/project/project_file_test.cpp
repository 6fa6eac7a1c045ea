// The project file's reader and writer on files: what each section gives, what each write
// produces, the byte-for-byte round trip, large and awkward files, refused values, layouts and
// the run set-up's default project.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/settings/version.h"
#include "engine/window_records.h"
#include "engine/window_side.h"
#include "symbols/local_lines.h"
#include "symbols/project_directory.h"
#include "target/registers/register_table.h"
#include "target/unwind/stack_lines.h"
#include "tests/frontend/project/project_test_support.h"

namespace projecttest {
namespace {

class ProjectFileTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    EnterScratchDirectory();
  }
  void Write(const std::string& image) { WriteBytes(kProjectFileName, image); }
  std::string File() { return ReadBytes(kProjectFileName); }
  void Read(int request) { ReadProjectSection(side_, request); }
  // Reads every section the frame reads, in its order.
  void ReadAll() {
    for (int request :
         {kSectionOptions, kSectionSystem, kSectionBreakpoints, kSectionDirectory, kSectionProject})
      Read(request);
  }
  int Save() { return SaveProjectSections(side_, kExitProjectSections); }
};

constexpr int kCommand = 11;
constexpr int kCode = 12;
constexpr int kCode1 = 13;

TEST_F(ProjectFileTest, ReadingEachSectionStoresWhatItHolds) {
  Write(FixtureImage());
  std::strcpy(TextExchangeBuffer, " -Q ");
  Read(kSectionOptions);
  EXPECT_EQ(ProjectOptionText, "-TAB 4\r\n-B 128\r\n");
  EXPECT_STREQ(TextExchangeBuffer, "-TAB 4\r\n-B 128  -Q ");

  Read(kSectionSystem);
  EXPECT_EQ(side_.target_opens, 1);  // the start-up tail
  EXPECT_NE(VersionTexts.product_name[0], '\0');
  EXPECT_EQ(ExitRequest, 0);
  const WindowSettingsRecord& command = WindowSettings[kCommand];
  EXPECT_EQ(command.left, 110);
  EXPECT_EQ(command.bottom, 355);
  EXPECT_EQ(+command.show, 2);
  EXPECT_EQ(+command.z_order, 11);
  EXPECT_EQ(command.colour_a, 16777215 - 11);
  EXPECT_EQ(command.font_weight, 700);
  EXPECT_STREQ(command.face_name, "Courier New");
  EXPECT_EQ(WindowSettings[kClientRecord].right, 550);
  EXPECT_STREQ(WindowSettings[kFrameRecord].face_name, "");
  EXPECT_EQ(+BarOptions, 13);
  EXPECT_EQ(ToolBarDefinition[0], 406);
  EXPECT_EQ(ToolBarDefinition[14], 420);
  EXPECT_EQ(ToolBarDefinition[15], kToolBarEnd);
  EXPECT_EQ(+StatusBarVisible, 1);
  EXPECT_EQ(WindowResizeMode, 1);
  EXPECT_EQ(SavedHintFlag, 1);
  EXPECT_EQ(RegisterWindowOptions, 4353);
  EXPECT_EQ(IoWindowMode, 32771);
  EXPECT_EQ(IoSplitPosition, 240);

  Read(kSectionBreakpoints);
  EXPECT_STREQ(SavedBreakpointTextData(),
               "E 0x100400,1\r\nD 0x100410,3,ECHO %END of the run %SYS\r\n");
  Read(kSectionDirectory);
  EXPECT_STREQ(ProjectDirectory, "/tmp/vantrel-project/src");
  Read(kSectionProject);
  EXPECT_EQ(ProjectNoteText,
            "Free text of the project.\r\nA line that mentions %END and %BRK;\r\n %DIR\r\n"
            "%ENDING is no keyword\r\n");
  EXPECT_FALSE(HistoryFeatureOff());
  Read(kSectionTrace);
  EXPECT_TRUE(HistoryFeatureOff());
  EXPECT_EQ(WindowSettings[0].left, 500);  // the first line of "%TRC"
  EXPECT_TRUE(side_.messages.empty());
  EXPECT_EQ(side_.inspector_closes, 6);  // before every read
}

TEST_F(ProjectFileTest, AFileReadAndSavedUnchangedStaysByteForByte) {
  const std::string image = FixtureImage();
  Write(image);
  ReadAll();
  struct stat before {};
  ASSERT_EQ(stat(kProjectFileName, &before), 0);
  ASSERT_EQ(Save(), 0);
  EXPECT_EQ(File(), image);
  // Nothing changed, so the file was not even rewritten.
  struct stat after {};
  ASSERT_EQ(stat(kProjectFileName, &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  // Each section read and written on its own gives the same bytes ("%TRC" is left out: its
  // read makes the history unavailable, which then keeps the History window's line out).
  for (int section = 0; section < kProjectSections; ++section) {
    if (section == kSectionTrace) continue;
    SCOPED_TRACE(section);
    ResetProjectFile();
    ResetBreakpoints();
    ReadAll();
    if (section >= kSectionUser1 && section <= kSectionUser3) Read(section);
    ASSERT_EQ(WriteProjectSection(side_, section), 0);
    EXPECT_EQ(File(), image);
  }
  EXPECT_TRUE(side_.messages.empty());
  // A changed section is written through a new file that replaces the old one.
  std::strcpy(ProjectDirectory, "/elsewhere");
  ASSERT_EQ(WriteProjectSection(side_, kSectionDirectory), 0);
  ASSERT_EQ(stat(kProjectFileName, &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) entries += entry.exists();
  EXPECT_EQ(entries, 1);
}

TEST_F(ProjectFileTest, WritingEachSectionChangesOnlyThatSection) {
  const std::string image = FixtureImage();
  struct Case {
    int section;
    void (*change)();
    const char* expected;  // the section's new bytes
  };
  const Case cases[] = {
      {kSectionSystem,
       [] {
         for (int i = 0; i < kWindowSettingsRecords; ++i) WindowSettings[i] = {};
         WindowSettings[kCode].right = 640;
         std::strcpy(WindowSettings[kCode].face_name, "IPAGothic");
         ToolBarDefinition[0] = kToolBarEnd;
         StatusBarVisible = 0;
         WindowResizeMode = 0;
         RegisterWindowOptions = 0;
         IoWindowMode = 0;
         IoSplitPosition = 0;
         SavedHintFlag = 0;
         BarOptions = 0;
         BacktraceWindowOptions = StackWindowOptions = LocalWindowOptions = 0;
       },
       "%SYS\r\n"
       "Watch Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Memory Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Register Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Stack Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Local Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Back Trace Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Break Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Memo Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "History Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Inspect Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "I/O Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Command Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Code Window=[0,0,640,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],IPAGothic\r\n"
       "Code1 Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Frame Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Client Window=[0,0,0,0],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n"
       "Tool Bar=0\r\n"
       "Status Bar=0\r\n"
       "ReSize Status=[0,0]\r\n"
       "OptWin Status=[0,0,0,0,0,0,0]\r\n"},
      {kSectionUser2,
       [] {
         for (int i = 0; i < kWindowSettingsRecords; ++i) WindowSettings[i] = {};
         WindowSettings[kCode1] = {1,   2, 3,   4, 1, 13, 0, 255, 65280, 16711680,
                                   -12, 0, 400, 0, 1, 2,  1, 49,  128,   "Mono"};
       },
       nullptr},
      {kSectionBreakpoints, [] { KeepSavedBreakpointText("E 0x100800,2\r\n"); },
       "%BRK\r\nE 0x100800,2\r\n"},
      {kSectionOptions, [] { ProjectOptionText = "-TAB 2\r\n"; }, "%OPT\r\n-TAB 2\r\n"},
      {kSectionDirectory, [] { std::strcpy(ProjectDirectory, "/home/user/app"); },
       "%DIR\r\n/home/user/app\r\n"},
      {kSectionDirectory, [] { ProjectDirectory[0] = '\0'; }, "%DIR\r\n"},
      {kSectionProject, [] { ProjectNoteText = "Other text.\r\n%END in it\r\n"; },
       "%PRJ\r\nOther text.\r\n%END in it\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    ResetProjectFile();
    ResetBreakpoints();
    Write(image);
    ReadAll();
    c.change();
    ASSERT_EQ(WriteProjectSection(side_, c.section), 0);
    std::string out = File();
    std::string old_section = SectionBytes(image, c.section);
    size_t at = image.find(old_section);
    std::string expected_section = c.expected ? c.expected : SectionBytes(out, c.section);
    EXPECT_EQ(out, image.substr(0, at) + expected_section + image.substr(at + old_section.size()));
    if (!c.expected) {
      // A user layout holds the window lines only.
      EXPECT_NE(expected_section.find(
                    "\r\nCode1 Window=[1,2,3,4],1,13,[255,65280,16711680],0,[-12,0,400,0,1,2,1,"
                    "49,128],Mono\r\nFrame Window="),
                std::string::npos);
      EXPECT_EQ(expected_section.find("Tool Bar"), std::string::npos);
    }
  }
}

TEST_F(ProjectFileTest, ALongProjectTextIsReadWholeAndSurvivesASave) {
  // Far beyond a 16-bit size: a reader that took the size modulo 65536 would lose its end.
  std::string note;
  for (int i = 0; note.size() < 70000; ++i)
    note += "line " + std::to_string(i) + " of the notes\r\n";
  ASSERT_GT(note.size(), 70000u);
  const std::string image = "%SYS\r\n%BRK\r\n%PRJ\r\n" + note + "%END\r\n\x1A";
  Write(image);
  Read(kSectionProject);
  EXPECT_EQ(ProjectNoteText, note);
  KeepSavedBreakpointText("E 0x100400,1\r\n");
  ASSERT_EQ(WriteProjectSection(side_, kSectionBreakpoints), 0);
  EXPECT_EQ(File(), "%SYS\r\n%BRK\r\nE 0x100400,1\r\n%PRJ\r\n" + note + "%END\r\n\x1A");
  ASSERT_EQ(Save(), 0);
  EXPECT_EQ(SectionBytes(File(), kSectionProject), "%PRJ\r\n" + note);
}

TEST_F(ProjectFileTest, KeywordsInsideTheTextsNeverDoubleTheFile) {
  const std::string image =
      "%SYS\r\n%BRK\r\nE 0x100400,1,ECHO %END %PRJ\r\n%DIR\r\n/src\r\n%PRJ\r\nsay %END here\r\n"
      "%END of words\r\n%END\r\n\x1A";
  Write(image);
  ReadAll();
  EXPECT_STREQ(SavedBreakpointTextData(), "E 0x100400,1,ECHO %END %PRJ\r\n");
  EXPECT_EQ(ProjectNoteText, "say %END here\r\n%END of words\r\n");
  ASSERT_EQ(Save(), 0);
  const std::string first = File();
  EXPECT_EQ(SectionBytes(first, kSectionBreakpoints), "%BRK\r\nE 0x100400,1,ECHO %END %PRJ\r\n");
  EXPECT_EQ(SectionBytes(first, kSectionProject), "%PRJ\r\nsay %END here\r\n%END of words\r\n");
  // Saved again and again, the file stays as it is.
  for (int round = 0; round < 3; ++round) {
    ResetProjectFile();
    ResetBreakpoints();
    ReadAll();
    ASSERT_EQ(Save(), 0);
    EXPECT_EQ(File(), first) << round;
  }
}

TEST_F(ProjectFileTest, AFileWithoutSysStillOpensTheTargetAndKeepsEverySection) {
  const std::string image =
      "%USR1\r\nCode Window=[1,2,3,4],0,13\r\n%BRK\r\nE 0x100400,1\r\n%TRC\r\n"
      "Watch Window=[5,6,7,8]\r\n%END\r\n\x1A";
  Write(image);
  Read(kSectionSystem);
  EXPECT_EQ(side_.target_opens, 1);
  EXPECT_NE(VersionTexts.product_name[0], '\0');
  EXPECT_EQ(ExitRequest, 0);
  WindowSettings[kCode].right = 99;
  ASSERT_EQ(WriteProjectSection(side_, kSectionSystem), 0);
  std::string out = File();
  // The new "%SYS" goes in front of "%END"; nothing in front of it is lost.
  EXPECT_EQ(out.substr(0, image.size() - 7), image.substr(0, image.size() - 7));
  EXPECT_EQ(SectionBytes(out, kSectionUser1), "%USR1\r\nCode Window=[1,2,3,4],0,13\r\n");
  EXPECT_EQ(SectionBytes(out, kSectionTrace), "%TRC\r\nWatch Window=[5,6,7,8]\r\n");
  EXPECT_NE(SectionBytes(out, kSectionSystem).find("\r\nCode Window=[0,0,99,0],"),
            std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 7), "%END\r\n\x1A");
  // Read again, the file gives the same records.
  ResetProjectFile();
  Read(kSectionSystem);
  EXPECT_EQ(WindowSettings[kCode].right, 99);
}

TEST_F(ProjectFileTest, AMissingFileAtStartUpEndsTheProgram) {
  Read(kSectionOptions);
  EXPECT_EQ(ExitRequest, 1);
  EXPECT_EQ(side_.messages,
            (std::vector<std::string>{"VANTREL ERROR|Can't Open ZVNZ850UZO1C.JPJ|8208"}));
  EXPECT_EQ(side_.target_opens, 0);
  // The writer never creates the file.
  EXPECT_EQ(Save(), -1);
  EXPECT_EQ(side_.messages.back(), "VANTREL ERROR|Can't Write ZVNZ850UZO1C.JPJ|8208");
  EXPECT_FALSE(std::filesystem::exists(kProjectFileName));
}

TEST_F(ProjectFileTest, AFailedConnectionAtStartUpEndsTheProgram) {
  Write(DefaultProjectImage());
  side_.open_result = 1;
  Read(kSectionSystem);
  EXPECT_EQ(side_.target_opens, 1);
  EXPECT_EQ(ExitRequest, 1);
}

TEST_F(ProjectFileTest, TheKeyMustMatchCompletelyAndBarLinesBelongToTheStartUpRead) {
  Write(
      "%SYS\r\nCode1 Window=[1,1,1,1]\r\nCode Window=[2,2,2,2]\r\nCode Windowless=[3,3,3,3]\r\n"
      "Tool Bar=1,406\r\nStatus Bar=1\r\n%USR1\r\nCode1 Window=[4,4,4,4]\r\nTool Bar=5,407\r\n"
      "Status Bar=0\r\n%END\r\n\x1A");
  Read(kSectionSystem);
  EXPECT_EQ(WindowSettings[kCode1].left, 1);
  EXPECT_EQ(WindowSettings[kCode].left, 2);  // "Code Windowless" is no value
  EXPECT_EQ(+BarOptions, 1);
  EXPECT_EQ(ToolBarDefinition[0], 406);
  // A layout takes the window lines only.
  Read(kProjectLayoutRequest | kSectionUser1);
  EXPECT_EQ(WindowSettings[kCode1].left, 4);
  EXPECT_EQ(+BarOptions, 1);
  EXPECT_EQ(ToolBarDefinition[0], 406);
  EXPECT_EQ(+StatusBarVisible, 1);
}

TEST_F(ProjectFileTest, ALayoutIsAppliedInItsZOrderTwiceThenRescaled) {
  Write(FixtureImage());
  Read(kSectionSystem);
  const int opens = side_.target_opens;
  // The windows record other placements while they are moved; the file's values come back.
  side_.on_apply = [](int kind, int mode) { WindowSettings[kind].left = -1; };
  Read(kProjectLayoutRequest | kSectionUser2);
  side_.on_apply = nullptr;
  ASSERT_EQ(side_.applied.size(), 26u);
  // z-order 1 to 9 are records 0 to 8, 10 to 13 records 10 to 13; the inspector has none.
  std::vector<int> expected_kinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(side_.applied[i], std::make_pair(expected_kinds[i], 1)) << i;
    EXPECT_EQ(side_.applied[13 + i], std::make_pair(expected_kinds[i], 2)) << i;
  }
  EXPECT_EQ(side_.rescales, 1);
  EXPECT_EQ(WindowSettings[kCommand].left, 310);
  EXPECT_EQ(WindowSettings[kFrameRecord].left, 340);
  // No second connection.
  EXPECT_EQ(side_.target_opens, opens);
  // Once the history is unavailable, a layout leaves the History window's record alone.
  SetHistoryFeatureOff();
  Read(kProjectLayoutRequest | kSectionUser3);
  EXPECT_EQ(WindowSettings[kCommand].left, 410);
  EXPECT_EQ(WindowSettings[8].left, 280);
  // The running layout again.
  Read(kProjectLayoutRequest | kSectionSystem);
  EXPECT_EQ(WindowSettings[kCommand].left, 110);
  EXPECT_EQ(side_.target_opens, opens);
}

// The lines are taken again after the windows were placed only where placing them changed
// something: windows that make the History window's line count again are such a change too.
TEST_F(ProjectFileTest, ALayoutIsReadAgainWhenItsWindowsMakeTheHistoryCountAgain) {
  Write(FixtureImage());
  Read(kProjectLayoutRequest | kSectionUser2);
  ASSERT_EQ(WindowSettings[8].left, 280);
  SetHistoryFeatureOff();
  side_.on_apply = [](int kind, int mode) { HistoryDisplayMode &= ~kHistoryUnavailable; };
  Read(kProjectLayoutRequest | kSectionUser3);
  side_.on_apply = nullptr;
  ASSERT_FALSE(HistoryFeatureOff());
  EXPECT_EQ(WindowSettings[kCommand].left, 410);
  EXPECT_EQ(WindowSettings[8].left, 380);  // the History line of "%USR3", taken the second time
}

TEST_F(ProjectFileTest, AFailedLayoutRestoreKeepsTheProgramAndItsLayout) {
  Write(FixtureImage());
  Read(kSectionSystem);
  ASSERT_EQ(WindowSettings[kCommand].left, 110);
  ASSERT_TRUE(std::filesystem::remove(kProjectFileName));
  Read(kProjectLayoutRequest | kSectionUser1);
  EXPECT_EQ(ExitRequest, 0);
  EXPECT_EQ(side_.messages.back(), "VANTREL ERROR|Can't Open ZVNZ850UZO1C.JPJ|8208");
  EXPECT_TRUE(side_.applied.empty());
  EXPECT_EQ(WindowSettings[kCommand].left, 110);
  // A layout section that is missing changes nothing either.
  Write("%SYS\r\n%END\r\n\x1A");
  Read(kProjectLayoutRequest | kSectionUser3);
  EXPECT_TRUE(side_.applied.empty());
  EXPECT_EQ(side_.rescales, 0);
}

TEST_F(ProjectFileTest, SavingAMissingLayoutInsertsItInFrontOfEnd) {
  const std::string image = "%SYS\r\n%BRK\r\n%PRJ\r\nnote\r\n%END\r\n\x1A";
  Write(image);
  WindowSettings[kCode].z_order = 13;
  ASSERT_EQ(WriteProjectSection(side_, kSectionUser2), 0);
  std::string out = File();
  EXPECT_EQ(out.substr(0, 24), image.substr(0, 24));
  EXPECT_EQ(out.substr(24, 7), "%USR2\r\n");
  EXPECT_EQ(out.substr(out.size() - 7), "%END\r\n\x1A");
  // Read back as a layout, it gives the record.
  WindowSettings[kCode].z_order = 0;
  Read(kProjectLayoutRequest | 2);
  EXPECT_EQ(+WindowSettings[kCode].z_order, 13);
}

TEST_F(ProjectFileTest, CurrentDirectoryMarkGivesTheWorkingDirectory) {
  for (const char* body : {"@Current\r\n", "", "@Current\n"}) {
    SCOPED_TRACE(body);
    ProjectDirectory[0] = '\0';
    Write(std::string("%DIR\r\n") + body + "%END\r\n\x1A");
    Read(kSectionDirectory);
    EXPECT_EQ(std::string(ProjectDirectory), std::filesystem::current_path().string());
  }
  // The file keeps the mark until the exit writes the directory.
  EXPECT_EQ(File(), "%DIR\r\n@Current\n%END\r\n\x1A");
  ASSERT_EQ(Save(), 0);
  EXPECT_EQ(SectionBytes(File(), kSectionDirectory),
            "%DIR\r\n" + std::filesystem::current_path().string() + "\r\n");
}

TEST_F(ProjectFileTest, OverLongValuesAreRefusedAndTheirSectionsKept) {
  const std::string long_directory(kProjectDirectorySize, 'd');
  const std::string long_breakpoints(kSavedBreakpointTextSize, 'b');
  std::string long_options(kTextExchangeBufferSize - 8, 'o');
  const std::string image = "%SYS\r\nCode Window=[1,2,3,4],0,13,[1,2,3],0,[1,2,3,4,5,6,7,8,9]," +
                            std::string(kFaceNameSize, 'F') + "\r\nTool Bar=5" +
                            [] {
                              std::string entries;
                              for (int i = 0; i <= kMaxToolBarEntries; ++i) entries += ",406";
                              return entries;
                            }() +
                            "\r\n%BRK\r\n" + long_breakpoints + "\r\n%OPT\r\n" + long_options +
                            "\r\n%DIR\r\n" + long_directory + "\r\n%END\r\n\x1A";
  Write(image);
  std::strcpy(TextExchangeBuffer, " -COMMAND TAIL ");
  std::strcpy(ProjectDirectory, "");
  ReadAll();
  EXPECT_EQ(side_.messages,
            (std::vector<std::string>{
                "VANTREL ERROR|ZVNZ850UZO1C.JPJ: %OPT Too Long|8208",
                "VANTREL ERROR|ZVNZ850UZO1C.JPJ: Code Window Face Name Too Long|8208",
                "VANTREL ERROR|ZVNZ850UZO1C.JPJ: Tool Bar Too Long|8208",
                "VANTREL ERROR|ZVNZ850UZO1C.JPJ: %BRK Too Long|8208",
                "VANTREL ERROR|ZVNZ850UZO1C.JPJ: %DIR Too Long|8208",
            }));
  // Nothing was cut into another value, nothing ran past its buffer.
  EXPECT_STREQ(TextExchangeBuffer, " -COMMAND TAIL ");
  EXPECT_EQ(ProjectOptionText, "");
  EXPECT_STREQ(ProjectDirectory, "");
  EXPECT_EQ(SavedBreakpointText, 0u);
  EXPECT_STREQ(WindowSettings[kCode].face_name, "");
  EXPECT_EQ(WindowSettings[kCode].font_height, 1);
  EXPECT_EQ(ToolBarDefinition[0], kToolBarEnd);
  EXPECT_EQ(+BarOptions, 5);
  // The exit writes the refused sections back as they were.
  ASSERT_EQ(Save(), 0);
  std::string out = File();
  EXPECT_EQ(SectionBytes(out, kSectionBreakpoints), SectionBytes(image, kSectionBreakpoints));
  EXPECT_EQ(SectionBytes(out, kSectionOptions), SectionBytes(image, kSectionOptions));
  EXPECT_EQ(SectionBytes(out, kSectionDirectory), SectionBytes(image, kSectionDirectory));

  // At their bounds the values are taken.
  ResetProjectFile();
  side_.messages.clear();
  long_options.resize(kTextExchangeBufferSize - 1 - 1 - std::strlen(TextExchangeBuffer));
  Write("%BRK\r\n" + long_breakpoints.substr(0, kSavedBreakpointTextSize - 3) + "\r\n%OPT\r\n" +
        long_options + "\r\n%DIR\r\n" + long_directory.substr(1) + "\r\n%END\r\n\x1A");
  ReadAll();
  EXPECT_EQ(std::strlen(TextExchangeBuffer), kTextExchangeBufferSize - 1);
  EXPECT_EQ(std::strlen(ProjectDirectory), kProjectDirectorySize - 1);
  EXPECT_EQ(std::strlen(SavedBreakpointTextData()), kSavedBreakpointTextSize - 1);
  EXPECT_TRUE(side_.messages.empty()) << side_.messages.front();
}

TEST_F(ProjectFileTest, TextSectionsWithoutALaterHeaderAreNotTakenButKept) {
  // A file cut short inside "%PRJ" (no "%END"): nothing is taken, and the exit keeps the text.
  const std::string image = "%SYS\r\n%DIR\r\n/src\r\n%PRJ\r\ncut short";
  Write(image);
  ReadAll();
  EXPECT_EQ(ProjectNoteText, "");
  EXPECT_STREQ(ProjectDirectory, "/src");
  ASSERT_EQ(Save(), 0);
  std::string out = File();
  EXPECT_EQ(SectionBytes(out, kSectionProject), "%PRJ\r\ncut short\r\n");
  EXPECT_EQ(out.substr(out.size() - 7), "%END\r\n\x1A");
  ResetProjectFile();
  Read(kSectionProject);
  EXPECT_EQ(ProjectNoteText, "cut short\r\n");
}

TEST_F(ProjectFileTest, TheDefaultProjectLaysOutThirteenWindowsOnTheScreen) {
  const std::string image = DefaultProjectImage();
  Write(image);
  ReadAll();
  EXPECT_TRUE(side_.messages.empty());
  // Every child window but the inspector has its own place in the creation order.
  bool taken[kMaxZOrder + 1] = {};
  for (int kind = 0; kind < kChildWindowKinds; ++kind) {
    const WindowSettingsRecord& r = WindowSettings[kind];
    SCOPED_TRACE(ProjectLineKey(kind));
    if (kind == kInspectRecord) {
      EXPECT_EQ(+r.z_order, 0);
    } else {
      ASSERT_GE(r.z_order, 1);
      ASSERT_LE(r.z_order, kMaxZOrder);
      EXPECT_FALSE(taken[r.z_order]);
      taken[r.z_order] = true;
    }
    // Inside the client area of a 1280x1024 screen, readable colours, a fixed-pitch font.
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LT(r.left, r.right);
    EXPECT_LT(r.top, r.bottom);
    EXPECT_LE(r.right, WindowSettings[kClientRecord].right + 2);
    EXPECT_LE(r.bottom, WindowSettings[kClientRecord].bottom + 2);
    EXPECT_NE(r.colour_a, r.colour_b);
    EXPECT_STREQ(r.face_name, "IPAGothic");
    EXPECT_LT(r.font_height, 0);
  }
  const WindowSettingsRecord& frame = WindowSettings[kFrameRecord];
  EXPECT_LE(frame.right - frame.left, 1280);
  EXPECT_LE(frame.bottom - frame.top, 1024);
  // The code, command and data windows are shown; the tool bar has the default buttons.
  for (int kind : {0, 1, 2, 4, 6, 11, 12}) EXPECT_EQ(+WindowSettings[kind].show, 0) << kind;
  EXPECT_EQ(+BarOptions, kToolBarShown | kWindowBarShown);
  EXPECT_EQ(ToolBarDefinition[0], 406);
  // Written in the writer's own form: saved again (apart from the directory the mark stands
  // for), the file is the same.
  ASSERT_EQ(Save(), 0);
  std::string out = File();
  std::string directory_section = SectionBytes(out, kSectionDirectory);
  EXPECT_EQ(directory_section, "%DIR\r\n" + std::filesystem::current_path().string() + "\r\n");
  size_t at = out.find(directory_section);
  EXPECT_EQ(out.substr(0, at) + "%DIR\r\n@Current\r\n" + out.substr(at + directory_section.size()),
            image);
  for (int section : {1, 2, 3}) {
    std::string layout = SectionBytes(image, section).substr(7);
    EXPECT_EQ(SectionBytes(image, kSectionSystem).substr(6, layout.size()), layout) << section;
  }
}

}  // namespace
}  // namespace projecttest
