// The engine's console pane painted on a terminal, as the Command window paints it.
//
// The terminal shows the console pane of the engine screen cell by cell: its rows as the engine
// keeps them (the line being edited, lines rewritten in place, LOCATE, CLS, scroll-back paging),
// its attributes in the terminal's colours, and the text caret where the engine puts it while
// it waits for a key. The last terminal row is the status bar: status messages for a while,
// error boxes until the next key. After every yield of the engine the rows that changed are
// painted again (a copy of what the terminal shows is kept to find them), and a scroll of the
// console is done by the terminal as well, so that only the new row needs painting.
//
// With the code pane shown (ShowCodePane), the terminal's top rows show the code pane's rows as
// a code window shows them, then one row with the code window's title, then the console; the
// caret follows the engine's input cursor into the pane.
//
// The painter writes ANSI/ECMA-48 sequences that xterm, its descendants and the Linux console
// understand; CP932 cells are written as UTF-8.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TerminalScreen {
 public:
  using Writer = std::function<void(std::string_view)>;
  explicit TerminalScreen(Writer write);

  // The terminal's size. The console gets every row but the status bar's (one row less), within
  // the limits of the screen layout; the caller lays the engine screen out with ConsoleRows()
  // and Columns(), then calls RepaintAll.
  void SetTerminalSize(int rows, int columns);
  int ConsoleRows() const { return console_rows_; }
  int Columns() const { return columns_; }
  // The code pane above the console: a third of the terminal's rows (at least one) go to its
  // rows, one to its title; 0 rows while it is not shown. The caller lays the engine screen out
  // with CodePaneRows() as well.
  void ShowCodePane(bool shown);
  int CodePaneRows() const { return code_rows_; }

  // Clears the terminal and paints everything again at the next Refresh.
  void RepaintAll();
  // After every yield of the engine, before its request is carried out: paints the rows that
  // changed and, for a scroll of the console pane, scrolls the terminal the same way.
  void Refresh(uint16_t request);
  // The status bar's text (UTF-8): a status message shows for kStatusTicks heartbeats, a
  // message box (its whole text) until the next key.
  void ShowStatus(const std::string& text);
  void ShowError(const std::string& text);
  void Tick();  // one heartbeat
  // While held (the target runs), a status message stays on show; the heartbeats count again
  // once it is let go.
  void HoldStatus(bool held) { status_held_ = held; }
  void KeyTyped();  // a key was handed to the engine

  // The bytes that undo the painter's settings and leave the cursor on the bottom row.
  std::string LeaveSequence() const;

  // The style of an engine attribute: 0 normal, 1 highlighted (attribute 3), 2 on the highlight
  // colour (0x20, 0x30), 3 inverted (0x60, 0x70); and its SGR sequence. A row whose cell 5 has
  // attribute 15 (the code pane's breakpoint row) is underlined as well, as the code window
  // draws a line under it: its cells' styles get kUnderlinedStyle added.
  static int AttributeStyle(uint8_t attribute);
  static const char* StyleSequence(int style);
  static constexpr int kUnderlinedStyle = 4;
  static constexpr uint8_t kMarkedRowAttribute = 15;
  static constexpr int kMarkedRowColumn = 5;

  static constexpr int kStatusTicks = 50;

 private:
  // One painted cell: the character byte as shown and the attribute's style.
  struct Cell {
    uint8_t character;
    uint8_t style;
    bool operator==(const Cell&) const = default;
  };
  void ShownCells(int screen_row, std::vector<Cell>* cells) const;
  void PaintRow(int terminal_row, const std::vector<Cell>& cells);
  void PaintStatus();
  void PaintCodePane();
  void MirrorScroll();
  void PlaceCursor();
  void Flush();
  // The UTF-8 text of a CP932 double-byte character, and whether the terminal shows it wide.
  const std::pair<std::string, bool>& PairText(uint8_t lead, uint8_t trail);

  Writer write_;
  std::string out_;
  int terminal_rows_ = 24;
  int console_rows_ = 23;
  int columns_ = 80;
  bool code_pane_ = false;
  int code_rows_ = 0;                          // terminal rows of the code pane's text
  int console_top_ = 0;                        // the terminal row of the console's first row
  std::vector<std::vector<Cell>> code_shown_;  // what each code-pane row of the terminal shows
  std::string code_title_;                     // UTF-8
  bool code_title_dirty_ = true;
  bool clear_ = true;                     // the terminal must be cleared first
  std::vector<std::vector<Cell>> shown_;  // what each console row of the terminal shows
  std::string status_;
  bool status_error_ = false;
  int status_ticks_ = 0;
  bool status_held_ = false;
  bool status_dirty_ = true;
  std::unordered_map<uint16_t, std::pair<std::string, bool>> pair_texts_;
  // Where the terminal's cursor was left (-1: not known, as after painting), and whether it is
  // shown (-1 not known).
  int cursor_row_ = -1;
  int cursor_column_ = -1;
  int cursor_visible_ = -1;
};
