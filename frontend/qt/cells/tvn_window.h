// The character-cell window: the base of every MDI child window.
//
// A TVNWindow shows a grid of fixed-size cells in its own font and the three colours of its
// WindowSettingsRecord (or a set it was given: an inspector takes its opener's), and writes its placement back into that record as it is moved, sized,
// minimised and restored. Rows are drawn into a back buffer (DrawCells) and painted from it in
// paint events only. Closing a window of any kind but the inspector minimises it: the fixed
// windows live as long as the frame.
//
// The window reaches the window manager and the frame only through the CellWindowServices its
// constructor was given.
#pragma once
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/project/window_settings.h"
#include "frontend/qt/wrappers/wrappers.h"
#include "frontend/qt/cells/cell_geometry.h"
#include "frontend/qt/cells/cell_window_services.h"
#include "frontend/qt/window_dump/window_dump.h"

// One character row and one attribute row with which every window formats and draws a row.
inline constexpr int kSharedLineSize = 512;
struct SharedLineBuffersRecord {
  uint8_t characters[kSharedLineSize];
  uint8_t attributes[kSharedLineSize];
};
extern SharedLineBuffersRecord SharedLineBuffers;

// The attributes DrawCells colours differently (anything else is plain: colour 1 behind
// colour 2).
inline constexpr uint8_t kAttributePlain = 0x07;
inline constexpr uint8_t kAttributeThird = 0x03;     // colour 3 on colour 1
inline constexpr uint8_t kAttributeMarked = 0x30;    // colour 1 on colour 3
inline constexpr uint8_t kAttributeInverse = 0x60;   // and 0x70: inverted colours 1 and 2
inline constexpr uint8_t kAttributeInverse2 = 0x70;
inline constexpr uint8_t kAttributeFound = 0x71;     // a search hit: inverse 1 on inverse 2
inline constexpr uint8_t kAttributeUnderline = 0x0F; // at column 5: the row is underlined
inline constexpr int kUnderlineMarkColumn = 5;

// The selection state's values.
inline constexpr uint16_t kSelectionIdle = 0;
inline constexpr uint16_t kSelectionArmed = 1;
inline constexpr uint16_t kSelecting = 2;
inline constexpr uint16_t kSelectingBelow = 4;
inline constexpr uint16_t kSelectingAbove = 8;
inline constexpr uint16_t kSelectionFinishing = 10;
inline constexpr uint16_t kJustActivated = 0x8000;
inline constexpr uint16_t kPageCopy = 0x4002;

// The size type of an internal HandleSize call: recompute the grid only.
inline constexpr int kSizeRecompute = 0x9876;
// The shift word after a hot key took the key.
inline constexpr uint16_t kKeyConsumed = 0x18;
// The key value of a context menu asked for from the keyboard.
inline constexpr int kKeyboardMenuKey = 0xFFFF;
inline constexpr int kInspectKind = 9;

// The face every window falls back to: fixed pitch in its half-width (8) and full-width (16)
// advances at 16 pixels, although the font database does not call it fixed.
inline constexpr const char* kDefaultCellFace = "IPAGothic";

class TVNWindow;

// The three colours a window draws in: a record's colour_a (background), colour_b (text) and
// colour_c (the third), COLORREF 0x00BBGGRR.
struct CellColours {
  int32_t a, b, c;
  bool operator==(const CellColours&) const = default;
};

// Places a child window at `rect` (MDI client coordinates, right and bottom exclusive) bounded
// to the largest screen (BoundedToScreen, window_settings.h): the rectangles come from the
// project file. The rectangle the window got.
CellRect PlaceWindowWithinScreen(QWidget* window, const CellRect& rect);

// The client area of a TVNWindow: paints from the window's back buffer and hands its input and
// size changes to the window.
class TCellView : public QWidget {
 public:
  explicit TCellView(TVNWindow* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class TVNWindow;
  TVNWindow* window_;  // null once the window is being destroyed
};

class TVNWindow : public JMDIChild {
 public:
  TVNWindow(QWidget* client, const QString& title, CellWindowServices& services);
  ~TVNWindow() override;

  // What the window asks of the window manager, the frame and the heartbeat.
  CellWindowServices& cell_services() const { return cell_services_; }

  // Applies the window's settings record: 0 at construction, 1 and 2 when a saved layout is
  // re-applied (1 for every window, then 2 for every window in z-order).
  void ApplyWindowSettings(int mode);
  // A font chosen by the user: kept in the settings record; the window grows to its minimum
  // height when the client is now too low.
  void ChangeWindowFont(const QFont& font);
  // Writes the show state and rectangle into the settings record; moves a window just restored
  // to its recorded rectangle.
  void RecordWindowPlacement(uint8_t flag_before = 0xFF);
  // Unless minimised: forget the previous hit line and redraw every row now.
  void RepaintClientArea();
  // Moves what rows [first_row, end_row) show by one row, up (`down` false: row first_row + 1
  // comes to first_row) or down, in the back buffer and in the cells the dump reads. The row
  // uncovered (end_row - 1 going up, first_row going down) keeps what it showed until it is drawn.
  void ScrollRowsByOne(int first_row, int end_row, bool down);
  void FillCharWidths();

  // Paints a rectangle of cells into the back buffer and marks it for the next paint event.
  // Cell (row, column) is characters[(row - first_row) * stride + column]: the arrays begin at
  // column 0 of the first row. Null characters and attributes mean SharedLineBuffers (one row).
  void DrawCells(const uint8_t* characters, const uint8_t* attributes, int first_row,
                 int end_row, int first_column, int end_column, int stride, bool selected);

  // Virtual operations of the derived windows.
  virtual int GetLineText(int row, int line, char* buffer, size_t size);
  virtual void Redraw();
  virtual int ScrollLineUp();
  virtual int ScrollLineDown();
  virtual void BeginSelection() {}
  virtual void EndSelection() {}
  virtual int FormatLine(int row);
  virtual void DrawLine(int row);
  virtual int MinimumHeight() const { return 0; }
  virtual void HandleSize(int size_type, QSize client);
  virtual void HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat);
  // The characters a key typed (the keyboard layout's and input method's Unicode text), after
  // HandleKeyDown unless a hot key consumed the key; base: nothing.
  virtual void HandleChar(const QString& text) {}
  virtual void HandleActivate(bool activated);
  // Breaks off a command the engine still runs (the window hooks' BreakWait), as every switch
  // to a child window and every focus change to an engine window does first; not while the
  // activation or focus being handled only follows the frame's own window.
  void BreakEngineWait();
  // The attribute of the window's plain cells (the dump lists runs of any other).
  virtual uint16_t PlainAttribute() const { return kAttributePlain; }
  // The colours of an attribute's cells (not selected): colour 1 behind colour 2, but 3: colour
  // 3 on colour 1, 0x30: colour 1 on colour 3, 0x60 and 0x70: the inverted colours.
  virtual void AttributeColours(uint8_t attribute, QColor* background, QColor* text) const;
  // The selected columns [start, end) of a row for DrawLine; false when the row has none.
  // Base: the rows of the selection shown in this window.
  virtual bool SelectedColumns(int row, int* start, int* end) const;

  // The mouse text selection (selection.h): a left press, a move and a left release in the
  // client, at a point of the client.
  virtual void StartSelection(QPoint point);
  virtual void HandleMouseMove(Qt::MouseButtons buttons, QPoint point);
  virtual void HandleButtonUp(QPoint point);
  // Extends the selection to a cell, or finishes it and copies (column kFinishSelection).
  virtual void TrackTextSelection(int column, int row);
  // The class of a byte for word snapping: 1 letter, digit or '_', 2 blank, 3 anything else.
  virtual int ClassifySelectionChar(uint8_t byte) const;
  // True for a code window showing source: its first five columns are line numbers, which a
  // selection neither starts in nor copies.
  virtual bool SourceViewShown() const { return false; }

  // Searches the text of the find dialog (again = 0) or the last one (again = 1) through the
  // window's lines from `start_line` (search.h): 1 found (hit_line, hit_column, hit_length),
  // 0 not found or cancelled.
  int SearchWindowLines(int again, int32_t start_line, int32_t line_count);
  // A window whose search walks its items instead of its list lines (the I/O window): the first
  // item to search from list line `start_line` in the direction (below 1: nothing to search) and
  // the item count + 1 as the search's line count; GetLineText with row kSearchLineRow then
  // gives an item's text. False (the base): the lines are searched.
  virtual bool SearchItemRange(int32_t start_line, bool forward, int32_t* first, int32_t* count) {
    return false;
  }
  // Shows a found item in the list (the groups above it opened) and returns its 0-based line.
  virtual int32_t ShowFoundItem(int32_t item) { return item; }

  // The mouse wheel over the window's cells or its scroll bar: the bar's line steps, up or down,
  // as many for a notch as the widget library's wheel takes (a window without a bar: nothing).
  // The wheel never reaches the MDI client, which would move the windows.
  void HandleWheel(QWheelEvent* event);
  // The vertical scroll bar whose line steps the wheel takes; null (the base) for none.
  virtual QScrollBar* WheelScrollBar() const { return nullptr; }

  // The context menu at a pointer position in the client (kKeyboardMenuKey: from the keyboard,
  // at a third of the columns and half the rows), with the Ctrl state of the click.
  void HandleRightButton(QPoint client_point, bool ctrl, int key = 0);

  // What the dump lists of this window: its kind, key, caption, placement, state and rows.
  // A window with more than its cells to show adds them after its rows.
  virtual DumpWindow DumpEntry(const std::string& key, bool active) const;

  // Fields.
  int16_t kind = 0;
  int32_t iconic = 0;
  int32_t cell_height = 0;
  int32_t cell_width = 0;
  std::vector<int32_t> char_widths;  // 256 entries for kinds 11 to 13, else empty
  int32_t activation_tick = 0;
  uint16_t selection_state = kSelectionIdle;
  int32_t anchor_column = 0, anchor_row = 0;
  uint16_t columns = 1, rows = 1;
  uint16_t header_rows = 0;
  uint16_t shift_word = 0;
  std::vector<uint8_t> snapshot_characters, snapshot_attributes;
  uint16_t search_direction = 1;
  int32_t previous_hit_line = 0, hit_line = 0;
  uint16_t hit_column = 0, hit_length = 0;
  int32_t menu_tick = -1000;  // the tick of the last context menu

  WindowSettingsRecord& settings() const { return WindowSettings[kind]; }
  // The colours the window draws in: its record's, unless it was given a set of its own, which
  // it keeps apart from the record (the project file saves the record's).
  CellColours colours() const;
  void SetOwnColours(const CellColours& colours) { own_colours_ = colours; }
  void DropOwnColours() { own_colours_.reset(); }
  const QFont& cell_font() const { return cell_font_; }
  TCellView* view() const { return view_; }
  const QImage& back_buffer() const { return back_buffer_; }
  // The face the font was built from, after the fall-back.
  QString face() const { return cell_font_.family(); }
  WindowShow show_state() const;

 protected:
  bool event(QEvent* event) override;

  // True while an activation or a focus change is handled that only follows the frame's own
  // window: the library takes the active child's active mark and the focus away while the
  // frame's window is not the active one (another program's window, one of the program's
  // dialogs, the window system's brief loss of the focus around a popup menu's keyboard grab on
  // a busy machine) and gives both back to the same child with the frame's activation. No other
  // window is switched to then, and a command the engine runs goes on.
  bool frame_activation_only_ = false;
  // The wheel over `widget` (a scroll bar of the window) goes to HandleWheel.
  void RouteWheel(QWidget* widget);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class TCellView;
  void BuildFont(const WindowSettingsRecord& record);
  void MeasureFont();
  void ResizeBackBuffer(QSize size);
  void ClientResized(QSize size);
  // Whether a change of the active mark only follows the frame's window (see
  // frame_activation_only_): a loss while the frame's window is inactive by the child last
  // activated, or a gain by that same child.
  bool FollowsFrameActivation(bool activated);

  CellWindowServices& cell_services_;
  QFont cell_font_;
  std::optional<CellColours> own_colours_;
  TCellView* view_ = nullptr;
  QImage back_buffer_;
  // What DrawCells last drew in each cell (the dump reads it): characters and attributes, the
  // selected bit added.
  std::vector<uint8_t> shown_characters_;
  std::vector<uint16_t> shown_attributes_;
  int shown_columns_ = 0;
  int shown_rows_ = 0;
  bool dragging_frame_ = false;  // a border drag or title drag is under way
  bool recording_ = false;       // RecordWindowPlacement is moving the window
  // The library is minimising, maximising or restoring the window: its moves and sizes are
  // recorded once the new show state stands.
  bool changing_state_ = false;
  bool sizing_ = false;          // the resize under way comes from a border drag
  int wheel_rest_ = 0;           // the wheel's turn short of a notch so far
};

// Builds the cell font of a settings record: its face when that is installed and of fixed pitch
// by its measured advances, else IPAGothic, at the record's height (16 pixels when it gives none).
QFont CellFontOf(const WindowSettingsRecord& record);
// True when every printable ASCII character advances the same and a full-width character twice
// as far.
bool HasFixedAdvances(const QFont& font);
// The colours of DrawCells: the record's COLORREF 0x00BBGGRR.
QColor CellColour(int32_t colour_ref);
