// Painting the engine's console pane on a terminal.
#include "frontend/terminal/terminal_screen.h"

#include <algorithm>

#include "engine/window_side.h"
#include "frontend/window_side/gui_requests.h"
#include "platform/text_encoding.h"

namespace {

constexpr uint16_t kNoCaret = 0xFFFF;
// A cell no terminal row shows: a row holding it is painted whatever the engine has there.
constexpr uint8_t kUnknownStyle = 0xFF;

bool IsCp932Trail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Characters that terminals show two columns wide (East Asian Wide and Fullwidth); CP932's
// double-byte characters outside these ranges (Greek, box drawing, circled digits) may be
// shown one column wide.
bool IsWideCodePoint(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
         (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6);
}

// The first code point of a UTF-8 text, and its length in bytes.
uint32_t FirstCodePoint(std::string_view s, size_t* length) {
  uint8_t b = static_cast<uint8_t>(s[0]);
  size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (n > s.size()) n = s.size();
  uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<uint8_t>(s[i]) & 0x3Fu);
  *length = n;
  return cp;
}

// The UTF-8 text on one line, cut to fit `columns` terminal columns: line ends and tabs become
// blanks, other control characters are left out.
std::string ClipToColumns(std::string_view text, int columns) {
  std::string out;
  int used = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    uint32_t cp = FirstCodePoint(text.substr(i), &n);
    bool blank = cp == '\n' || cp == '\r' || cp == '\t';
    if (cp < 0x20 && !blank) continue;
    int width = IsWideCodePoint(cp) ? 2 : 1;
    if (used + width > columns) break;
    if (blank) {
      out.push_back(' ');
    } else {
      out.append(text.substr(i, n));
    }
    used += width;
  }
  return out;
}

void AppendPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

void AppendScrollRegion(std::string& out, int top, int bottom) {
  out += "\x1b[";
  out += std::to_string(top);
  out += ';';
  out += std::to_string(bottom);
  out += 'r';
}

}  // namespace

TerminalScreen::TerminalScreen(Writer write) : write_(std::move(write)) { SetTerminalSize(24, 80); }

int TerminalScreen::AttributeStyle(uint8_t attribute) {
  switch (attribute) {
    case 3: return 1;
    case 0x20:
    case 0x30: return 2;
    case 0x60:
    case 0x70: return 3;
    default: return 0;
  }
}

const char* TerminalScreen::StyleSequence(int style) {
  switch (style) {
    case 1: return "\x1b[0;36m";    // the highlight colour on the background
    case 2: return "\x1b[0;7;36m";  // the background colour on the highlight colour
    case 3: return "\x1b[0;7m";     // inverted
    case kUnderlinedStyle: return "\x1b[0;4m";
    case kUnderlinedStyle + 1: return "\x1b[0;4;36m";
    case kUnderlinedStyle + 2: return "\x1b[0;4;7;36m";
    case kUnderlinedStyle + 3: return "\x1b[0;4;7m";
    default: return "\x1b[0m";
  }
}

void TerminalScreen::SetTerminalSize(int rows, int columns) {
  terminal_rows_ = std::max(rows, 1);
  int console = terminal_rows_ >= 2 ? terminal_rows_ - 1 : terminal_rows_;
  // The code pane needs a row of text, its title row and a console row beside the status bar.
  code_rows_ = code_pane_ && console >= 3 ? std::max(1, console / 3) : 0;
  code_rows_ = std::min(code_rows_, kMaxScreenRows - kMinCodePaneRows - kMinConsoleRows);
  console_top_ = code_rows_ > 0 ? code_rows_ + 1 : 0;
  console -= console_top_;
  const int code_pane_rows = code_rows_ > 0 ? code_rows_ + kMinCodePaneRows : kMinCodePaneRows;
  console_rows_ = std::clamp(console, int{kMinConsoleRows}, kMaxScreenRows - code_pane_rows);
  columns_ = std::clamp(columns, 1, int{kScreenBufferColumns});
  RepaintAll();
}

void TerminalScreen::ShowCodePane(bool shown) {
  code_pane_ = shown;
  SetTerminalSize(terminal_rows_, columns_);
}

void TerminalScreen::RepaintAll() {
  clear_ = true;
  status_dirty_ = true;
  code_title_dirty_ = true;
}

void TerminalScreen::ShownCells(int screen_row, std::vector<Cell>* cells) const {
  cells->assign(static_cast<size_t>(columns_), Cell{' ', 0});
  if (ScreenBuffer == nullptr || screen_row < 0 || screen_row >= kScreenBufferRows) return;
  const ConsoleCell* row = ScreenBuffer + screen_row * kScreenBufferColumns;
  const int marked = row[kMarkedRowColumn].attribute == kMarkedRowAttribute ? kUnderlinedStyle : 0;
  for (int c = 0; c < columns_ && c < ScreenColumns; ++c) {
    uint8_t ch = row[c].character;
    (*cells)[static_cast<size_t>(c)] =
        Cell{ch == 0 ? static_cast<uint8_t>(' ') : ch,
             static_cast<uint8_t>(AttributeStyle(row[c].attribute) + marked)};
  }
}

const std::pair<std::string, bool>& TerminalScreen::PairText(uint8_t lead, uint8_t trail) {
  uint16_t key = static_cast<uint16_t>(lead << 8 | trail);
  auto found = pair_texts_.find(key);
  if (found != pair_texts_.end()) return found->second;
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  std::string text = vplatform::Cp932ToUtf8(std::string_view(bytes, 2));
  size_t n = 0;
  uint32_t cp = text.empty() ? 0xFFFD : FirstCodePoint(text, &n);
  std::pair<std::string, bool> shown;
  if (cp == 0xFFFD || n != text.size()) {
    shown = {"??", true};  // no character: two columns that say so
  } else {
    shown = {text, IsWideCodePoint(cp)};
  }
  return pair_texts_.emplace(key, std::move(shown)).first->second;
}

void TerminalScreen::PaintRow(int terminal_row, const std::vector<Cell>& cells) {
  AppendPosition(out_, terminal_row + 1, 1);
  int end = columns_;
  while (end > 0 && cells[static_cast<size_t>(end - 1)] == Cell{' ', 0}) --end;
  int style = -1;
  for (int c = 0; c < end;) {
    const Cell& cell = cells[static_cast<size_t>(c)];
    if (cell.style != style) {
      style = cell.style;
      out_ += StyleSequence(style);
    }
    uint8_t b = cell.character;
    if (b >= 0x20 && b <= 0x7E) {
      out_.push_back(static_cast<char>(b));
      ++c;
    } else if (vplatform::IsCp932LeadByte(b) && c + 1 < columns_ &&
               IsCp932Trail(cells[static_cast<size_t>(c + 1)].character)) {
      const auto& [text, wide] = PairText(b, cells[static_cast<size_t>(c + 1)].character);
      out_ += text;
      c += 2;
      // A character the terminal may show one column wide: the second cell gets a blank and
      // the row goes on at its own column either way.
      if (!wide) {
        out_.push_back(' ');
        AppendPosition(out_, terminal_row + 1, c + 1);
      }
    } else if (b >= 0xA1 && b <= 0xDF) {
      // Half-width katakana: U+FF61 to U+FF9F.
      uint32_t cp = 0xFF61u + (b - 0xA1u);
      out_.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      ++c;
    } else {
      // Control bytes, a lead byte without its trail (or in the last column) and bytes CP932
      // does not define.
      out_.push_back(vplatform::IsCp932LeadByte(b) && c + 1 >= columns_ ? ' ' : '?');
      ++c;
    }
  }
  out_ += "\x1b[0m";
  if (end < columns_) out_ += "\x1b[K";
}

void TerminalScreen::PaintStatus() {
  status_dirty_ = false;
  if (terminal_rows_ <= console_top_ + console_rows_) return;  // no row left for it
  AppendPosition(out_, terminal_rows_, 1);
  out_ += "\x1b[0m";
  if (!status_.empty()) {
    out_ += status_error_ ? "\x1b[7m" : "\x1b[36m";
    out_ += ClipToColumns(status_, columns_ - 1);
    out_ += "\x1b[0m";
  }
  out_ += "\x1b[K";
}

void TerminalScreen::MirrorScroll() {
  const ScrollRegionRequest scroll = DecodeScrollRegion();
  if (scroll.code_pane) return;  // not shown here
  int from = scroll.from_row;
  int to = scroll.to_row;
  int top = std::min(from, to);
  int bottom = top + scroll.last_row;
  if (top < 0 || bottom <= top || bottom >= console_rows_ || from == to) return;
  bool whole = top == 0 && bottom == console_rows_ - 1;
  out_ += "\x1b[0m";
  if (!whole) AppendScrollRegion(out_, console_top_ + top + 1, console_top_ + bottom + 1);
  std::vector<Cell> blank(static_cast<size_t>(columns_), Cell{' ', 0});
  auto first = shown_.begin() + top;
  auto last = shown_.begin() + bottom + 1;
  if (from > to) {
    // Up: a line feed at the region's bottom row.
    AppendPosition(out_, console_top_ + bottom + 1, 1);
    out_ += "\033D";  // IND
    std::rotate(first, first + 1, last);
    shown_[static_cast<size_t>(bottom)] = blank;
  } else {
    // Down: a reverse line feed at its top row.
    AppendPosition(out_, console_top_ + top + 1, 1);
    out_ += "\x1bM";
    std::rotate(first, last - 1, last);
    shown_[static_cast<size_t>(top)] = blank;
  }
  if (!whole) AppendScrollRegion(out_, console_top_ + 1, console_top_ + console_rows_);
}

void TerminalScreen::PlaceCursor() {
  int top = PaneHeights[0];
  int rows = std::min<int>(console_rows_, PaneHeights[1]);
  int row = EngineCaret.row;
  int column = EngineCaret.column;
  // The caret stands in the console, or in the code pane's rows while the input cursor is there.
  const ScreenRegion& pane = ScreenRegionTable[kRegionCode];
  bool in_console = row >= top && row < top + rows;
  bool in_code =
      code_rows_ > 0 && row >= pane.top && row < pane.bottom && row < pane.top + code_rows_;
  int terminal_row = in_console ? console_top_ + row - top : row - pane.top;
  bool shown = EngineWaitState == kEngineWaitKey && EngineCaret.column != kNoCaret &&
               (in_console || in_code) && column < columns_;
  // Anything written since moved the terminal's cursor.
  if (!out_.empty()) cursor_row_ = cursor_column_ = -1;
  if (!shown) {
    if (cursor_visible_ != 0) out_ += "\x1b[?25l";
    cursor_visible_ = 0;
    return;
  }
  if (cursor_row_ != terminal_row || cursor_column_ != column) {
    AppendPosition(out_, terminal_row + 1, column + 1);
    cursor_row_ = terminal_row;
    cursor_column_ = column;
  }
  if (cursor_visible_ != 1) out_ += "\x1b[?25h";
  cursor_visible_ = 1;
}

void TerminalScreen::Flush() {
  if (out_.empty()) return;
  write_(out_);
  out_.clear();
}

void TerminalScreen::Refresh(uint16_t request) {
  if (ScreenBuffer == nullptr) return;
  if (clear_) {
    clear_ = false;
    out_ += "\x1b[0m\x1b[r\x1b[2J";
    cursor_visible_ = -1;
    AppendScrollRegion(out_, console_top_ + 1, console_top_ + console_rows_);
    shown_.assign(static_cast<size_t>(console_rows_),
                  std::vector<Cell>(static_cast<size_t>(columns_), Cell{0, kUnknownStyle}));
    code_shown_.assign(static_cast<size_t>(code_rows_),
                       std::vector<Cell>(static_cast<size_t>(columns_), Cell{0, kUnknownStyle}));
    status_dirty_ = true;
    code_title_dirty_ = true;
  }
  int top = PaneHeights[0];
  int rows = std::min<int>(console_rows_, PaneHeights[1]);
  std::vector<Cell> cells;
  for (int t = 0; t < console_rows_; ++t) {
    if (t < rows) {
      ShownCells(top + t, &cells);
    } else {
      cells.assign(static_cast<size_t>(columns_), Cell{' ', 0});
    }
    if (cells != shown_[static_cast<size_t>(t)]) {
      PaintRow(console_top_ + t, cells);
      shown_[static_cast<size_t>(t)] = cells;
    }
  }
  if (code_rows_ > 0) PaintCodePane();
  // The window side paints the changed cells; the engine keeps marking them.
  PaneDirtyRects.bottoms[0] = 0;
  if (request == kGuiScrollRegion) MirrorScroll();
  if (status_dirty_) PaintStatus();
  PlaceCursor();
  Flush();
}

// The code pane's rows as the code window shows them (the pane's region, from screen row 1),
// rows the pane does not have as blanks; then its title row in inverted colours.
void TerminalScreen::PaintCodePane() {
  const ScreenRegion& pane = ScreenRegionTable[kRegionCode];
  std::vector<Cell> cells;
  for (int t = 0; t < code_rows_; ++t) {
    if (pane.top + t < pane.bottom) {
      ShownCells(pane.top + t, &cells);
    } else {
      cells.assign(static_cast<size_t>(columns_), Cell{' ', 0});
    }
    if (cells != code_shown_[static_cast<size_t>(t)]) {
      PaintRow(t, cells);
      code_shown_[static_cast<size_t>(t)] = cells;
    }
  }
  PaneDirtyRects.bottoms[1] = 0;
  // The title: taken as a code window takes it.
  if (const char* pending = TakePendingCodeTitle()) {
    std::string title = vplatform::Cp932ToUtf8(pending);
    if (title != code_title_) {
      code_title_ = title;
      code_title_dirty_ = true;
    }
  }
  if (!code_title_dirty_) return;
  code_title_dirty_ = false;
  AppendPosition(out_, code_rows_ + 1, 1);
  std::string bar = ClipToColumns(" " + code_title_ + " ", columns_);
  out_ += StyleSequence(3);
  out_ += bar;
  out_ += "\x1b[0m\x1b[K";
}

void TerminalScreen::ShowStatus(const std::string& text) {
  if (status_error_) return;  // an error box stays until the next key
  status_ = text;
  status_ticks_ = kStatusTicks;
  status_dirty_ = true;
  PaintStatus();
  PlaceCursor();
  Flush();
}

void TerminalScreen::ShowError(const std::string& text) {
  status_ = text;
  status_error_ = true;
  status_ticks_ = 0;
  status_dirty_ = true;
  PaintStatus();
  PlaceCursor();
  Flush();
}

void TerminalScreen::Tick() {
  if (status_error_ || status_held_ || status_ticks_ == 0 || --status_ticks_ > 0) return;
  status_.clear();
  status_dirty_ = true;
  PaintStatus();
  PlaceCursor();
  Flush();
}

void TerminalScreen::KeyTyped() {
  if (!status_error_) return;
  status_error_ = false;
  status_.clear();
  status_dirty_ = true;
}

std::string TerminalScreen::LeaveSequence() const {
  std::string out = "\x1b[0m\x1b[r\x1b[?25h";
  AppendPosition(out, terminal_rows_, 1);
  out += "\r\n";
  return out;
}
