// The terminal model of the tests.
#include "tests/frontend/console/terminal_model.h"

#include <algorithm>
#include <cstdint>

namespace {

// True for characters that take two columns. Half-width katakana such as U+FF71 lie between the
// last ranges and take one.
bool IsWide(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
         (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F);
}

// Splits parameters at semicolons, with 0 for an omitted one: "1;5" gives {1, 5}, ";5" gives {0,
// 5}, and an empty text gives an empty list.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> values(1, 0);
  bool any = false;
  for (char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      values.back() = values.back() * 10 + (c - '0');
      any = true;
    }
  }
  if (!any && values.size() == 1) values.clear();
  return values;
}

}  // namespace

// The scroll region, top_ to bottom_ with both rows included, starts as the whole screen.
TerminalModel::TerminalModel(int rows, int columns)
    : rows_(rows), columns_(columns), bottom_(rows - 1) {
  cells_.assign(static_cast<size_t>(rows), std::vector<CellType>(static_cast<size_t>(columns)));
}

// Cells keep their row and column; nothing is wrapped anew. The region becomes the whole screen
// again, since the old bottom_ could lie outside the new one.
void TerminalModel::Resize(int rows, int columns) {
  cells_.resize(static_cast<size_t>(rows));
  for (auto& row : cells_) row.resize(static_cast<size_t>(columns));
  rows_ = rows;
  columns_ = columns;
  top_ = 0;
  bottom_ = rows - 1;
  row_ = std::min(row_, rows - 1);
  column_ = std::min(column_, columns - 1);
  wrap_pending_ = false;
}

const TerminalModel::CellType& TerminalModel::Cell(int r, int c) const {
  // Static, so that the reference returned for a place off the screen stays valid.
  static const CellType kNone;
  if (r < 0 || r >= rows_ || c < 0 || c >= columns_) return kNone;
  return cells_[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

std::string TerminalModel::Row(int r) const {
  if (r < 0 || r >= rows_) return {};
  std::string out;
  for (const CellType& cell : cells_[static_cast<size_t>(r)]) {
    // The second half of a wide character has no text, so an index into the result is not a
    // column.
    if (cell.text.empty()) continue;
    out += cell.text;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string TerminalModel::Dump() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) out += std::to_string(r) + "|" + Row(r) + "\n";
  return out;
}

// Gives the topmost match. Text that runs over from one row into the next is not found.
int TerminalModel::FindRow(std::string_view text) const {
  for (int r = 0; r < rows_; ++r) {
    if (Row(r).find(text) != std::string::npos) return r;
  }
  return -1;
}

// Clears from `from` up to but not including `to`. The blanks take the current attributes, so
// clearing while reverse is on leaves a reverse bar.
void TerminalModel::ClearRow(int r, int from, int to) {
  if (r < 0 || r >= rows_) return;
  for (int c = std::max(from, 0); c < std::min(to, columns_); ++c)
    cells_[static_cast<size_t>(r)][static_cast<size_t>(c)] =
        CellType{" ", reverse_, foreground_, underline_};
}

void TerminalModel::LineFeed() {
  wrap_pending_ = false;
  // Only the region's last row scrolls. Below the region the cursor moves down until the last row
  // of the screen and then stays. The column is kept in either case.
  if (row_ == bottom_) {
    // The scroll region moves up by one row.
    for (int r = top_; r < bottom_; ++r)
      cells_[static_cast<size_t>(r)] = cells_[static_cast<size_t>(r + 1)];
    cells_[static_cast<size_t>(bottom_)].assign(static_cast<size_t>(columns_), CellType{});
    ClearRow(bottom_, 0, columns_);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

void TerminalModel::ReverseLineFeed() {
  wrap_pending_ = false;
  if (row_ == top_) {
    // Runs from the bottom up, so that each row is copied before it is overwritten.
    for (int r = bottom_; r > top_; --r)
      cells_[static_cast<size_t>(r)] = cells_[static_cast<size_t>(r - 1)];
    ClearRow(top_, 0, columns_);
  } else if (row_ > 0) {
    --row_;
  }
}

// A character in the last column leaves the cursor there and only notes the wrap; the next
// character carries it out. With 80 columns the 80th character leaves column_ at 79, and a full
// bottom row does not scroll until the 81st. A wide character at column 79 does not fit and moves
// to the next row whole.
void TerminalModel::Put(const std::string& character, int width) {
  if (wrap_pending_ || column_ + width > columns_) {
    wrap_pending_ = false;
    column_ = 0;
    LineFeed();
  }
  auto& row = cells_[static_cast<size_t>(row_)];
  row[static_cast<size_t>(column_)] = CellType{character, reverse_, foreground_, underline_};
  if (width == 2)
    row[static_cast<size_t>(column_ + 1)] = CellType{"", reverse_, foreground_, underline_};
  column_ += width;
  if (column_ >= columns_) {
    column_ = columns_ - 1;
    wrap_pending_ = true;
  }
}

void TerminalModel::ControlSequence(std::string_view parameters, char final_byte) {
  // Of the private modes only 25, the cursor's visibility, has an effect; the others are taken and
  // ignored.
  if (!parameters.empty() && parameters[0] == '?') {
    if (parameters.substr(1) == "25") cursor_visible_ = final_byte == 'h';
    return;
  }
  std::vector<int> n = Numbers(parameters);
  // A missing parameter and a 0 both mean the fallback, so a bare "H" goes to the top left corner.
  auto arg = [&](size_t i, int fallback) { return i < n.size() && n[i] != 0 ? n[i] : fallback; };
  switch (final_byte) {
    case 'H':
    case 'f':
      // Parameters count from 1, the model from 0. Places off the screen are clamped: "5;200" with
      // 80 columns gives row 4, column 79.
      row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
      column_ = std::clamp(arg(1, 1) - 1, 0, columns_ - 1);
      wrap_pending_ = false;
      break;
    case 'K': {
      int mode = n.empty() ? 0 : n[0];
      if (mode == 0) ClearRow(row_, column_, columns_);
      // The cell under the cursor is erased too, hence the + 1.
      if (mode == 1) ClearRow(row_, 0, column_ + 1);
      if (mode == 2) ClearRow(row_, 0, columns_);
      break;
    }
    case 'J':
      if (!n.empty() && n[0] == 2) {
        for (int r = 0; r < rows_; ++r) ClearRow(r, 0, columns_);
      }
      break;
    case 'm':
      // "\x1b[m" without parameters is a reset, the same as "\x1b[0m".
      if (n.empty()) n.push_back(0);
      // Values apply in order, so "0;7" resets first and then turns reverse on.
      for (int v : n) {
        if (v == 0) {
          reverse_ = false;
          foreground_ = 39;
          underline_ = false;
        } else if (v == 4) {
          underline_ = true;
        } else if (v == 24) {
          underline_ = false;
        } else if (v == 7) {
          reverse_ = true;
        } else if (v == 27) {
          reverse_ = false;
        } else if ((v >= 30 && v <= 37) || v == 39) {
          foreground_ = v;
        }
      }
      break;
    case 'r': {
      int top = arg(0, 1) - 1;
      int bottom = arg(1, rows_) - 1;
      // A region needs two rows at least and has to fit the screen, or the whole screen is taken.
      // With 24 rows "2;23" gives top_ 1 and bottom_ 22. The cursor goes to the top left corner
      // either way.
      if (top < bottom && bottom < rows_) {
        top_ = top;
        bottom_ = bottom;
      } else {
        top_ = 0;
        bottom_ = rows_ - 1;
      }
      row_ = 0;
      column_ = 0;
      wrap_pending_ = false;
      break;
    }
    default: break;
  }
}

// Input may be cut anywhere. A sequence or character that is not complete ends the loop with `i`
// at its first byte, and the rest waits in pending_ for the next call: "\x1b[1" and then ";5H" act
// as one sequence.
void TerminalModel::Feed(std::string_view input) {
  std::string bytes = pending_ + std::string(input);
  pending_.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
      if (i + 1 >= bytes.size()) break;
      char next = bytes[i + 1];
      if (next == '[') {
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        if (j >= bytes.size()) break;
        ControlSequence(std::string_view(bytes).substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else {
        if (next == 'D') LineFeed();
        if (next == 'M') ReverseLineFeed();
        // Other two-byte escapes are skipped without effect.
        i += 2;
      }
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      if (b == '\r') {
        column_ = 0;
        wrap_pending_ = false;
      } else if (b == '\n') {
        // The column stays; returning to the first one takes a '\r' as well.
        LineFeed();
      } else if (b == '\b') {
        if (column_ > 0) --column_;
        wrap_pending_ = false;
      } else if (b == '\a') {
        ++bells_;
      }
      ++i;
      continue;
    }
    // The first byte tells the length of the UTF-8 character: 0xE6 begins one of three bytes.
    size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + n > bytes.size()) break;
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (size_t k = 1; k < n; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
    Put(bytes.substr(i, n), IsWide(cp) ? 2 : 1);
    i += n;
  }
  // Empty when everything was consumed.
  pending_ = bytes.substr(i);
}
