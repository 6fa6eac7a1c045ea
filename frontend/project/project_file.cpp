// Reading and writing the project file's sections.
#include "frontend/project/project_file.h"

#include <cstring>

#include "engine/host_os/host_os_facade.h"
#include "engine/messages_facade.h"
#include "engine/settings/shared_buffers_facade.h"
#include "engine/settings/version.h"
#include "engine/window_side.h"
#include "platform/host_files.h"

std::string ProjectOptionText;
std::string ProjectNoteText;

namespace {

constexpr int kSectionMask = 0xFF;
constexpr std::string_view kCurrentDirectoryMark = "@Current";
constexpr size_t kReadChunk = 16384;

// Sections 4 to 7 whose body was refused at the last read: they are written back as they are
// while the program has no value of its own for them.
bool g_refused[kProjectSections] = {};

void ShowProjectError(ProjectWindowSide& side, const std::string& text) {
  side.ShowMessage(kProjectErrorTitle, text.c_str(), kProjectErrorStyle);
}

void ReportRefused(ProjectWindowSide& side, int section, const char* why) {
  g_refused[section] = true;
  ShowProjectError(side,
                   std::string(kProjectFileName) + ": " + ProjectSectionTable[section] + " " + why);
}

void ReportLineProblem(ProjectWindowSide& side, int index, ProjectLineProblem problem) {
  const char* why = nullptr;
  switch (problem) {
    case ProjectLineProblem::kNone: return;
    case ProjectLineProblem::kFaceNameTooLong: why = "Face Name Too Long"; break;
    case ProjectLineProblem::kFaceNameNotText: why = "Face Name Not Text"; break;
    case ProjectLineProblem::kToolBarTooLong: why = "Too Long"; break;
  }
  ShowProjectError(
      side, std::string(kProjectFileName) + ": " + std::string(ProjectLineKey(index)) + " " + why);
}

// The body without the one line end in front of the next header.
std::string_view WithoutLineEnd(std::string_view body) {
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  return body;
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void StoreBreakpointSection(ProjectWindowSide& side, std::string_view body) {
  if (KeepSavedBreakpointText(body) == 0) return;
  bool text = body.find('\0') == std::string_view::npos;
  ReportRefused(side, kSectionBreakpoints, text ? "Too Long" : "Not Text");
}

// The options go in front of what the exchange buffer holds (the command tail), as one text.
void StoreOptionSection(ProjectWindowSide& side, std::string_view body) {
  if (body.empty()) return;
  std::string_view options = WithoutLineEnd(body);
  if (options.find('\0') != std::string_view::npos) {
    ReportRefused(side, kSectionOptions, "Not Text");
    return;
  }
  std::string text(options);
  text += ' ';
  text.append(TextExchangeBuffer, strnlen(TextExchangeBuffer, sizeof TextExchangeBuffer));
  if (text.size() >= kTextExchangeBufferSize) {
    ReportRefused(side, kSectionOptions, "Too Long");
    return;
  }
  std::memcpy(TextExchangeBuffer, text.c_str(), text.size() + 1);
  ProjectOptionText.assign(options);
  ProjectOptionText += "\r\n";
}

void StoreDirectorySection(ProjectWindowSide& side, std::string_view body) {
  std::string_view directory = WithoutLineEnd(body);
  if (directory.empty() || directory == kCurrentDirectoryMark) {
    if (GetWorkingDirectory(ProjectDirectory) != 0) ProjectDirectory[0] = '\0';
    return;
  }
  if (HasLineBreakOrNul(directory)) {
    ReportRefused(side, kSectionDirectory, "Not Text");
    return;
  }
  if (directory.size() >= kProjectDirectorySize) {
    ReportRefused(side, kSectionDirectory, "Too Long");
    return;
  }
  std::memcpy(ProjectDirectory, directory.data(), directory.size());
  ProjectDirectory[directory.size()] = '\0';
}

// The window lines of a layout section (and, for the plain "%SYS" read, the bar and option
// lines), up to a line that begins with '%' or the ^Z mark.
void StoreLayoutLines(ProjectWindowSide& side, std::string_view text,
                      const ProjectSectionSpan& span, bool with_bar_lines, bool report) {
  vsupport::ByteCursor cursor(span.Body(text));
  ProjectLine line;
  while (NextProjectLine(cursor, &line)) {
    if (!line.text.empty() && (line.text[0] == '%' || line.text[0] == kProjectEndMark)) break;
    const int index = ProjectLineIndex(line.text, with_bar_lines);
    if (index < 0) continue;
    std::string_view rest = line.text.substr(ProjectLineKey(index).size());
    ProjectLineProblem problem = ApplyProjectLine(index, rest);
    if (report) ReportLineProblem(side, index, problem);
  }
}

// A layout: the windows take their records in the saved z-order, first all in mode 1, then
// all in mode 2.
void ApplyLayout(ProjectWindowSide& side) {
  int order[kMaxZOrder];
  int count = 0;
  for (int position = 1; position <= kMaxZOrder; ++position) {
    for (int kind = 0; kind < kChildWindowKinds; ++kind) {
      if (WindowSettings[kind].z_order == position) {
        order[count++] = kind;
        break;
      }
    }
  }
  for (int mode = 1; mode <= 2; ++mode)
    for (int i = 0; i < count; ++i) side.ApplyWindowSettings(order[i], mode);
}

// The plain "%SYS" read ends with the version texts and the target connection.
void RunStartUpTail(ProjectWindowSide& side) {
  LoadVersionTexts();
  if (side.OpenTarget() != 0) ExitRequest = 1;
}

// The window lines of every layout section, made once for all the sections of one save.
const std::string& WindowLines(std::string* lines) {
  if (lines->empty()) {
    lines->reserve(kWindowSettingsRecords * 128);
    for (int i = 0; i < kWindowSettingsRecords; ++i) AppendWindowLine(*lines, i);
  }
  return *lines;
}

// The body a section is saved with, in `body` (which may stand for `scratch`, `window_lines` or
// a section text); false when the old section is to stay as it is. `window_lines` keeps the
// layout sections' window lines from one section to the next.
bool SectionBody(ProjectWindowSide& side, int section, std::string* scratch,
                 std::string* window_lines, std::string_view* body) {
  scratch->clear();
  *body = *scratch;
  switch (section) {
    case kSectionBreakpoints:
      *scratch = BreakpointSectionForSave();
      *body = *scratch;
      break;
    case kSectionOptions: *body = ProjectOptionText; break;
    case kSectionDirectory:
      if (ProjectDirectory[0]) {
        scratch->assign(ProjectDirectory);
        *scratch += "\r\n";
        *body = *scratch;
      }
      break;
    case kSectionProject: *body = ProjectNoteText; break;
    case kSectionEnd: break;
    default:
      // A layout section: every record, and for "%SYS" the bar and option lines.
      *body = WindowLines(window_lines);
      if (section == kSectionSystem) {
        *scratch = *body;
        *scratch += FormatBarLines(side.CurrentBarState());
        *body = *scratch;
      }
      return true;
  }
  return !(body->empty() && g_refused[section]);
}

}  // namespace

void ApplyProjectImage(ProjectWindowSide& side, std::string_view image, int request) {
  const int section = request & kSectionMask;
  const bool layout = (request & ~kSectionMask) != 0;
  const bool startup_read = section == kSectionSystem && !layout;
  if (section >= kProjectSections) return;
  std::string_view text = ProjectText(image);
  ProjectSectionSpan span = FindProjectSection(text, section);
  if (!span.found) {
    // A file without "%SYS" still opens the target; the exit then adds the section.
    if (startup_read) RunStartUpTail(side);
    return;
  }
  if (section >= kSectionBreakpoints && section <= kSectionProject) {
    g_refused[section] = false;
    // A text section needs a later header to end it: a file cut short in its middle is not
    // taken in, and is written back as it is.
    if (!span.ended_by_header) {
      g_refused[section] = true;
      return;
    }
    std::string_view body = span.Body(text);
    switch (section) {
      case kSectionBreakpoints: StoreBreakpointSection(side, body); break;
      case kSectionOptions: StoreOptionSection(side, body); break;
      case kSectionDirectory: StoreDirectorySection(side, body); break;
      case kSectionProject:
        if (!body.empty()) ProjectNoteText.assign(body);
        break;
    }
    return;
  }
  if (section == kSectionEnd) return;
  if (section == kSectionTrace) SetHistoryFeatureOff();
  StoreLayoutLines(side, text, span, startup_read, true);
  if (layout) {
    WindowSettingsRecord read[kWindowSettingsRecords];
    std::memcpy(read, WindowSettings, sizeof read);
    const bool history_off = HistoryFeatureOff();
    ApplyLayout(side);
    // The windows may have recorded their placement meanwhile: the file's values again. The
    // lines give each record what they gave it before, so while every record (and whether the
    // History window's line counts) is as the lines left it, there is nothing to take again.
    if (std::memcmp(read, WindowSettings, sizeof read) != 0 || HistoryFeatureOff() != history_off)
      StoreLayoutLines(side, text, span, false, false);
    side.RescaleChildWindows();
  }
  // A layout restore does not reconnect: only the start-up read opens the target.
  if (startup_read) RunStartUpTail(side);
}

std::string BuildProjectImage(ProjectWindowSide& side, std::string_view image,
                              std::span<const int> sections) {
  std::string out;
  // Room for the file and the sections it may gain, so that it is made in place.
  out.reserve(image.size() + 4096);
  out.assign(ProjectText(image));
  out += kProjectEndMark;
  std::string scratch;
  std::string window_lines;
  std::string_view body;
  for (int section : sections) {
    if (section < 0 || section >= kProjectSections) continue;
    if (!SectionBody(side, section, &scratch, &window_lines, &body)) continue;
    // A new section at the end of a file cut short before "%END" would have no header behind
    // it, and a text section without one is not read back: the end mark goes in first.
    const ProjectSectionSpan span = FindProjectSection(ProjectText(out), section);
    if (span.found) {
      ReplaceProjectSectionIn(out, section, body, &span);
      continue;
    }
    if (!FindProjectSection(ProjectText(out), kSectionEnd).found)
      ReplaceProjectSectionIn(out, kSectionEnd, "");
    ReplaceProjectSectionIn(out, section, body);
  }
  return out;
}

bool ReadProjectFileImage(const std::string& name, std::string* image) {
  image->clear();
  int handle = vplatform::HostOpenFile(name, 0);
  if (handle < 0) return false;
  bool ok = true;
  char chunk[kReadChunk];
  for (;;) {
    long n = vplatform::HostReadFile(handle, chunk, sizeof chunk);
    if (n < 0 || image->size() + static_cast<size_t>(n) > kMaxProjectFileBytes) {
      ok = false;
      break;
    }
    if (n == 0) break;
    image->append(chunk, static_cast<size_t>(n));
  }
  vplatform::HostCloseFile(handle);
  if (!ok) image->clear();
  return ok;
}

void ReadProjectSection(ProjectWindowSide& side, int request) {
  side.CloseTopInspector();
  // A save that was killed before its rename left its new file behind: it goes now.
  vplatform::HostRemoveStaleReplacements(kProjectFileName);
  std::string image;
  if (!ReadProjectFileImage(kProjectFileName, &image)) {
    ShowProjectError(side, std::string("Can't Open ") + kProjectFileName);
    if ((request & ~kSectionMask) == 0) ExitRequest = 1;
    return;
  }
  ApplyProjectImage(side, image, request);
}

int SaveProjectSections(ProjectWindowSide& side, std::span<const int> sections) {
  side.CloseTopInspector();
  std::string old_image;
  bool ok = ReadProjectFileImage(kProjectFileName, &old_image);
  if (ok) {
    std::string image = BuildProjectImage(side, old_image, sections);
    // An unchanged file is left alone; a folder that refuses its replacement is reported all
    // the same, as a save that wrote would report it.
    ok = vplatform::HostWriteChangedFileAtomically(kProjectFileName, image.data(), image.size()) ==
         0;
  }
  if (ok) return 0;
  ShowProjectError(side, std::string("Can't Write ") + kProjectFileName);
  return -1;
}

int WriteProjectSection(ProjectWindowSide& side, int section) {
  const int sections[] = {section};
  return SaveProjectSections(side, sections);
}

void ResetProjectFile() {
  ProjectOptionText.clear();
  ProjectNoteText.clear();
  for (bool& refused : g_refused) refused = false;
  ProjectDirectory[0] = '\0';
  ResetWindowSettings();
}
