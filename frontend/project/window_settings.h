// Window settings: the in-memory form of the project file's window lines, one record per
// window, and the words of the bars and windows that the "%SYS" section keeps.
//
// Every child window reads its placement, colours and font from its record and writes them
// back as it is moved, sized, recoloured or given another font; the exit saves the records to
// "%SYS", a layout save copies them into a user layout. A window line reads
//   Code Window=[left,top,right,bottom],show,z-order,[colour A,colour B,colour C],flag,
//               [height,width,weight,italic,out,clip,quality,pitch,charset],face name
// (on one line). This file also reads and writes the "Tool Bar", "Status Bar", "ReSize Status"
// and "OptWin Status" lines of "%SYS".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kWindowSettingsRecords = 16;
inline constexpr int kChildWindowKinds = 14;  // records 0-13, in ChildWindowTable order
inline constexpr int kInspectRecord = 9;
inline constexpr int kFrameRecord = 14;
inline constexpr int kClientRecord = 15;
inline constexpr size_t kFaceNameSize = 32;  // 31 characters and the NUL
inline constexpr int kMaxZOrder = 13;

// show values.
inline constexpr uint8_t kShowNormal = 0;
inline constexpr uint8_t kShowMinimised = 1;
inline constexpr uint8_t kShowMaximised = 2;
inline constexpr uint8_t kShowArranged = 4;  // set by the arrangement before placing the window

struct WindowSettingsRecord {
  int32_t left, top, right, bottom;
  uint8_t show;
  uint8_t z_order;  // 1 to 13: position in the creation and stacking order; 0 none given
  uint8_t flag;     // placement state of the window base
  int32_t colour_a, colour_b, colour_c;  // COLORREF 0x00BBGGRR: background, text, third colour
  int32_t font_height, font_width, font_weight;
  uint8_t italic, output_precision, clip_precision, quality, pitch_and_family, character_set;
  char face_name[kFaceNameSize];
};
extern WindowSettingsRecord WindowSettings[kWindowSettingsRecords];

// The lines of "%SYS" beside the window lines, by line index.
inline constexpr int kToolBarLine = 25;
inline constexpr int kStatusBarLine = 26;
inline constexpr int kResizeStatusLine = 27;
inline constexpr int kOptWinStatusLine = 28;
inline constexpr int kFirstBarLine = kToolBarLine;
inline constexpr int kLastBarLine = kOptWinStatusLine;

// The key of line index `index` (0-15 the window records, 25-28 the other lines of "%SYS"),
// "" for the indexes without a line (16-24).
std::string_view ProjectLineKey(int index);
// The line index whose key `line` begins with: a window record's, or with `with_bar_lines` also
// one of the other "%SYS" lines'; -1 for none.
int ProjectLineIndex(std::string_view line, bool with_bar_lines);

// BarOptions bits.
inline constexpr uint8_t kToolBarShown = 1u << 0;
inline constexpr uint8_t kToolBarAtLeft = 1u << 1;
inline constexpr uint8_t kWindowBarShown = 1u << 2;
inline constexpr uint8_t kWindowBarAtLeft = 1u << 3;

// The words the other lines of "%SYS" keep; the bars and windows read and update them (the
// register window's RegisterWindowOptions is the register engine's word, the stack window's
// StackWindowOptions the stack unwinder's, target/unwind/stack_lines.h, and the local window's
// LocalWindowOptions the local lines', symbols/local_lines.h).
extern uint8_t BarOptions;
extern uint8_t StatusBarVisible;
extern uint16_t WindowResizeMode;
extern uint16_t SavedHintFlag;
extern uint16_t BacktraceWindowOptions;
extern uint16_t DecimalRadixFlag;  // bit 0: the default radix is 10
extern uint16_t IoWindowMode;
extern uint16_t IoSplitPosition;

// The tool-bar definition: command ids and kToolBarSeparator entries, ended by kToolBarEnd.
inline constexpr int kToolBarSlots = 64;
inline constexpr int kMaxToolBarEntries = kToolBarSlots - 1;
inline constexpr int32_t kToolBarSeparator = -1;
inline constexpr int32_t kToolBarEnd = -2;
extern int32_t ToolBarDefinition[kToolBarSlots];

// Bit 12 of HistoryDisplayMode: the history and trace features are not available (set by the
// first paint, and by reading "%TRC"). Its high byte is the trace display's TraceFeature, so
// the bit is TraceFeature's kTraceFeatureOff.
bool HistoryFeatureOff();
void SetHistoryFeatureOff();

// What a line held that cannot be kept; the rest of the line is stored.
enum class ProjectLineProblem {
  kNone,
  kFaceNameTooLong,  // more than 31 characters: the face name stays as it was
  kFaceNameNotText,  // a NUL byte in the face name: it stays as it was
  kToolBarTooLong,   // more than 63 entries: the tool-bar definition stays as it was
};

// Stores the values of one line whose key has the line index `index` (0-15 or 25-28); `text`
// is the rest of the line behind the key, without its line end. Window lines store their
// groups in order, each only when it has exactly its number of values, up to the first group
// that does not; the History window's line is ignored once HistoryFeatureOff().
ProjectLineProblem ApplyProjectLine(int index, std::string_view text);

// The bars as the window side has them when it saves.
struct ProjectBarState {
  bool tool_bar_shown = false;
  bool tool_bar_at_left = false;
  bool window_bar_shown = false;
  bool window_bar_at_left = false;
  bool status_bar_shown = false;
  bool hint_mode_one = false;  // HintMode is 1
};
// The bar state as the project file gave it (BarOptions, StatusBarVisible, SavedHintFlag).
ProjectBarState StoredBarState();
// The BarOptions value of a bar state: a hidden bar is saved without its side.
uint8_t BarOptionsOf(const ProjectBarState& bars);

// The window line of record `index` (0-15), with its CR LF.
std::string FormatWindowLine(int index);
// The same line appended to `out`.
void AppendWindowLine(std::string& out, int index);
// The four other lines of "%SYS"; DecimalRadixFlag is first recomputed from DefaultRadix.
std::string FormatBarLines(const ProjectBarState& bars);

// Every record and word back to its start: records zero, no tool-bar entries.
void ResetWindowSettings();

// Where a window placed from a record's edges goes: the width and height cut to the largest
// screen's (`screen_width` by `screen_height`; a negative extent becomes 0) and the top-left
// corner kept within one screen's width and height of the client's origin. Computed without
// overflow whatever the edges hold (the project file may say anything), so that no record
// gives a window a back buffer larger than a screen.
struct BoundedPlacement {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
BoundedPlacement BoundedToScreen(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 int screen_width, int screen_height);
