// The Memory window.
#include "frontend/qt/windows/memory_window.h"

#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/window_side.h"
#include "frontend/qt/dialogs/memory_dialogs.h"
#include "frontend/qt/frame/child_window_table.h"

namespace {

constexpr char kUnitLetters[] = "BWDSLTA";
// What the line capture keeps of a line: a unit beyond it is never shown, so never edited.
constexpr int kCapturedColumns = kScreenBufferColumns - 1;
// A short float's value follows its four bytes ("xx xx xx xx "); a long float's stands alone.
constexpr int kShortFloatValueColumn = 12;

bool IsFloat(uint16_t unit) {
  return unit == TMemoryWindow::kShortFloat || unit == TMemoryWindow::kLongFloat;
}
bool IsInteger(uint16_t unit) { return unit <= TMemoryWindow::kDoubleWord; }

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

TMemoryWindow::TMemoryWindow(QWidget* client, const QString& title, WindowServices& services)
    : TSubWindow(client, title, services, &lines_) {
  header_rows = 0;
  kind = static_cast<int16_t>(window_kind::kMemory);
  Layout();
  ApplyWindowSettings(0);
  SetMenuTitle(QStringLiteral("ﾒﾓﾘ(&M)"));
  auto stopped = [] { return !TargetRunning(); };
  struct UnitCommand {
    int id;
    const char* text;
    const char* keys;
    uint16_t unit;
  };
  const UnitCommand kUnits[] = {
      {430, "ﾊﾞｲﾄ表示(&B)", "B", kByte},         {431, "ﾜｰﾄﾞ表示(&W)", "W", kWord},
      {432, "ﾀﾞﾌﾞﾙﾜｰﾄﾞ表示(&D)", "D", kDoubleWord}, {433, "ｼｮｰﾄﾌﾛｰﾄ(&S)", "S", kShortFloat},
      {434, "ﾛﾝｸﾞﾌﾛｰﾄ(&L)", "L", kLongFloat},     {436, "ASCII表示(&C)", "C", kAscii},
  };
  for (const UnitCommand& c : kUnits) {
    const uint16_t unit = c.unit;
    AddCommand({c.id, QString::fromUtf8(c.text), QString::fromUtf8(c.keys),
                [this, unit] { SetUnit(unit); }, stopped, [this, unit] { return unit_ == unit; }});
  }
  auto integer = [this] { return !TargetRunning() && IsInteger(unit_); };
  AddCommand({437, QStringLiteral("16進数表示(&H)"), QStringLiteral("H"),
              [this] { SetRadix(kRadixHex); }, integer,
              [this] { return view_.radix == kRadixHex; }});
  AddCommand({438, QStringLiteral("10進数表示(&D)"), QStringLiteral("1"),
              [this] { SetRadix(kRadixDecimal); }, integer,
              [this] { return view_.radix == kRadixDecimal; }});
  AddCommand({439, QStringLiteral("ｱﾄﾞﾚｽ設定(&A).."), QStringLiteral("F7"),
              [this] { AskAddress(); }, stopped, {}});
  AddCommand({440, QStringLiteral("ﾃﾞｰﾀ変更(&E).."), QStringLiteral("F6,Enter"),
              [this] { EnterData(); }, [this] { return !TargetRunning() && unit_ != kAscii; },
              {}});
}

// ---- layout ----

uint32_t TMemoryWindow::unit_bytes() const {
  return static_cast<uint32_t>(DumpUnitBytes(view_.letter, true));
}

uint32_t TMemoryWindow::line_bytes() const { return uint32_t{view_.units} * unit_bytes(); }

uint32_t TMemoryWindow::TopAddress() const {
  return view_.address + top_line * line_bytes();
}

void TMemoryWindow::Layout() {
  view_.letter = static_cast<uint16_t>(kUnitLetters[unit_]);
  view_.format = nullptr;
  if (IsFloat(unit_)) view_.units = 1;
  if (view_.units == 0) view_.units = DumpViewUnits(view_);
  static constexpr uint16_t kHexDigits[] = {2, 4, 8};
  static constexpr uint16_t kDecimalDigits[] = {4, 6, 11};
  if (unit_ == kAscii) {
    digits_ = 1;
    separator_ = 0;
  } else if (IsFloat(unit_)) {
    digits_ = 1;  // the value's width is read from its line
    separator_ = 1;
  } else {
    digits_ = view_.radix == kRadixDecimal ? kDecimalDigits[unit_] : kHexDigits[unit_];
    separator_ = 1;
  }
  middle_unit_ = unit_ != kAscii && view_.units > 1 && view_.units % 2 == 0
                     ? static_cast<uint16_t>(view_.units / 2)
                     : kNoMiddleUnit;
  // The cursor reaches the units the captured line holds whole (the line capture cuts a wide
  // line): beyond them nothing is shown, so nothing can be read back or edited.
  uint32_t reachable = 0;
  while (reachable < view_.units && UnitColumn(reachable) + digits_ <= kCapturedColumns)
    ++reachable;
  column_page_count = static_cast<uint16_t>(std::max<uint32_t>(reachable, 1));
  if (column_page >= column_page_count) column_page = static_cast<uint16_t>(column_page_count - 1);
}

int TMemoryWindow::UnitColumn(uint32_t u) const {
  int column = kAddressColumns + static_cast<int>(u) * (separator_ + digits_);
  if (middle_unit_ != kNoMiddleUnit && u >= middle_unit_) ++column;
  if (unit_ == kShortFloat) column += kShortFloatValueColumn;
  return column;
}

int TMemoryWindow::MemoryCursorColumn() const {
  if (first_shown_unit == 0) return UnitColumn(column_page);
  return UnitColumn(column_page) - UnitColumn(first_shown_unit) + kAddressColumns;
}

int TMemoryWindow::UnitWidth(const std::string& line) const {
  const int column = UnitColumn(column_page);
  if (!IsFloat(unit_)) return digits_;
  // A float's value runs to the end of the line.
  const size_t end = line.find_last_not_of(' ');
  return end == std::string::npos || static_cast<int>(end) < column
             ? 1
             : static_cast<int>(end) + 1 - column;
}

std::string TMemoryWindow::UnitText(const std::string& line) const {
  const size_t column = static_cast<size_t>(UnitColumn(column_page));
  if (column >= line.size()) return {};
  return Trimmed(line.substr(column, static_cast<size_t>(UnitWidth(line))));
}

std::string TMemoryWindow::WholeLine(uint32_t line) {
  char text[kLineTextSize];
  text[0] = '\0';
  RunUnderWindowTrap([&] { lines_.GetLineText(static_cast<int>(line), text, sizeof text); });
  return text;
}

// ---- lines ----

int TMemoryWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  // A pending error's message stands on every row (BaseLineText answers it with a text).
  if (BaseLineText(0, buffer, size) && size > 0 && buffer[0] != '\0') return kLineNormal;
  if (size > 0) buffer[0] = '\0';
  // The line's bits are an unsigned index: a range can have more lines than an int counts.
  const auto index = static_cast<uint32_t>(line);
  if (index >= line_count) return kLineNormal;
  char whole[kLineTextSize];
  if (lines_.GetLineText(line, whole, sizeof whole) == kNoLine) return kNoLine;
  if (row == kSearchRow || first_shown_unit == 0) {
    CopyText(buffer, size, whole);
  } else {
    // The address column, then the line from the first shown unit on.
    std::string shown(whole, strnlen(whole, kAddressColumns));
    const size_t from = static_cast<size_t>(UnitColumn(first_shown_unit));
    if (from < std::strlen(whole)) shown += whole + from;
    CopyText(buffer, size, shown.c_str());
  }
  if (row == kSearchRow) return kLineNormal;
  return row == cursor_row ? kLineCursor : kLineNormal;
}

int TMemoryWindow::FormatLine(int row) {
  // The hit's column is one of the whole line, which the row may show from a later unit on:
  // the base leaves it alone, and it is marked here where it shows.
  const int32_t hit = hit_line;
  hit_line = 0;
  const int length = TSubWindow::FormatLine(row);
  hit_line = hit;
  if (row < 0 || row >= rows) return length;
  const int width = std::min<int>(columns, kSharedLineSize);
  if (marker_row == row + 1) {
    // The cursor is the one unit, not a bar: the line is plain and the unit inverted while the
    // window has the focus.
    std::memset(SharedLineBuffers.attributes, kAttributePlain, static_cast<size_t>(width));
    if (focus_flag) {
      const int column = MemoryCursorColumn();
      const int unit_width = IsFloat(unit_) ? UnitWidth(WholeLine(CursorLine())) : digits_;
      for (int c = column; c < column + unit_width && c < width; ++c)
        SharedLineBuffers.attributes[c] = kAttributeInverse2;
    }
  }
  // The search hit, drawn over the cursor unit, at its column less the hidden units' columns;
  // a hit inside the hidden units is not shown.
  if (hit_line != 0 && static_cast<uint32_t>(hit_line) == top_line + row + 1) {
    int column = hit_column;
    if (first_shown_unit != 0 && column >= kAddressColumns)
      column -= UnitColumn(first_shown_unit) - kAddressColumns;
    if (hit_column < kAddressColumns || column >= kAddressColumns) MarkSearchHit(column, width);
  }
  return length;
}

void TMemoryWindow::Recount() {
  if (!has_address_) {
    line_count = 0;
    return;
  }
  RunEngineForWindow(services(), [this] { lines_.Recount(); });
  line_count = lines_.line_count();
}

void TMemoryWindow::Refresh(int recount) {
  Recount();
  TSubWindow::Refresh(1);
}

// ---- address, unit and radix ----

int TMemoryWindow::SetAddress(uint32_t address, uint32_t units) {
  const uint32_t* range = FindMemoryMapRange(address);
  if (range == nullptr) {
    PostStatusMessage(kErrorBusAddressMap, kStatusKindError);
    return 0;
  }
  if (units != 0) {
    const uint32_t most = unit_ == kAscii ? 128 : IsFloat(unit_) ? 1 : 32;
    if (units > most) {
      PostStatusMessage(kErrorBadValue, kStatusKindError);
      return 0;
    }
    view_.units = static_cast<uint16_t>(units);
  }
  Layout();
  const uint32_t bytes = line_bytes();
  // The base lies where the range's line grid would put the address at the start of a line:
  // the asked address is always the first unit of its line, whatever the range's alignment.
  view_.address = range[0] + (address - range[0]) % bytes;
  has_address_ = true;
  Recount();
  uint32_t top = (address - view_.address) / bytes;
  uint32_t cursor = 0;
  const uint32_t shown = rows > 0 ? rows : 1;
  if (line_count <= shown) {
    cursor = top;
    top = 0;
  } else if (top > line_count - shown) {
    cursor = top - (line_count - shown);
    top = line_count - shown;
  }
  saved_top_line = top;
  saved_cursor_row = static_cast<uint16_t>(cursor);
  column_page = 0;
  first_shown_unit = 0;
  last_entered_ = address;
  TSubWindow::Refresh(1);
  ScrollColumns(1);
  return 1;
}

void TMemoryWindow::SetUnit(uint16_t unit) {
  if (RequireTargetStopped() == 0 || unit == unit_) return;
  const uint32_t top_address = TopAddress();
  unit_ = unit;
  view_.units = 0;  // the formatter's count for the new unit
  Layout();
  if (has_address_) {
    saved_top_line = (top_address - view_.address) / line_bytes();
    if (FindMemoryMapRange(top_address) == nullptr) {
      has_address_ = false;
      PostStatusMessage(kErrorBusAddressMap, kStatusKindError);
    }
  }
  column_page = 0;
  first_shown_unit = 0;
  Refresh(1);
  ScrollColumns(1);
}

void TMemoryWindow::SetRadix(uint16_t radix) {
  if (RequireTargetStopped() == 0 || radix == view_.radix || !IsInteger(unit_)) return;
  const uint32_t top_address = TopAddress();
  view_.radix = radix;
  view_.units = 0;
  Layout();
  if (has_address_) saved_top_line = (top_address - view_.address) / line_bytes();
  column_page = 0;
  first_shown_unit = 0;
  Refresh(1);
  ScrollColumns(1);
}

// ---- columns ----

int TMemoryWindow::ScrollColumns(int recompute) {
  if (recompute) {
    const int width = separator_ + digits_;
    int visible = (columns - kAddressColumns - 1) / std::max(width, 1);
    visible = std::clamp<int>(visible, 1, std::max<int>(view_.units, 1));
    visible_units_ = static_cast<uint16_t>(visible);
  }
  const uint16_t step = static_cast<uint16_t>(std::max(visible_units_ / 3, 1));
  const uint16_t before = first_shown_unit;
  while (column_page >= first_shown_unit + visible_units_) first_shown_unit += step;
  while (column_page < first_shown_unit)
    first_shown_unit = first_shown_unit > step ? static_cast<uint16_t>(first_shown_unit - step) : 0;
  if (first_shown_unit == before) return 0;
  if (!recompute) {
    // The repaint starts from the saved position: the cursor's move comes into it first.
    SavePosition();
    TSubWindow::Refresh(0);
  }
  return 1;
}

void TMemoryWindow::GoToHitLine() {
  const int width = separator_ + digits_;
  if (hit_column > kAddressColumns) {
    const int unit = (hit_column - kAddressColumns + separator_) / std::max(width, 1);
    column_page = static_cast<uint16_t>(std::min<int>(unit, column_page_count - 1));
  } else {
    column_page = 0;
  }
  ScrollColumns(0);
  TSubWindow::GoToHitLine();
}

void TMemoryWindow::ClickLine(QPoint point) {
  if (cell_width > 0 && cell_height > 0 && line_count > 0) {
    const int column = std::max<int>(point.x() / cell_width, kAddressColumns);
    const int unit = (column - kAddressColumns) / std::max(separator_ + digits_, 1) +
                     first_shown_unit;
    column_page = static_cast<uint16_t>(std::min<int>(unit, column_page_count - 1));
    if (point.y() / cell_height == cursor_row) DrawListLine(cursor_row);
  }
  TSubWindow::ClickLine(point);
}

void TMemoryWindow::SelectLine(QPoint point, int key) {
  TSubWindow::SelectLine(point, key);
  RunCommand(440);
}

void TMemoryWindow::HandleChar(const QString& text) {
  if (text.size() != 1) return;
  // Control characters came with their keys (TSubWindow::HandleKeyDown).
  switch (text.at(0).toUpper().unicode()) {
    case 'B': RunCommand(430); break;
    case 'W': RunCommand(431); break;
    case 'D': RunCommand(432); break;
    case 'S':
    case 'F': RunCommand(433); break;
    case 'L': RunCommand(434); break;
    case 'C': RunCommand(436); break;
    case '6':
    case 'H': RunCommand(437); break;
    case '1': RunCommand(438); break;
    case 'A': RunCommand(439); break;
    case 'E': RunCommand(440); break;
    default: break;
  }
}

// ---- the dialogs ----

bool TMemoryWindow::ParseAddressAndCount(const std::string& text, uint32_t* address,
                                         uint32_t* count) {
  int failed = 1;
  RunEngineForWindow(services(), [&] {
    failed = RunLineRequest(text.c_str(), LineRequestKind::kAddressAndCount);
  });
  if (failed != 0) return false;
  *address = static_cast<uint32_t>(GuiRequestBlock[0]);
  if (count) *count = static_cast<uint32_t>(GuiRequestBlock[1]);
  return true;
}

void TMemoryWindow::AskAddress() {
  if (RequireTargetStopped() == 0) return;
  RunMemAdrDialog(window(), &address_holder, view_.units, [this](const std::string& text) {
    uint32_t address = 0;
    uint32_t count = 0;
    return ParseAddressAndCount(text, &address, &count) && SetAddress(address, count) == 1;
  });
}

uint32_t TMemoryWindow::CurrentUnitText(std::string* address_text, std::string* value_text) {
  const uint32_t address =
      view_.address + CursorLine() * line_bytes() + uint32_t{column_page} * unit_bytes();
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(address));
  if (address_text) *address_text = text;
  if (value_text) *value_text = line_count > 0 ? UnitText(WholeLine(CursorLine())) : "";
  last_entered_ = address;
  return address;
}

int TMemoryWindow::MemoryEnter(uint32_t address, const std::string& value_text,
                               std::string* next_address, std::string* next_value) {
  // The address is shown (and so checked against the memory map) before anything is written.
  if (address != last_entered_ && SetAddress(address, 0) == 0) return 1;
  MemoryEntryRecord record{address, view_.letter};
  int failed = 1;
  uint32_t written = 0;
  RunEngineForWindow(services(), [&] {
    GuiRequestBlock[0] = reinterpret_cast<uintptr_t>(value_text.c_str());
    GuiRequestBlock[1] = view_.radix == kRadixDecimal ? 10 : 16;
    GuiRequestBlock[2] = reinterpret_cast<uintptr_t>(&record);
    GuiRequestBlock[3] = 0;
    failed = RunLineRequest(value_text.c_str(), LineRequestKind::kEnterMemory);
    written = static_cast<uint32_t>(GuiRequestBlock[3]);
  });
  if (failed != 0 || written == 0) return 1;
  // The other data windows may show the changed memory too.
  RefreshListWindows();
  for (uint32_t n = written / unit_bytes(); n > 0; --n) Right();
  CurrentUnitText(next_address, next_value);
  return 0;
}

void TMemoryWindow::EnterData() {
  if (RequireTargetStopped() == 0 || unit_ == kAscii || line_count == 0) return;
  CurrentUnitText(&address_holder.text, &value_holder.text);
  RunMemEnterDialog(window(), &address_holder, &value_holder,
                    [this](const std::string& address_text, const std::string& value,
                           std::string* next_address, std::string* next_value) {
                      uint32_t address = 0;
                      if (!ParseAddressAndCount(address_text, &address, nullptr)) return false;
                      return MemoryEnter(address, value, next_address, next_value) == 0;
                    });
}
