// The project file's text format: header lines, section spans, and the replacement of one
// section with every other byte kept.
#include <gtest/gtest.h>

#include <string>

#include "frontend/project/project_sections.h"
#include "tests/frontend/project/project_test_support.h"

namespace projecttest {
namespace {

TEST(ProjectSectionsTest, AHeaderIsAKeywordAloneOnItsLine) {
  struct Case {
    const char* line;
    int section;
  };
  const Case cases[] = {
      {"%SYS", 0},  {"%USR1", 1},  {"%USR3", 3},  {"%BRK", 4},   {"%OPT", 5},   {"%DIR", 6},
      {"%PRJ", 7},  {"%TRC", 8},   {"%END", 9},   {"%END ", -1}, {" %END", -1}, {"%ENDING", -1},
      {"%end", -1}, {"x%END", -1}, {"%USR4", -1}, {"%", -1},     {"", -1},      {"%SYS=1", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ProjectHeaderSection(c.line), c.section) << c.line;
}

TEST(ProjectSectionsTest, LinesEndInCrLfOrLfAndTheLastMayHaveNone) {
  std::string text = "one\r\ntwo\nthree\r\n\r\nlast";
  vsupport::ByteCursor cursor(text);
  ProjectLine line;
  std::vector<std::string> lines;
  std::vector<size_t> starts;
  while (NextProjectLine(cursor, &line)) {
    lines.emplace_back(line.text);
    starts.push_back(line.start);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "last"}));
  EXPECT_EQ(starts, (std::vector<size_t>{0, 5, 9, 16, 18}));
  EXPECT_TRUE(cursor.Ok());
}

TEST(ProjectSectionsTest, KeywordsInsideBodiesNeitherEndNorStartASection) {
  // The free text and a breakpoint command name keywords; only whole lines are headers.
  const std::string text =
      "%BRK\r\nE 0x100,1,ECHO %END\r\n%PRJ\r\nsee %SYS and %END\r\n %BRK\r\n%END\r\n";
  ProjectSectionSpan brk = FindProjectSection(text, kSectionBreakpoints);
  ASSERT_TRUE(brk.found);
  EXPECT_TRUE(brk.ended_by_header);
  EXPECT_EQ(brk.Body(text), "E 0x100,1,ECHO %END\r\n");
  ProjectSectionSpan prj = FindProjectSection(text, kSectionProject);
  EXPECT_EQ(prj.Body(text), "see %SYS and %END\r\n %BRK\r\n");
  EXPECT_FALSE(FindProjectSection(text, kSectionSystem).found);
  ProjectSectionSpan end = FindProjectSection(text, kSectionEnd);
  ASSERT_TRUE(end.found);
  EXPECT_FALSE(end.ended_by_header);
  EXPECT_EQ(end.end, text.size());
}

TEST(ProjectSectionsTest, ASectionEndsAtTheNextHeaderWhateverItsNumber) {
  // Out of table order: "%SYS" ends at "%DIR" and "%BRK" at "%SYS", so rewriting one of them
  // never swallows a section behind it.
  const std::string text = "%BRK\r\nE 0x1,1\r\n%SYS\r\nWatch Window=1\r\n%DIR\r\n/d\r\n%END\r\n";
  EXPECT_EQ(FindProjectSection(text, kSectionBreakpoints).Body(text), "E 0x1,1\r\n");
  EXPECT_EQ(FindProjectSection(text, kSectionSystem).Body(text), "Watch Window=1\r\n");
  std::string out = ReplaceProjectSection(text, kSectionSystem, "Code Window=2\r\n");
  EXPECT_EQ(out, "%BRK\r\nE 0x1,1\r\n%SYS\r\nCode Window=2\r\n%DIR\r\n/d\r\n%END\r\n\x1A");
}

TEST(ProjectSectionsTest, ReplacingOneSectionKeepsEveryOtherByte) {
  const std::string image = FixtureImage();
  ASSERT_FALSE(image.empty());
  for (int section = 0; section < kSectionEnd; ++section) {
    SCOPED_TRACE(section);
    std::string old_section = SectionBytes(image, section);
    ASSERT_FALSE(old_section.empty());
    size_t at = image.find(old_section);
    std::string out = ReplaceProjectSection(image, section, "new body\r\n");
    std::string expected = image.substr(0, at) + ProjectSectionTable[section] + "\r\nnew body\r\n" +
                           image.substr(at + old_section.size());
    EXPECT_EQ(out, expected);
  }
  // The same body again gives the file back byte for byte.
  for (int section = 0; section < kProjectSections; ++section) {
    std::string_view text = ProjectText(image);
    ProjectSectionSpan span = FindProjectSection(text, section);
    EXPECT_EQ(ReplaceProjectSection(image, section, span.Body(text)), image) << section;
  }
}

TEST(ProjectSectionsTest, AMissingSectionGoesInFrontOfEndOrBehindTheLastLine) {
  EXPECT_EQ(ReplaceProjectSection("%SYS\r\nx\r\n%END\r\n\x1A", kSectionUser2, "L\r\n"),
            "%SYS\r\nx\r\n%USR2\r\nL\r\n%END\r\n\x1A");
  // No "%END": the section goes behind the last line (which gets its line end first).
  EXPECT_EQ(ReplaceProjectSection("%SYS\r\nx", kSectionBreakpoints, "E 0x1,1"),
            "%SYS\r\nx\r\n%BRK\r\nE 0x1,1\r\n\x1A");
  EXPECT_EQ(ReplaceProjectSection("%SYS\r\nx\r\n\x1A\x1A", kSectionEnd, ""),
            "%SYS\r\nx\r\n%END\r\n\x1A");
  // Text in front of "%SYS" stays, whichever section is written.
  EXPECT_EQ(
      ReplaceProjectSection("; note\r\n%SYS\r\nold\r\n%END\r\n\x1A", kSectionSystem, "new\r\n"),
      "; note\r\n%SYS\r\nnew\r\n%END\r\n\x1A");
  EXPECT_EQ(ReplaceProjectSection("", kSectionDirectory, "/d\r\n"), "%DIR\r\n/d\r\n\x1A");
}

TEST(ProjectSectionsTest, EndKeepsWhatFollowsItAndTheFileGetsOneEndMark) {
  const std::string image = "%SYS\r\n%END\r\ntrailing words\r\n\x1A\x1A\x1A";
  EXPECT_EQ(ReplaceProjectSection(image, kSectionEnd, ""),
            "%SYS\r\n%END\r\ntrailing words\r\n\x1A");
  EXPECT_EQ(ProjectText(image), "%SYS\r\n%END\r\ntrailing words\r\n");
}

}  // namespace
}  // namespace projecttest
