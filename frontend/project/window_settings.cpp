// The window settings records and the bar and option words, and their lines in the project file.
#include "frontend/project/window_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/window_side.h"
#include "frontend/project/project_values.h"

WindowSettingsRecord WindowSettings[kWindowSettingsRecords] = {};
uint8_t BarOptions = 0;
uint8_t StatusBarVisible = 0;
uint16_t WindowResizeMode = 0;
uint16_t SavedHintFlag = 0;
uint16_t BacktraceWindowOptions = 0;
uint16_t DecimalRadixFlag = 0;
uint16_t IoWindowMode = 0;
uint16_t IoSplitPosition = 0;
int32_t ToolBarDefinition[kToolBarSlots] = {kToolBarEnd};

namespace {

constexpr int kHistoryRecord = 8;
constexpr int kFontValues = 9;
constexpr int kOptWinValues = 7;

constexpr std::string_view kWindowKeys[kWindowSettingsRecords] = {
    "Watch Window",   "Memory Window",     "Register Window", "Stack Window",
    "Local Window",   "Back Trace Window", "Break Window",    "Memo Window",
    "History Window", "Inspect Window",    "I/O Window",      "Command Window",
    "Code Window",    "Code1 Window",      "Frame Window",    "Client Window",
};
constexpr std::string_view kBarKeys[kLastBarLine - kFirstBarLine + 1] = {
    "Tool Bar",
    "Status Bar",
    "ReSize Status",
    "OptWin Status",
};

// The groups of a window line in order; parsing stops at the first that does not fit. `whole`
// tells that the line gave every field of the record (the record then holds nothing of before).
ProjectLineProblem ApplyWindowLine(WindowSettingsRecord& record, vsupport::ByteCursor& cursor,
                                   bool* whole) {
  *whole = false;
  int32_t v[kProjectValueCapacity];
  if (ParseProjectValues(v, cursor) != 4) return ProjectLineProblem::kNone;
  record.left = v[0];
  record.top = v[1];
  record.right = v[2];
  record.bottom = v[3];
  if (ParseProjectValues(v, cursor) != 1) return ProjectLineProblem::kNone;
  record.show = static_cast<uint8_t>(v[0]);
  if (ParseProjectValues(v, cursor) != 1) return ProjectLineProblem::kNone;
  record.z_order = static_cast<uint8_t>(v[0]);
  if (ParseProjectValues(v, cursor) != 3) return ProjectLineProblem::kNone;
  record.colour_a = v[0];
  record.colour_b = v[1];
  record.colour_c = v[2];
  if (ParseProjectValues(v, cursor) != 1) return ProjectLineProblem::kNone;
  record.flag = static_cast<uint8_t>(v[0]);
  if (ParseProjectValues(v, cursor) != kFontValues) return ProjectLineProblem::kNone;
  record.font_height = v[0];
  record.font_width = v[1];
  record.font_weight = v[2];
  record.italic = static_cast<uint8_t>(v[3]);
  record.output_precision = static_cast<uint8_t>(v[4]);
  record.clip_precision = static_cast<uint8_t>(v[5]);
  record.quality = static_cast<uint8_t>(v[6]);
  record.pitch_and_family = static_cast<uint8_t>(v[7]);
  record.character_set = static_cast<uint8_t>(v[8]);
  if (cursor.AtEnd() || cursor.U8() != ',') return ProjectLineProblem::kNone;
  // The face name runs to the end of the line (or a stray CR). A name the field cannot hold
  // whole is refused rather than cut into another name.
  std::span<const uint8_t> rest = cursor.Bytes(cursor.Remaining());
  std::string_view face(reinterpret_cast<const char*>(rest.data()), rest.size());
  face = face.substr(0, face.find('\r'));
  if (face.size() >= kFaceNameSize) return ProjectLineProblem::kFaceNameTooLong;
  if (face.find('\0') != std::string_view::npos) return ProjectLineProblem::kFaceNameNotText;
  std::memcpy(record.face_name, face.data(), face.size());
  std::memset(record.face_name + face.size(), 0, kFaceNameSize - face.size());
  *whole = true;
  return ProjectLineProblem::kNone;
}

// The last window lines each record took, with the record as each line left it. A line sets the
// same fields to the same values whatever the record held, so the same line once more gives the
// record it gave before: a line that set every field gives it whatever the record holds now,
// any other line when the record is still as the line left it. Such a line is not taken apart
// again (a layout read over the records it gave, the same lines in several sections, the same
// file read once more).
struct AppliedWindowLine {
  bool valid = false;
  bool whole = false;
  std::string text;
  WindowSettingsRecord record{};
  ProjectLineProblem problem = ProjectLineProblem::kNone;
};
constexpr int kAppliedLinesKept = 4;
struct AppliedWindowLines {
  AppliedWindowLine lines[kAppliedLinesKept];
  int next = 0;  // the slot the next new line takes
};
AppliedWindowLines g_applied[kWindowSettingsRecords];

ProjectLineProblem ApplyWindowLineOnce(int index, std::string_view text) {
  WindowSettingsRecord& record = WindowSettings[index];
  AppliedWindowLines& applied = g_applied[index];
  for (const AppliedWindowLine& line : applied.lines) {
    if (line.valid && line.text == text &&
        (line.whole || std::memcmp(&line.record, &record, sizeof record) == 0)) {
      std::memcpy(&record, &line.record, sizeof record);
      return line.problem;
    }
  }
  AppliedWindowLine& line = applied.lines[applied.next];
  applied.next = (applied.next + 1) % kAppliedLinesKept;
  vsupport::ByteCursor cursor(text);
  if (PeekProjectByte(cursor) == '=') cursor.Skip(1);
  line.problem = ApplyWindowLine(record, cursor, &line.whole);
  line.text.assign(text);
  std::memcpy(&line.record, &record, sizeof record);
  line.valid = true;
  return line.problem;
}

ProjectLineProblem ApplyToolBarLine(vsupport::ByteCursor& cursor) {
  int32_t v[kProjectValueCapacity];
  if (ParseProjectValues(v, cursor) != 1) return ProjectLineProblem::kNone;
  BarOptions = static_cast<uint8_t>(v[0]);
  int32_t entries[kToolBarSlots];
  int count = 0;
  while (ParseProjectValues(v, cursor) == 1) {
    if (count == kMaxToolBarEntries) return ProjectLineProblem::kToolBarTooLong;
    entries[count++] = v[0];
  }
  std::memcpy(ToolBarDefinition, entries, sizeof(int32_t) * static_cast<size_t>(count));
  ToolBarDefinition[count] = kToolBarEnd;
  return ProjectLineProblem::kNone;
}

void AppendFormatted(std::string& out, const char* format, auto... values) {
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, format, values...);
  if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

}  // namespace

int ProjectLineIndex(std::string_view line, bool with_bar_lines) {
  if (line.empty()) return -1;
  // A key is compared whole only where its first letter matches.
  for (int i = 0; i < kWindowSettingsRecords; ++i) {
    const std::string_view key = kWindowKeys[i];
    if (key[0] == line[0] && line.starts_with(key)) return i;
  }
  for (int i = 0; with_bar_lines && i <= kLastBarLine - kFirstBarLine; ++i) {
    const std::string_view key = kBarKeys[i];
    if (key[0] == line[0] && line.starts_with(key)) return kFirstBarLine + i;
  }
  return -1;
}

std::string_view ProjectLineKey(int index) {
  if (index >= 0 && index < kWindowSettingsRecords) return kWindowKeys[index];
  if (index >= kFirstBarLine && index <= kLastBarLine) return kBarKeys[index - kFirstBarLine];
  return {};
}

// Bit 12 of HistoryDisplayMode is the trace feature's "off" bit (bit 4 of its high byte).
bool HistoryFeatureOff() { return (HistoryDisplayMode & kHistoryUnavailable) != 0; }
void SetHistoryFeatureOff() { HistoryDisplayMode |= kHistoryUnavailable; }

ProjectLineProblem ApplyProjectLine(int index, std::string_view text) {
  if (index == kHistoryRecord && HistoryFeatureOff()) return ProjectLineProblem::kNone;
  if (index >= 0 && index < kWindowSettingsRecords) return ApplyWindowLineOnce(index, text);
  vsupport::ByteCursor cursor(text);
  if (PeekProjectByte(cursor) == '=') cursor.Skip(1);
  int32_t v[kProjectValueCapacity];
  switch (index) {
    case kToolBarLine: return ApplyToolBarLine(cursor);
    case kStatusBarLine:
      if (ParseProjectValues(v, cursor) == 1) StatusBarVisible = static_cast<uint8_t>(v[0]);
      break;
    case kResizeStatusLine:
      if (ParseProjectValues(v, cursor) == 2) {
        WindowResizeMode = static_cast<uint16_t>(v[0]);
        SavedHintFlag = static_cast<uint16_t>(v[1]);
      }
      break;
    case kOptWinStatusLine:
      if (ParseProjectValues(v, cursor) == kOptWinValues) {
        RegisterWindowOptions = static_cast<uint16_t>(v[0]);
        BacktraceWindowOptions = static_cast<uint16_t>(v[1]);
        StackWindowOptions = static_cast<uint16_t>(v[2]);
        LocalWindowOptions = static_cast<uint16_t>(v[3]);
        DecimalRadixFlag = static_cast<uint16_t>(v[4]);
        IoWindowMode = static_cast<uint16_t>(v[5]);
        IoSplitPosition = static_cast<uint16_t>(v[6]);
      }
      break;
    default: break;
  }
  return ProjectLineProblem::kNone;
}

ProjectBarState StoredBarState() {
  ProjectBarState bars;
  bars.tool_bar_shown = (BarOptions & kToolBarShown) != 0;
  bars.tool_bar_at_left = (BarOptions & kToolBarAtLeft) != 0;
  bars.window_bar_shown = (BarOptions & kWindowBarShown) != 0;
  bars.window_bar_at_left = (BarOptions & kWindowBarAtLeft) != 0;
  bars.status_bar_shown = StatusBarVisible != 0;
  bars.hint_mode_one = SavedHintFlag != 0;
  return bars;
}

uint8_t BarOptionsOf(const ProjectBarState& bars) {
  uint8_t options = 0;
  if (bars.tool_bar_shown) options |= kToolBarShown | (bars.tool_bar_at_left ? kToolBarAtLeft : 0);
  if (bars.window_bar_shown)
    options |= kWindowBarShown | (bars.window_bar_at_left ? kWindowBarAtLeft : 0);
  return options;
}

namespace {

// The line each record was last written as, with the record it was made of: a record that is
// the same again is written as the same line without making it anew (every save writes every
// layout section's lines).
struct WrittenWindowLine {
  bool valid = false;
  WindowSettingsRecord record{};
  std::string text;
};
WrittenWindowLine g_written[kWindowSettingsRecords];

void MakeWindowLine(std::string& out, int index) {
  const WindowSettingsRecord& r = WindowSettings[index];
  // The numbers go behind their separators, in decimal as "%d" writes them, into a line that
  // holds the longest of them all; the line is then added in one piece.
  struct Value {
    std::string_view separator;
    long value;
  };
  const Value values[] = {
      {"=[", r.left},          {",", r.top},          {",", r.right},
      {",", r.bottom},         {"],", r.show},        {",", r.z_order},
      {",[", r.colour_a},      {",", r.colour_b},     {",", r.colour_c},
      {"],", r.flag},          {",[", r.font_height}, {",", r.font_width},
      {",", r.font_weight},    {",", r.italic},       {",", r.output_precision},
      {",", r.clip_precision}, {",", r.quality},      {",", r.pitch_and_family},
      {",", r.character_set},
  };
  // A separator of two bytes and a 32-bit number of eleven at most.
  constexpr size_t kValueRoom = 16;
  char line[sizeof values / sizeof values[0] * kValueRoom];
  char* at = line;
  char* const end = line + sizeof line;
  for (const Value& v : values) {
    if (static_cast<size_t>(end - at) < kValueRoom) break;
    at = std::copy(v.separator.begin(), v.separator.end(), at);
    at = std::to_chars(at, end, v.value).ptr;
  }
  out.append(kWindowKeys[index]);
  out.append(line, static_cast<size_t>(at - line));
  out += "],";
  out.append(r.face_name, strnlen(r.face_name, kFaceNameSize - 1));
  out += "\r\n";
}

}  // namespace

void AppendWindowLine(std::string& out, int index) {
  if (index < 0 || index >= kWindowSettingsRecords) return;
  WrittenWindowLine& written = g_written[index];
  if (!written.valid ||
      std::memcmp(&written.record, &WindowSettings[index], sizeof written.record) != 0) {
    written.text.clear();
    MakeWindowLine(written.text, index);
    std::memcpy(&written.record, &WindowSettings[index], sizeof written.record);
    written.valid = true;
  }
  out += written.text;
}

std::string FormatWindowLine(int index) {
  std::string out;
  AppendWindowLine(out, index);
  return out;
}

std::string FormatBarLines(const ProjectBarState& bars) {
  DecimalRadixFlag = DefaultRadix == 10 ? 1 : 0;
  std::string out;
  AppendFormatted(out, "Tool Bar=%d", BarOptionsOf(bars));
  for (int i = 0; i < kToolBarSlots && ToolBarDefinition[i] != kToolBarEnd; ++i)
    AppendFormatted(out, ",%d", ToolBarDefinition[i]);
  out += "\r\n";
  AppendFormatted(out, "Status Bar=%d\r\n", bars.status_bar_shown ? 1 : 0);
  AppendFormatted(out, "ReSize Status=[%d,%d]\r\n", WindowResizeMode, bars.hint_mode_one ? 1 : 0);
  AppendFormatted(out, "OptWin Status=[%d,%d,%d,%d,%d,%d,%d]\r\n", RegisterWindowOptions,
                  BacktraceWindowOptions, StackWindowOptions, LocalWindowOptions, DecimalRadixFlag,
                  IoWindowMode, IoSplitPosition);
  return out;
}

void ResetWindowSettings() {
  for (WindowSettingsRecord& record : WindowSettings) record = {};
  BarOptions = 0;
  StatusBarVisible = 0;
  WindowResizeMode = 0;
  SavedHintFlag = 0;
  RegisterWindowOptions = 0;
  BacktraceWindowOptions = 0;
  StackWindowOptions = 0;
  LocalWindowOptions = 0;
  DecimalRadixFlag = 0;
  IoWindowMode = 0;
  IoSplitPosition = 0;
  for (int32_t& slot : ToolBarDefinition) slot = kToolBarEnd;
  // The history feature is there again until a first paint turns it off: with it off, the
  // History window's line would be passed over.
  HistoryDisplayMode = 0;
}

BoundedPlacement BoundedToScreen(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 int screen_width, int screen_height) {
  const int64_t width_limit = std::max(screen_width, 1);
  const int64_t height_limit = std::max(screen_height, 1);
  BoundedPlacement placed;
  placed.x = static_cast<int32_t>(std::clamp<int64_t>(left, -width_limit, width_limit));
  placed.y = static_cast<int32_t>(std::clamp<int64_t>(top, -height_limit, height_limit));
  placed.width = static_cast<int32_t>(std::clamp<int64_t>(int64_t{right} - left, 0, width_limit));
  placed.height =
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{bottom} - top, 0, height_limit));
  return placed;
}
