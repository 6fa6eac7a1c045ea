// The Local window's lines and their history per function.
#include "symbols/local_lines.h"

#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_printf.h"
#include "engine/screen.h"
#include "symbols/query_command.h"
#include "symbols/storage/scopes.h"
#include "symbols/value_lines.h"
#include "symbols/watch_services.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"

uint16_t LocalWindowOptions = 0;
DataLineList LocalLines = {};

namespace {

constexpr int16_t kNormalAttribute = 7;
constexpr size_t kLocalMarkColumn = 1;

struct ExpandedItem {
  uint8_t index;
  uint8_t level;
  uint8_t flags;
};

struct LocalHistoryRecord {
  uint32_t function;  // the function's scope record (1-based); 0 an empty record
  uint32_t top_line;
  uint32_t cursor_row;
  uint8_t count;
  ExpandedItem items[kLocalHistoryItems];
};

struct LocalLinesState {
  uint32_t shown_function;  // the function whose variables the lines show
  LocalHistoryRecord history[kLocalHistoryFunctions];  // the newest first
};
LocalLinesState g_local = {};

uint32_t Pc() { return RegisterValues[kRegisterSlotPc]; }

// "[FP-000C] ", "[     R6] " or "[100838   ] ": where the variable lives, through the engine's
// formatter (its hexadecimal digits are upper case).
std::string PlaceText(const ValueRecord& value) {
  char place[32];
  switch (value.kind & kValueStorageMask) {
    case kValueFrame: {
      const int32_t offset = static_cast<int32_t>(value.location);
      const uint32_t magnitude =
          offset < 0 ? 0u - static_cast<uint32_t>(offset) : static_cast<uint32_t>(offset);
      EngineSprintf(place, offset < 0 ? "[FP-%04lx] " : "[FP+%04lx] ", magnitude);
      break;
    }
    case kValueRegister: {
      const char* name =
          value.location < kGeneralRegisterRows ? RegisterTable[value.location].name : "?";
      EngineSprintf(place, "[%7s] ", name);
      break;
    }
    case kValueUnavailable: EngineSprintf(place, "[%7s] ", "????"); break;  // no place here
    default: EngineSprintf(place, "[%04x   ] ", value.location); break;
  }
  return place;
}

// Each variable the listing finds becomes a line.
void AddLocalLine(const ValueRecord& variable, const char* name) {
  if (LineBuildFull(LocalLines)) return;
  CaptureLine captured;
  ValueRecord value = variable;
  bool shown = false;
  CaptureLineUnderTrap(captured, [&] {
    ConsolePutString("  ");
    if (LocalWindowOptions & kLocalShowPlace) ConsolePutString(PlaceText(variable).c_str());
    ConsolePutString(name);
    ConsolePutString(" = ");
    PrintValue(&value, kPrintListing);
    shown = true;
  });
  InspectRequestType request{};
  if (shown) request = InspectRequest;
  AddValueLine(LocalLines, captured, kLocalMarkColumn, name, shown, request);
}

// The view of the function left goes into the history; the new function's comes back from it.
void SwitchFunction(uint32_t function, uint32_t* top_line, uint32_t* cursor_row) {
  LocalHistoryRecord* history = g_local.history;
  if (g_local.shown_function != 0) {
    LocalHistoryRecord record{};
    record.function = g_local.shown_function;
    record.top_line = top_line ? *top_line : 0;
    record.cursor_row = cursor_row ? *cursor_row : 0;
    for (uint32_t i = 0; i < LocalLines.count && record.count < kLocalHistoryItems; ++i) {
      const DataLineItem& item = LocalLines.items[i];
      if (item.flags & kItemExpanded)
        record.items[record.count++] = {static_cast<uint8_t>(i), item.level, item.flags};
    }
    int slot = kLocalHistoryFunctions - 1;
    for (int i = 0; i < kLocalHistoryFunctions; ++i)
      if (history[i].function == record.function) slot = i;
    for (int i = slot; i > 0; --i) history[i] = history[i - 1];
    history[0] = record;
  }
  // Nothing of the old function's lines carries over; the new function's saved items do.
  for (DataLineItem& item : LocalLines.items) item = {};
  LocalLines.count = 0;
  uint32_t top = 0;
  uint32_t cursor = 0;
  for (int i = 0; i < kLocalHistoryFunctions; ++i) {
    if (history[i].function != function || function == 0) continue;
    const LocalHistoryRecord record = history[i];
    for (uint8_t k = 0; k < record.count; ++k) {
      const ExpandedItem& saved = record.items[k];
      LocalLines.items[saved.index].level = saved.level;
      LocalLines.items[saved.index].flags = saved.flags & ~kItemToggleRequested;
      if (saved.index + 1u > LocalLines.count) LocalLines.count = saved.index + 1u;
    }
    top = record.top_line;
    cursor = record.cursor_row;
    for (int j = i; j + 1 < kLocalHistoryFunctions; ++j) history[j] = history[j + 1];
    history[kLocalHistoryFunctions - 1] = {};
    break;
  }
  if (top_line) *top_line = top;
  if (cursor_row) *cursor_row = cursor;
  g_local.shown_function = function;
}

}  // namespace

uint32_t RefreshLocalLines(uint32_t* top_line, uint32_t* cursor_row) {
  if (TargetRunState & kRunStateRunning) return 0;
  const uint32_t pc = Pc();
  const uint32_t function = FrameScopes.scope_at_pc(pc);
  if (function != g_local.shown_function) SwitchFunction(function, top_line, cursor_row);

  const uint32_t saved_scope = InspectScope;
  const uint16_t saved_style = ListingStyle;
  auto* const saved_hook = LocalWindowLine;
  InspectScope = kInspectScopeAtPc;
  ListingStyle = kListingLines;
  LocalWindowLine = AddLocalLine;
  BeginLineBuild(LocalLines);
  // The variables become lines while the output goes to the data-window region.
  PushScreenContext(kNormalAttribute, 0);
  RunUnderOwnTrap([&] {
    if (function != 0) ListMatchingVariables("", pc);
  });
  PushScreenContext(kNormalAttribute, 1);
  LocalWindowLine = saved_hook;
  ListingStyle = saved_style;
  InspectScope = saved_scope;
  return EndLineBuild(LocalLines);
}

void GetLocalLineText(char* out, size_t size, uint32_t n) {
  GetDataLineText(LocalLines, out, size, n);
}

int SetLocalItemExpand(int flag, uint32_t n) { return SetItemExpand(LocalLines, flag, n); }

void ResetLocalLines() {
  // LocalWindowOptions belongs to the window settings, which reset it with the others.
  LocalLines = {};
  g_local = {};
}
