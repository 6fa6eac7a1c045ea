// The watch list, the W and Y commands and the Watch window's lines.
#include "symbols/watch_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "resources/engine_message_ids.h"
#include "symbols/codepane/word_selection.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/query_command.h"
#include "symbols/storage/type_records.h"
#include "symbols/type_printing.h"
#include "symbols/value_lines.h"
#include "symbols/watch_services.h"
#include "target/breakpoints/breakpoints.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"

// Keeps a list of watched expressions and memory dumps and builds the text lines that show their
// current values. AddWatch turns command text, passed text or the selection at the cursor into an
// entry appended to WatchTable, and DeleteWatchEntries removes entries together with their lines.
// RefreshWatchLines formats the entries through FormatWatchLine and collects the results in
// WatchLines, where the i-th level 1 line belongs to entry i. While the target runs, adding and
// deleting are refused and a refresh gives a single message line.
WatchTableType WatchTable = {};
DataLineList WatchLines = {};

namespace {

constexpr uint8_t kWatchToken = 0xD6;   // W
constexpr uint8_t kDeleteToken = 0xD7;  // Y
constexpr size_t kWatchMarkColumn = 3;  // " n|" then the mark
constexpr size_t kWatchTextSize = 1024;

struct WatchListState {
  bool refreshed;  // the Watch lines were built once since the start
};
WatchListState g_watch = {};

uint32_t Pc() { return RegisterValues[kRegisterSlotPc]; }
bool TargetRuns() { return (TargetRunState & kRunStateRunning) != 0; }

// Refused: the W command reports why, the other modes only refuse.
int Refuse(int mode, int16_t error) {
  if (mode == kWatchCommand) AbortWithError(error);
  // A failed evaluation may have left its error here; callers in these modes learn of the refusal
  // from the returned 1.
  CommandError = 0;
  return 1;
}

std::string ExpressionText(const WatchEntry& entry) {
  // AddWatch refuses text of kWatchTextSize characters or more, so the longest stored expression,
  // 1023 characters, fits with its NUL.
  char text[kWatchTextSize];
  GetNameText(entry.text, text, sizeof text);
  return text;
}

bool SameWatch(const WatchEntry& a, const WatchEntry& b, const char* expression) {
  // Expression watches are equal by text alone; the recorded type does not count. AddWatch
  // compares before the new entry has a text handle, which is why the text of `b` comes in as
  // `expression`.
  if (a.count == kExpressionWatch || b.count == kExpressionWatch)
    return a.count == b.count && ExpressionText(a) == expression;
  return a.start == b.start && a.count == b.count && a.format == b.format && a.letter == b.letter &&
         a.dump_format == b.dump_format;
}

// The memory watch of the dump arguments at CommandCursor. The Memory window's view, which the
// argument reader fills, is left as it was; a bad argument ends the command.
WatchEntry MemoryWatch() {
  struct KeptView {
    DumpViewState view = MemoryViewState;
    ~KeptView() { MemoryViewState = view; }
  } kept;
  CommandCursor = SkipBlanksIn(CommandCursor);
  ParseDumpArguments(1);
  // This refers to the global view itself, so the entry must be filled before `kept` puts the old
  // view back on return.
  const DumpViewState& view = MemoryViewState;
  WatchEntry entry{};
  entry.start = view.address;
  entry.scope_size = 0;
  entry.count = DumpViewUnits(view);
  // `format` holds the radix in a memory watch but a TypeIndex in an expression watch, so test
  // `count` before reading it.
  entry.format = view.radix;
  entry.letter = view.letter;
  entry.dump_format = view.format;
  return entry;
}

void WatchCommand() {
  AddWatch(kWatchCommand, CommandCursor);
  // A watch added from the command line is shown at once.
}

}  // namespace

void DeleteWatchesWith(const char* argument) {
  const char* saved = CommandCursor;
  CommandCursor = argument;
  DeleteWatchEntries();
  CommandCursor = saved;
}

int AddWatchText(const char* text) { return AddWatch(kWatchText, text); }

// Returns 0 when the watch was added and 1 when it was refused; in command mode a refusal aborts
// instead. The entry is appended only after the last check, so a refusal leaves WatchTable
// unchanged. `text` is read in kWatchText mode only.
int AddWatch(int mode, const char* text) {
  if (TargetRuns()) return Refuse(mode, kErrorTargetRuns);
  if (WatchTable.count >= kMaxWatches) return Refuse(mode, kErrorCannotWatch);
  std::string expression;
  bool is_expression = mode != kWatchCommand;
  if (mode == kWatchCommand) {
    const char* p = SkipBlanksIn(CommandCursor);
    // W followed by '?' watches an expression; otherwise the rest of the command is read as dump
    // arguments by MemoryWatch.
    if (*p == '?') {
      is_expression = true;
      expression = TrimmedArgument(p + 1);
    }
  } else if (mode == kWatchAtCursor) {
    char selected[kWatchTextSize];
    if (!SelectExpressionAtCursor(selected, sizeof selected, kSelectAutomatic)) return 1;
    expression = TrimmedArgument(selected);
  } else {
    expression = TrimmedArgument(text ? text : "");
  }

  WatchEntry entry{};
  if (is_expression) {
    if (expression.empty() || expression.size() >= kWatchTextSize)
      return Refuse(mode, kErrorBadValue);
    // Only an expression that names a variable is watched: a constant never changes.
    EvalValidity = {0, 0};
    ValueRecord value{};
    const int error = EvaluateExpression(&value, Pc(), expression.c_str(), false);
    // EvalValidity was zeroed just before the call, so a nonzero size comes from this evaluation.
    if (error != 0 || EvalValidity.size == 0) return Refuse(mode, kErrorBadValue);
    entry.start = 0;
    entry.scope_size = kExpressionScopeSize;
    entry.count = kExpressionWatch;
    // An untyped result counts as an int, as the line shows it.
    const uint32_t type = value.type;  // a copy: the record is packed
    entry.format = type == kNoType ? kEvalTypeInt : type;
  } else {
    entry = MemoryWatch();
  }
  for (int i = 0; i < WatchTable.count; ++i)
    if (SameWatch(WatchTable.entries[i], entry, expression.c_str()))
      return Refuse(mode, kErrorWatchDuplicate);
  if (is_expression) {
    // The handle is made after the duplicate check, so a refused duplicate stores no name.
    entry.text = MakeNameHandle(expression.c_str());
    if (entry.text == 0) return Refuse(mode, kErrorTableFull);
  }
  WatchTable.entries[WatchTable.count++] = entry;
  // The Watch window opens (or shows the new line), then every data window follows.
  GuiRequest = kGuiRefreshWatchWindow;
  YieldToGui();
  RequestWindowRefresh();
  return 0;
}

void AddWatchAtCursor() {
  // Refuse prints nothing in this mode, so the refusal is reported here.
  if (AddWatch(kWatchAtCursor, nullptr) != 0)
    PostStatusMessage(kStatusCannotWatch, kStatusKindText);
}

void DeleteWatchEntries() {
  if (TargetRuns()) AbortWithError(kErrorTargetRuns);
  if (WatchTable.count == 0) return;
  int numbers[kMaxWatches];
  const int given = ParseNumberList(numbers, kMaxWatches, static_cast<uint32_t>(WatchTable.count));
  if (given < 0) return;  // the bad number was reported
  bool selected[kMaxWatches] = {};
  // With no numbers given, every watch is selected.
  for (int i = 0; i < WatchTable.count; ++i) selected[i] = given == 0;
  // The numbers count from 1 as the window shows them. Flags make repeats harmless: 2 2 5 marks
  // indexes 1 and 4 once each.
  for (int i = 0; i < given; ++i) selected[numbers[i] - 1] = true;
  // Going down keeps the remaining indexes valid. To delete watches 2 and 4, index 3 goes first
  // and index 1 still means watch 2; going up, removing index 1 would move watch 4 to index 2.
  for (int i = WatchTable.count - 1; i >= 0; --i) {
    if (!selected[i]) continue;
    // The watch's line is the i-th top-level line of the Watch window.
    int top = -1;
    for (uint32_t line = 0; line < WatchLines.count; ++line) {
      if (WatchLines.items[line].level == 1 && ++top == i) {
        RemoveItemLines(WatchLines, line);
        break;
      }
    }
    for (int j = i; j + 1 < WatchTable.count; ++j)
      WatchTable.entries[j] = WatchTable.entries[j + 1];
    --WatchTable.count;
  }
  RequestWindowRefresh();
}

// Returns 1 when a dump or value was written. It returns 0 for an index out of range, which leaves
// the buffer empty, and for an expression without a printable value, whose line still gets its
// number. `request` stays zeroed unless an expression's value was printed.
int FormatWatchLine(char* buffer, size_t size, int n, InspectRequestType* request) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  if (request) *request = {};
  if (n < 0 || n >= WatchTable.count) return 0;
  const WatchEntry& entry = WatchTable.entries[n];
  char number[16];
  // Index 0 gives " 1| ", whose blank at column 3 is the place of the mark.
  std::snprintf(number, sizeof number, "%2d| ", n + 1);
  std::string line = number;
  if (entry.count != kExpressionWatch) {
    const DumpViewState view = {entry.start, static_cast<uint16_t>(entry.format), entry.dump_format,
                                entry.count, entry.letter};
    char dump[kDataLineSize];
    CaptureDumpLine(dump, sizeof dump, entry.start, view, kDumpConsoleLabel);
    line += dump;
    CopyText(buffer, size, line.c_str());
    return 1;
  }
  const std::string expression = ExpressionText(entry);
  CaptureLine captured;
  bool shown = false;
  CaptureLineUnderTrap(captured, [&] {
    EvalValidity = {0, 0};
    ValueRecord value{};
    const int error = EvaluateExpression(&value, Pc(), expression.c_str(), false);
    CommandError = 0;
    // An untyped result counts as an int.
    if (error == 0 && value.type == kNoType) value.type = kEvalTypeInt;
    const bool same_type =
        error == 0 && (value.type == entry.format || TypesEqual(value.type, entry.format, 0));
    ValueRecord shown_type = value;
    if (!same_type) shown_type = {kValueNone, 0, entry.format, 0, 0, 0, 0};
    PrintTypeName(shown_type);
    ConsolePutString(expression.c_str());
    ConsolePutString(" = ");
    if (!same_type) {
      ConsolePutString("????");
      return;
    }
    PrintValue(&value, kPrintListing);
    // Set last, so an abort during evaluation or printing leaves it false.
    shown = true;
  });
  // The global describes the latest printed value, so it is copied before the next watch is
  // formatted.
  if (request && shown) *request = InspectRequest;
  line += captured;
  CopyText(buffer, size, line.c_str());
  return shown ? 1 : 0;
}

uint32_t RefreshWatchLines() {
  if (TargetRuns()) {
    // One line: the message that the target runs, without its line feed.
    const char* message = LoadMessageText(kErrorTargetRuns);
    if (*message == '\n') ++message;
    CopyText(WatchLines.lines[0], kDataLineSize, message);
    return 1;
  }
  if (!g_watch.refreshed) {
    ClearItemFlags(WatchLines);
    g_watch.refreshed = true;
  }
  const uint32_t saved_scope = InspectScope;
  // Watches are evaluated at the PC, whatever scope is being inspected; the previous choice is put
  // back after the build.
  InspectScope = kInspectScopeAtPc;
  BeginLineBuild(WatchLines);
  // The trap keeps an abort inside the loop from skipping the scope's restoration and
  // EndLineBuild.
  RunUnderOwnTrap([&] {
    for (int n = 0; n < WatchTable.count && !LineBuildFull(WatchLines); ++n) {
      char line[kDataLineSize];
      InspectRequestType request;
      const int shown = FormatWatchLine(line, sizeof line, n, &request);
      const WatchEntry& entry = WatchTable.entries[n];
      const std::string text = entry.count == kExpressionWatch ? ExpressionText(entry) : "";
      AddValueLine(WatchLines, line, kWatchMarkColumn, text.c_str(), shown != 0, request);
    }
  });
  InspectScope = saved_scope;
  return EndLineBuild(WatchLines);
}

int WatchCount() { return WatchTable.count; }

void GetWatchLineText(char* out, size_t size, uint32_t n) {
  GetDataLineText(WatchLines, out, size, n);
}

int SetWatchItemExpand(int flag, uint32_t n) { return SetItemExpand(WatchLines, flag, n); }

void InstallWatchList() {
  Symbols.AddWatchText = AddWatchText;
  Symbols.DeleteWatches = DeleteWatchesWith;
  CodePane.AddWatchAtCursor = AddWatchAtCursor;
  SetCommandHandler(kWatchToken, WatchCommand);
  SetCommandHandler(kDeleteToken, DeleteWatchEntries);
}

void ResetWatchList() {
  WatchTable = {};
  WatchLines = {};
  // Clearing `refreshed` makes the next refresh clear the item flags again before it builds.
  g_watch = {};
}
