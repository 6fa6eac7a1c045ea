// The scroll-back ring of console text and the console's paging through it.
//
// The ring keeps the last 16 KB of console bytes with their line feeds. The write position
// equals the oldest position only while the ring is empty: the moment a write catches up with
// the oldest line, that line is dropped. A ring without any line feed (a flood of carriage
// returns) drops its oldest byte instead, so a write never searches a ring that has no line end.
//
// Paging: with H console rows and a page of H - 1 lines, the rows above the bottom row show the
// ring lines [view_line - page, view_line); the bottom row keeps the live prompt line (the
// ring's unfinished last line). view_line == line_count is the end, the live console.
#include "engine/scrollback.h"

#include <algorithm>
#include <cstring>

#include "engine/console_output.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/shell_services.h"

bool (*ContinueLastListing)() = nullptr;

namespace {

constexpr uint16_t kRingMask = kScrollBackRingSize - 1;
static_assert((kScrollBackRingSize & kRingMask) == 0, "the ring size is a power of two");

ScrollBackRingType& Ring() { return ScrollBackRing; }

uint16_t Next(uint16_t p) { return static_cast<uint16_t>((p + 1) & kRingMask); }
uint16_t Prev(uint16_t p) { return static_cast<uint16_t>((p - 1) & kRingMask); }
uint32_t UsedBytes() { return (Ring().write - Ring().oldest) & kRingMask; }

// The console region's geometry, wherever its values live at the moment.
ScreenRegion ConsoleRegion() {
  if (CurrentRegion == kRegionConsole) return {CursorColumn, CursorRow, RegionTop, RegionBottom};
  return ScreenRegionTable[kRegionConsole];
}
uint16_t ConsoleHeight() {
  ScreenRegion r = ConsoleRegion();
  return r.bottom > r.top ? r.bottom - r.top : 0;
}
uint32_t PageLines() {
  uint16_t h = ConsoleHeight();
  return h > 0 ? h - 1u : 0u;
}
// The lowest view line: the top row shows the oldest line.
uint32_t MinimumViewLine() { return std::min<uint32_t>(PageLines(), Ring().line_count); }

// Runs the body with the console region selected and puts the previous region back.
class ConsoleRegionScope {
 public:
  ConsoleRegionScope() : saved_(CurrentRegion) {
    if (saved_ != kRegionConsole) SwitchScreenRegion(saved_, kRegionConsole);
  }
  ~ConsoleRegionScope() {
    if (saved_ != kRegionConsole) SwitchScreenRegion(kRegionConsole, saved_);
  }
  ConsoleRegionScope(const ConsoleRegionScope&) = delete;
  ConsoleRegionScope& operator=(const ConsoleRegionScope&) = delete;

 private:
  uint16_t saved_;
};

// Start of the line that holds position `p` (it walks back to a line feed or the oldest byte).
uint16_t LineStartBefore(uint16_t p) {
  const ScrollBackRingType& r = Ring();
  uint16_t start = p;
  for (uint32_t i = 0; i < kScrollBackRingSize && start != r.oldest; ++i) {
    if (r.base[Prev(start)] == '\n') break;
    start = Prev(start);
  }
  return start;
}

// Start of ring line n (0 the oldest, line_count the unfinished last line).
uint16_t LineStart(uint32_t n) {
  const ScrollBackRingType& r = Ring();
  if (n >= r.line_count) return r.last_line;
  uint16_t p = r.oldest;
  for (uint32_t i = 0; n > 0 && i < kScrollBackRingSize; ++i) {
    if (r.base[p] == '\n') --n;
    p = Next(p);
  }
  return p;
}

// Length of the line starting at `start`, without its line feed.
uint32_t LineLength(uint16_t start) {
  const ScrollBackRingType& r = Ring();
  uint32_t length = 0;
  for (uint16_t p = start; p != r.write && r.base[p] != '\n'; p = Next(p)) ++length;
  return length;
}

void SetViewPointer() {
  ScrollBackRingType& r = Ring();
  if (r.view_line >= r.line_count) {
    r.view_line = r.line_count;
    r.view = kScrollBackViewAtEnd;
    ScrollBackView = 0;
    return;
  }
  uint32_t page = PageLines();
  r.view = LineStart(r.view_line > page ? r.view_line - page : 0);
  ScrollBackView = 1;
}

void DropOldestLine() {
  ScrollBackRingType& r = Ring();
  if (r.line_count == 0) {
    // One unfinished line fills the whole ring: its oldest byte goes.
    r.oldest = Next(r.oldest);
    r.last_line = r.oldest;
    return;
  }
  uint16_t p = r.oldest;
  for (uint32_t i = 0; i < kScrollBackRingSize; ++i) {
    if (r.base[p] == '\n') break;
    p = Next(p);
  }
  r.oldest = Next(p);
  --r.line_count;
  if (r.view_line > 0) --r.view_line;
  if (r.view != kScrollBackViewAtEnd) SetViewPointer();
}

// Takes the last byte back; a line feed taken back joins its line to the current one.
void StepBack() {
  ScrollBackRingType& r = Ring();
  if (r.write == r.oldest) return;
  r.write = Prev(r.write);
  --r.appended;
  if (r.base[r.write] == '\n') {
    --r.line_count;
    r.last_line = LineStartBefore(r.write);
    r.view_line = std::min(r.view_line, r.line_count);
  }
}

void DrawRingLine(uint16_t start, uint32_t length, uint16_t row) {
  const ScrollBackRingType& r = Ring();
  ClearToEndOfLine(0, row);
  SetConsoleCursor(0, row);
  TextAttribute = kAttrNormal;
  ScreenPutChar('\r');  // no lead byte carried in from elsewhere
  uint16_t p = start;
  for (uint32_t i = 0; i < length; ++i, p = Next(p)) ScreenPutChar(r.base[p]);
}

}  // namespace

void InitScrollBack() {
  if (Ring().base == nullptr) {
    Ring().base = static_cast<uint8_t*>(AllocHostMemory(kScrollBackRingSize));
  }
  ResetScrollBack();
}

void ResetScrollBack() {
  ScrollBackRingType& r = Ring();
  if (r.base != nullptr) std::memset(r.base, 0, kScrollBackRingSize);
  r.oldest = r.write = r.last_line = 0;
  r.view = kScrollBackViewAtEnd;
  r.line_count = r.view_line = 0;
  r.appended = 0;
  ScrollBackView = 0;
  ConsoleAtEnd = 0;
}

void ScrollBackPutChar(uint8_t c) {
  ScrollBackRingType& r = Ring();
  if (r.base == nullptr || CursorColumn >= ScreenColumns) return;
  if (c == 8) {
    StepBack();
    return;
  }
  r.base[r.write] = c;
  r.write = Next(r.write);
  ++r.appended;
  bool was_scrolled_back = false;
  if (c == '\n') {
    ++r.line_count;
    was_scrolled_back = ScrollBackView != 0;
    r.view = kScrollBackViewAtEnd;
    r.last_line = r.write;
    r.view_line = r.line_count;
    ScrollBackView = 0;
  }
  if (r.write == r.oldest) DropOldestLine();
  if (c == '\n') {
    // New output ends a look at older text: the console shows its end again.
    if (was_scrolled_back) RedrawConsolePane();
    ReportConsoleScrollPosition();
  }
}

uint32_t ScrollBackMark() { return Ring().appended; }

void ScrollBackRewind(uint32_t mark) {
  uint32_t back = Ring().appended - mark;
  if (back > UsedBytes()) return;
  for (uint32_t i = 0; i < back; ++i) StepBack();
}

void ScrollBackDropCurrentLine() {
  const ScrollBackRingType& r = Ring();
  if (r.base == nullptr) return;
  uint32_t line_bytes = (r.write - r.last_line) & kRingMask;
  ScrollBackRewind(r.appended - line_bytes);
}

void DrawScrollBackLines(int32_t first_line, uint16_t first_row, uint16_t count) {
  const ScrollBackRingType& r = Ring();
  if (r.base == nullptr || count == 0) return;
  ConsoleRegionScope console;
  ScreenWriteState saved = SaveScreenWriteState();
  int32_t line = first_line;
  uint16_t start = LineStart(line > 0 ? static_cast<uint32_t>(line) : 0);
  for (uint16_t i = 0; i < count; ++i, ++line) {
    uint32_t row = uint32_t{first_row} + i;
    if (row >= RegionBottom || row >= kScreenBufferRows) break;
    if (line < 0 || static_cast<uint32_t>(line) > r.line_count) {
      ClearToEndOfLine(0, static_cast<uint16_t>(row));
      continue;
    }
    uint32_t length = LineLength(start);
    DrawRingLine(start, length, static_cast<uint16_t>(row));
    uint16_t end = static_cast<uint16_t>((start + length) & kRingMask);
    start = end == r.write ? end : Next(end);
  }
  RestoreScreenWriteState(saved);
}

void RedrawConsolePane() {
  ScrollBackRingType& r = Ring();
  if (r.base == nullptr) return;
  ConsoleRegionScope console;
  uint32_t page = PageLines();
  if (RegionBottom <= RegionTop) return;
  uint16_t bottom_row = RegionBottom - 1;
  DrawScrollBackLines(static_cast<int32_t>(r.line_count) - static_cast<int32_t>(page), RegionTop,
                      static_cast<uint16_t>(page));
  DrawScrollBackLines(static_cast<int32_t>(r.line_count), bottom_row, 1);
  r.view_line = r.line_count;
  SetViewPointer();
  SetConsoleCursor(CursorColumn, bottom_row);
}

void RedrawConsoleAfterLayout() {
  RedrawConsolePane();
  Shell.FollowEditorLineToConsoleCursor();
}

namespace {

// The view moved to `view_line`: the page above the prompt row is drawn again (or the live
// console at the end) and the position reported.
void ShowViewPage() {
  ScrollBackRingType& r = Ring();
  SetViewPointer();
  if (ScrollBackView == 0) {
    RedrawConsolePane();
  } else {
    ConsoleRegionScope console;
    uint32_t page = PageLines();
    DrawScrollBackLines(static_cast<int32_t>(r.view_line) - static_cast<int32_t>(page), RegionTop,
                        static_cast<uint16_t>(page));
  }
  ReportConsoleScrollPosition();
}

bool MoveViewTo(uint32_t view_line) {
  ScrollBackRingType& r = Ring();
  if (r.base == nullptr || PageLines() == 0) return false;
  view_line = std::clamp<uint32_t>(view_line, MinimumViewLine(), r.line_count);
  if (view_line == r.view_line) return false;
  r.view_line = view_line;
  ShowViewPage();
  return true;
}

// Puts the prompt line back on the bottom row after a one-row scroll moved it.
void RedrawPromptRow() {
  DrawScrollBackLines(static_cast<int32_t>(Ring().line_count), RegionBottom - 1, 1);
}

bool ContinueListingAtEnd() {
  if (ContinueLastListing == nullptr) return false;
  ConsoleRegionScope console;
  // The prompt line leaves the ring; the listing's next line takes its place.
  ScrollBackDropCurrentLine();
  SetConsoleCursor(0, CursorRow);
  ClearToEndOfLine(0, CursorRow);
  bool printed;
  {
    // Ended also when the listing aborts.
    struct StreamLine {
      StreamLine() { BeginConsoleStreamLine(); }
      ~StreamLine() { EndConsoleStreamLine(); }
    } stream_line;
    printed = ContinueLastListing();
  }
  if (printed) {
    ScreenPutChar('\n');
    ScrollBackPutChar('\n');
    ConsoleStreamPutChar('\n');
    ConsoleStreamPutChar(static_cast<uint8_t>(PromptChar));
  }
  ScreenPutChar(static_cast<uint8_t>(PromptChar));
  ScrollBackPutChar(static_cast<uint8_t>(PromptChar));
  LastOutputChar = static_cast<uint8_t>(PromptChar);
  // A line being typed goes on behind the new prompt (its echo left the ring with the old one).
  Shell.RestartEditorLineAtCursor();
  if (printed) ScrollFeedback |= 1;
  return printed;
}

}  // namespace

bool ScrollBackPageUp() {
  uint32_t page = PageLines();
  uint32_t view = Ring().view_line;
  return MoveViewTo(view > page ? view - page : 0);
}

bool ScrollBackPageDown() { return MoveViewTo(Ring().view_line + PageLines()); }

bool ScrollBackToTop() { return MoveViewTo(0); }

bool ScrollBackToEnd() { return MoveViewTo(Ring().line_count); }

bool ScrollBackToViewLine(uint32_t view_line) { return MoveViewTo(view_line); }

bool ScrollBackToThumb(uint16_t per_mille) {
  uint32_t lines = Ring().line_count;
  uint32_t view =
      static_cast<uint32_t>(uint64_t{std::min<uint16_t>(per_mille, 1000)} * lines / 1000);
  return MoveViewTo(std::max(view, PageLines()));
}

bool ScrollBackLineUp() {
  ScrollBackRingType& r = Ring();
  if (r.base == nullptr || PageLines() == 0 || r.view_line <= MinimumViewLine()) return false;
  ConsoleRegionScope console;
  --r.view_line;
  SetViewPointer();
  uint32_t page = PageLines();
  ScrollScreenRegion(true);
  DrawScrollBackLines(static_cast<int32_t>(r.view_line) - static_cast<int32_t>(page), RegionTop, 1);
  RedrawPromptRow();
  ScrollFeedback |= 1;
  ReportConsoleScrollPosition();
  return true;
}

bool ScrollBackLineDown() {
  ScrollBackRingType& r = Ring();
  if (r.base == nullptr || PageLines() == 0) return false;
  if (r.view_line >= r.line_count) return ContinueListingAtEnd();
  ConsoleRegionScope console;
  ++r.view_line;
  SetViewPointer();
  ScrollScreenRegion(false);
  if (RegionBottom >= RegionTop + 2) {
    DrawScrollBackLines(static_cast<int32_t>(r.view_line) - 1, RegionBottom - 2, 1);
  }
  RedrawPromptRow();
  ScrollFeedback |= 1;
  ReportConsoleScrollPosition();
  return true;
}

int32_t ScrollBackLineText(uint32_t line, char* buffer, size_t size) {
  const ScrollBackRingType& r = Ring();
  if (size > 0) buffer[0] = '\0';
  if (r.base == nullptr || line > r.line_count) return -1;
  uint16_t start = LineStart(line);
  uint32_t length = LineLength(start);
  if (size == 0) return static_cast<int32_t>(length);
  uint32_t stored = std::min<uint32_t>(length, static_cast<uint32_t>(size - 1));
  uint16_t p = start;
  for (uint32_t i = 0; i < stored; ++i, p = Next(p)) buffer[i] = static_cast<char>(r.base[p]);
  buffer[stored] = '\0';
  return static_cast<int32_t>(stored);
}

size_t CopyScrollBackPage(char* buffer, size_t size) {
  const ScrollBackRingType& r = Ring();
  if (size == 0) return 0;
  buffer[0] = '\0';
  if (r.base == nullptr) return 0;
  size_t limit = std::min(size - 1, kScrollBackCopyLimit);
  size_t out = 0;
  auto put = [&](uint8_t c) {
    if (out < limit) buffer[out++] = static_cast<char>(c);
  };
  uint32_t page = PageLines();
  int32_t first = static_cast<int32_t>(r.view_line) - static_cast<int32_t>(page);
  auto copy_line = [&](uint32_t line) {
    uint16_t p = LineStart(line);
    uint32_t length = LineLength(p);
    bool after_escape = false;
    for (uint32_t i = 0; i < length; ++i, p = Next(p)) {
      uint8_t c = r.base[p];
      if (after_escape) {
        after_escape = false;
        if (c >= 1 && c <= 7) continue;
      }
      if (c == kEscapeByte) {
        after_escape = true;
        continue;
      }
      if (c == kResetByte) continue;
      put(c);
    }
    put('\r');
    put('\n');
  };
  for (int32_t line = std::max(first, 0); line < static_cast<int32_t>(r.view_line); ++line) {
    copy_line(static_cast<uint32_t>(line));
  }
  copy_line(r.line_count);
  buffer[out] = '\0';
  return out;
}

void ReportConsoleScrollPosition() {
  const ScrollBackRingType& r = Ring();
  uint32_t height = ConsoleHeight();
  uint32_t position = 0;
  if (r.line_count <= height || r.view_line <= height) {
    ConsoleAtEnd = 0;
  } else {
    bool at_end = r.view_line == r.line_count;
    if (ConsoleAtEnd != 0 && at_end) return;
    ConsoleAtEnd = at_end ? 1 : 0;
    position = (r.view_line - height) * 1000 / (r.line_count - height);
  }
  GuiRequestBlock[0] = 1;
  GuiRequestBlock[1] = position;
  RaiseGuiRequest(kGuiScrollPosition);
}
