// The project file's text format: named sections of CR LF lines, ended by one ^Z byte.
//
// A section begins with its header, a line that holds nothing but one of the ten keywords of
// ProjectSectionTable, and runs up to the next header line or the end of the text. A keyword
// anywhere else (inside the free project text, a breakpoint command, a window line) is body
// text, so a body can never end a section early nor be taken for one. Lines may end in LF
// alone; the writer ends its own lines with CR LF.
//
// Everything here works on the file's bytes in memory: finding a section and replacing one
// while every byte around it stays as it was. The lines are taken apart through the bounded
// byte cursor and bounded views.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "support/byte_cursor.h"

inline constexpr int kProjectSections = 10;
inline constexpr int kSectionSystem = 0;  // "%SYS": the running layout, the bars, the options
inline constexpr int kSectionUser1 = 1;   // "%USR1" to "%USR3": the user layouts
inline constexpr int kSectionUser2 = 2;
inline constexpr int kSectionUser3 = 3;
inline constexpr int kSectionBreakpoints = 4;  // "%BRK": the saved breakpoint text
inline constexpr int kSectionOptions = 5;      // "%OPT": extra engine options
inline constexpr int kSectionDirectory = 6;    // "%DIR": the project directory or "@Current"
inline constexpr int kSectionProject = 7;      // "%PRJ": free project text
inline constexpr int kSectionTrace = 8;        // "%TRC": a layout section
inline constexpr int kSectionEnd = 9;          // "%END": empty, marks the end

// Section keywords by section number.
extern const char* const ProjectSectionTable[kProjectSections];

inline constexpr char kProjectEndMark = '\x1A';  // the ^Z behind the last line

// One line of the text: its bytes without the line end, where it starts and where the next
// line starts.
struct ProjectLine {
  std::string_view text;
  size_t start = 0;
  size_t next = 0;
};

// Reads the line at the cursor (up to and over its LF; a CR in front of the LF is not part of
// the line). False at the end of the text.
bool NextProjectLine(vsupport::ByteCursor& cursor, ProjectLine* line);

// The section number whose keyword the line is, or -1.
int ProjectHeaderSection(std::string_view line);

// The text of a file image: the image without its trailing ^Z bytes.
std::string_view ProjectText(std::string_view image);

// Where section `section` lies in `text` (a text without its ^Z end): its first header line,
// the body behind that line and the end (the next header line, or the end of the text).
struct ProjectSectionSpan {
  bool found = false;
  bool ended_by_header = false;  // a later header ends the body
  size_t header = 0;
  size_t body = 0;
  size_t end = 0;
  std::string_view Body(std::string_view text) const { return text.substr(body, end - body); }
};
ProjectSectionSpan FindProjectSection(std::string_view text, int section);

// The image with section `section` made of its header and `body` (a body that does not end in
// a line end gets CR LF, so that what follows still starts a line). The old section is
// replaced; a missing one is inserted in front of "%END", or behind the last line when there
// is no "%END". "%END" itself, once present, is kept as it is. Every byte outside the section
// stays as it was; the result ends with one ^Z.
std::string ReplaceProjectSection(std::string_view image, int section, std::string_view body);
// The same on `image` itself, without a copy of it. `found`, when given, is where the section
// was found in the image's text (FindProjectSection), so that it is not looked for again.
void ReplaceProjectSectionIn(std::string& image, int section, std::string_view body,
                             const ProjectSectionSpan* found = nullptr);
