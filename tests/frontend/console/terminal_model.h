// A small model of a terminal for the tests: what the screen shows after the bytes a program
// wrote to it.
//
// It knows what the console program's painter uses, as xterm does it: printable UTF-8 (East
// Asian wide characters take two columns), CR, LF, BS, BEL, ESC D and ESC M, and the CSI
// sequences H (position), K (erase in line), J (erase in display), m (reverse video, underline
// and the foreground colour), r (scroll region) and ?25h/?25l (cursor shown). Anything else is
// skipped.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class TerminalModel {
 public:
  TerminalModel(int rows, int columns);

  void Feed(std::string_view bytes);
  // A new size, as after a resize: the contents are kept where they fit.
  void Resize(int rows, int columns);

  // Row r (0-based) as UTF-8 text, trailing blanks removed.
  std::string Row(int r) const;
  // Every row, one per line, for failure messages.
  std::string Dump() const;
  // The first row holding `text`, or -1.
  int FindRow(std::string_view text) const;

  // The cell at (r, c): reverse video and foreground colour (30-37, or 39 for the default).
  bool ReverseAt(int r, int c) const { return Cell(r, c).reverse; }
  bool UnderlineAt(int r, int c) const { return Cell(r, c).underline; }
  int ForegroundAt(int r, int c) const { return Cell(r, c).foreground; }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  int scroll_top() const { return top_; }
  int scroll_bottom() const { return bottom_; }

 private:
  struct CellType {
    std::string text;  // one character, or empty for the right half of a wide one
    bool reverse = false;
    int foreground = 39;
    bool underline = false;
  };
  const CellType& Cell(int r, int c) const;
  void Put(const std::string& character, int width);
  void LineFeed();
  void ReverseLineFeed();
  void ControlSequence(std::string_view parameters, char final_byte);
  void ClearRow(int r, int from, int to);

  int rows_;
  int columns_;
  std::vector<std::vector<CellType>> cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrap_pending_ = false;
  int top_ = 0;
  int bottom_;  // inclusive
  bool reverse_ = false;
  int foreground_ = 39;
  bool underline_ = false;
  bool cursor_visible_ = true;
  int bells_ = 0;
  std::string pending_;  // an unfinished sequence or character from the last Feed
};
