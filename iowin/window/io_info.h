// The detail pane of the I/O register window: the current item of the list drawn on a grid of
// character cells of its own (a register's header, masks, bits and fields; a group's children;
// a layout's elements), and the user's editing of it in place (bits, value names, typed values,
// the whole data or the address), the "RD" and "WR" buttons, the context menu, the input
// dialog over the cell being edited and the page copy.
//
// The view is built into a 200 x 200 grid of characters and attributes; drawing compares it
// with a copy of what was last drawn and draws only the runs of cells that differ, so a full
// repaint and an incremental one give the same picture. Every write into the grids and into the
// page copy's buffer is bounded: text past column or row 199 is cut.
//
// The pane takes the window's keys: the I/O window lets it hold the keyboard focus (its focus
// proxy, or sends its keys to HandleKeyDown and HandleChar) and hands the pane its own key and
// control-character handling in the hooks, so that Tab moves the keys between list and pane
// (IoPaneFocus) and the keys the pane does not use reach the list.
//
// The pane shares the I/O window's state (the current item, the pane state, the group row, the
// key focus) and reaches the window through iowin/window/io_window_state.h; the keys it
// does not use go back through its hooks (unset hooks drop them).
#pragma once
#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The grid's size in cells.
inline constexpr int kIoGridSize = 200;
inline constexpr size_t kIoGridCells = static_cast<size_t>(kIoGridSize) * kIoGridSize;

// The cell attributes of the pane.
inline constexpr uint8_t kIoCellNormal = 0;       // text colour on the background colour
inline constexpr uint8_t kIoCellHighlighted = 1;  // both colours complemented
inline constexpr uint8_t kIoCellPressed = 2;      // the complements swapped: a pressed button

// The pane's own error: its grids could not be taken.
inline constexpr uint16_t kIoPaneNoMemory = 60;

// The cells of the register view's header.
inline constexpr int kIoMaskColumn = 37;  // masks and bits from here
inline constexpr int kIoValueColumn = 11;  // address and data
inline constexpr int kIoWriteButtonColumn = 22;
inline constexpr int kIoReadButtonColumn = 26;

// What the pane hands to its I/O window besides the shared calls of io_window_state.h: the
// keys and characters it did not use, for the list window's own handling.
struct IoInfoHooks {
  std::function<void(int qt_key, Qt::KeyboardModifiers modifiers)> window_key;
  std::function<void(int character)> window_control_char;
};

// Choices the pane's popups make instead of showing a menu (tests): the chosen entry (1-based),
// 0 for none. Unset: the menu is shown.
using IoPopupChooser = std::function<int(const std::vector<QString>& entries)>;
extern IoPopupChooser IoPopupChoice;

class TIOInfo : public QAbstractScrollArea {
 public:
  explicit TIOInfo(QWidget* parent);
  ~TIOInfo() override;

  // The colours (COLORREF 0x00BBGGRR): colour B and colour A of the I/O window's settings.
  void SetIoPaneColours(int32_t text_colour, int32_t background_colour);
  // The pane font: a fixed-pitch font made from the I/O window's font.
  void SetIoInfoFont(const QFont& font);
  // The content size back to 1 x 1, the origin to (0, 0) and the modified flag cleared: a new
  // item became current.
  void ResetIoPaneContent();
  // Draws the content now when no drawing is in progress: every cell (full) or the changed ones.
  void RefreshIoPane(bool full);
  // Bit 0: characters (to blanks) and attributes; bit 1: the last-drawn copies, so that the next
  // drawing draws every cell.
  void ClearIoPane(int parts);
  // Moves the origin to (column, row), or by (column, row) when relative; the last-drawn copies
  // follow so that the next drawing draws only what differs on the screen.
  void ScrollIoPane(bool relative, int column, int row);

  // The keys the pane takes while it has the keys (IoPaneFocus); any other goes to the hooks,
  // and so do the characters of a key the pane did not use while the list has the keys. The
  // I/O window sends its own keys here when the pane does not hold the keyboard focus.
  void HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers);
  // The characters a key typed. Control characters are left out: they come with their keys
  // (the list's key handling makes them, and the I/O window hands them to PassCharacter), so a
  // platform that also types them as text does not give them twice.
  void HandleChar(const QString& text);
  // One character for the list's control-key handling (hooks.window_control_char): passed on
  // only while the list has the keys and the pane did not use the key that typed it.
  void PassCharacter(int character);

  // Register reads and writes of the current item, as the pane's commands do them.
  void ReadRegisterNow();
  void WriteRegister();

  // The page as text: the view built into a buffer of (content width + 2) x (content height + 1)
  // + 1 characters, each row ended by CR LF (CP932), as copy page puts it on the clipboard.
  std::string PageText();
  void CopyPage();

  IoInfoHooks hooks;

  // --- State read by the window and by tests ---
  bool modified() const { return modified_ != 0; }
  void set_modified(bool on) { modified_ = on ? 1 : 0; }
  uint32_t input_value() const { return input_value_; }
  int cell_width() const { return cell_width_; }
  int cell_height() const { return cell_height_; }
  int content_width() const { return content_width_; }
  int content_height() const { return content_height_; }
  int first_column() const { return first_column_; }
  int first_row() const { return first_row_; }
  uint16_t last_key_result() const { return last_key_result_; }
  // The grid (CP932) and its attributes; row r, column c at r * kIoGridSize + c.
  const uint8_t* grid_characters() const { return characters_.get(); }
  const uint8_t* grid_attributes() const { return attributes_.get(); }
  // Row `row` of the grid, trailing blanks cut (CP932).
  std::string GridRow(int row) const;
  // The picture the drawings made, and how many cells the last drawing drew.
  const QImage& back_buffer() const { return back_buffer_; }
  int cells_drawn() const { return cells_drawn_; }
  // The visible columns and rows (whole cells).
  int VisibleColumns() const;
  int VisibleRows() const;

  // --- Input checks of the input dialog ---
  // Radix, shift and mask of a value field's input format ("H", "D", "H:0-3", "D:4-7").
  void SetIoInputFormat(const char* format);
  // 0 accepted (input value stored) or 1 rejected.
  int CheckIoInput(const char* text);
  void SetInputRadix(uint16_t radix, uint16_t shift, uint32_t mask) {
    input_radix_ = radix;
    input_shift_ = shift;
    input_mask_ = mask;
  }
  uint16_t input_radix() const { return input_radix_; }
  uint16_t input_shift() const { return input_shift_; }
  uint32_t input_mask() const { return input_mask_; }
  // Writes the value's bits, from bit 0 up, into the current item's bits of the mask from the
  // lowest up; the modified flag is set when the value changed.
  void DepositIoField(uint32_t mask, uint32_t value);
  // The input dialog at a cell: 1 when confirmed (input value set).
  int EditIoValue(int column, int row, int width, const std::string& text, int max_length);

  // Mouse operations at a client point (the message map's handlers call them).
  void LeftButtonDown(QPoint point);
  void LeftButtonUp(QPoint point);
  void LeftDoubleClick(QPoint point);
  void RightButtonDown(QPoint point);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Writing primitives of the view builder.
  void SetPosition(int column, int row);
  void WriteText(const char* text, size_t length);
  void WriteText(const std::string& text) { WriteText(text.data(), text.size()); }
  void WriteChar(uint8_t character);
  void SetAttribute(uint8_t attribute);

  void BeginDrawing();
  void EndDrawing();
  void DrawContent(bool full);
  void BuildView();
  void BuildRegisterView();
  void BuildGroupView();
  void BuildLayoutView();
  void DrawCells();
  void DrawError(const std::string& text);
  void SetScrollRanges(bool empty);
  void EnsureFont();
  void MeasureFont();
  void ResizeBackBuffer();
  // Brings cells [column, column + width) of a row into view.
  void ShowIoPaneRange(int column, int row, int width);
  QPoint CellAt(QPoint point) const;
  QPoint CellToScreen(int column, int row) const;
  // The popup of the pane: entries (empty: a separator; a leading '~': grayed), at a client
  // point: the chosen position (1-based, separators not counted) or 0.
  int ShowIoPopup(QPoint point, const std::vector<QString>& entries);
  // The value-name popup of the selected field; without a point below the current value name.
  void ShowIoValueNames(const QPoint* point);
  void ButtonCapture(int capture);
  // Editing operations shared by the mouse, the keys and the context menu.
  void EditAddress();
  void EditData();
  void EditValueField(int field_index);
  void EditLayoutElement(int element_index);
  void SelectField(int index);
  int FieldOfBit(int bit) const;
  int KeyDownInPane(int qt_key, Qt::KeyboardModifiers modifiers);
  // The origin one cell in an arrow's direction (left and up not below 0, right and down only
  // while there is more content).
  void ScrollByArrow(int qt_key);
  // Another "str" element of a layout in an arrow's direction: false when none was found.
  bool SelectLayoutElement(int qt_key);
  // The parent of the current item becomes current (the key result), or at the top level the
  // pane gives the keys back.
  int BackToParent();
  void ShowFieldHelp();

  // Grids: characters, attributes, and the copies of what was last drawn.
  std::unique_ptr<uint8_t[]> characters_, attributes_, shown_characters_, shown_attributes_;
  uint16_t own_error_ = 0;
  QFont pane_font_;
  bool has_font_ = false;
  int line_gap_ = 0;
  int32_t text_colour_ = 0;
  int32_t background_colour_ = 0x00FFFFFF;
  uint32_t input_value_ = 0;
  int cell_width_ = 8, cell_height_ = 20;
  int content_width_ = 1, content_height_ = 1;
  int write_column_ = 0, write_row_ = 0;
  int first_column_ = 0, first_row_ = 0;
  int print_line_width_ = 0, print_row_count_ = 0;
  uint16_t modified_ = 0;
  uint8_t attribute_ = kIoCellNormal;
  bool fixed_extent_ = false;
  uint16_t read_button_ = 0, write_button_ = 0;
  uint16_t input_radix_ = 16, input_shift_ = 0;
  uint32_t input_mask_ = 0xFFFFFFFFu;
  int button_capture_ = 0;
  std::vector<char>* print_buffer_ = nullptr;
  int paint_nesting_ = 0;
  uint16_t last_key_result_ = 0;
  bool scrolling_ = false;
  bool full_pending_ = true;  // the next paint draws every cell (new colours or font)  // the scroll bars are being set: no scroll of our own
  QImage back_buffer_;
  int cells_drawn_ = 0;
};
