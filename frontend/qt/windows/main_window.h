// The engine screen windows' base: the Command window shows the engine's console pane, the code
// windows its code pane. A TMainWindow is the bridge between the window side and the engine:
// its key presses, key releases and typed text become KeyEventRecord contents, ProcessKey
// resumes the engine until it waits again, and the caret cell follows the engine's input cursor.
// Its rows are the engine's screen cells; its grid size is the engine's pane size.
//
// The window reaches the rest of the window side (the engine's resume loop, the pane sizes)
// through the WindowServices its constructor was given.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/windows/window_services.h"

class QScrollBar;
class QWidget;

// The vertical scroll bar's range: the engine reports and takes its thumb in per mille.
inline constexpr int kEngineScrollRange = 1000;

// The most rows and columns of a window the engine's panes take.
inline constexpr int kEnginePaneMaxRows = 78;
inline constexpr int kEnginePaneMaxColumns = 200;

// What a key press in an engine screen window hands the engine.
struct EngineWindowKey {
  enum Kind : uint8_t { kNothing, kCharacter, kKeyCode, kContextMenu };
  Kind kind = kNothing;
  uint16_t value = 0;
  bool operator==(const EngineWindowKey&) const = default;
};
// The key table. `shift_word`: 1 Shift, 8 Alt, 16 Ctrl. `restricted`: the window is minimised
// or a selection is being dragged, when only ESC, Home, End, F5, F7, F8 and F10 pass.
EngineWindowKey MapEngineWindowKey(int qt_key, uint16_t shift_word, bool restricted);

// The bytes a key press types (what follows the key as characters): Ctrl+letter as the control
// character, Return, Backspace and Tab as theirs, else the key's text in CP932, one byte each.
// A character without a CP932 form is left out and counted in `unconvertible`.
std::string TypedBytes(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text,
                       int* unconvertible);
// Text from an input method or the keyboard layout in CP932; characters below 0x20, DEL and
// those without a CP932 form are left out (the latter counted in `unconvertible`).
std::string TextToCp932(const QString& text, int* unconvertible);

// The window row that engine screen row `screen_row` falls in, -1 when it lies in the other
// window's pane: the console's rows begin at screen row `code_rows` in the Command window; a
// code window shows screen rows 1 to `code_rows` - 2.
int EngineRowToWindowRow(bool command_window, int screen_row, int code_rows);

// An EngineCaret column (or a remembered caret position) of no caret.
inline constexpr uint16_t kNoCaret = 0xFFFF;

class TMainWindow;
// The engine window that owns the caret, null when none has the focus.
extern TMainWindow* FocusedEngineWindow;

class TMainWindow : public TVNWindow {
 public:
  TMainWindow(QWidget* client, const QString& title, WindowServices& services, int window_kind);
  ~TMainWindow() override;

  // What the window asks of the window side.
  WindowServices& services() const { return services_; }

  bool is_command_window() const { return kind == 11; }
  bool is_code_window() const { return kind == 12 || kind == 13; }

  // Resumes the engine with the key in KeyEventRecord until it waits, then places the caret
  // and takes a pending code title.
  virtual void ProcessKey();

  // TVNWindow.
  int FormatLine(int row) override;
  int MinimumHeight() const override;
  void HandleSize(int size_type, QSize client) override;
  void HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) override;
  void HandleChar(const QString& text) override;
  void HandleActivate(bool activated) override;
  int ScrollLineUp() override;
  int ScrollLineDown() override;
  void BeginSelection() override;
  void EndSelection() override;
  // The caret hides while the mouse selects.
  void StartSelection(QPoint point) override;
  void HandleButtonUp(QPoint point) override;
  // The search's lines: the code pane's or the console's (0, or 0xFFFF past the last).
  int GetLineText(int row, int line, char* buffer, size_t size) override;
  // A code window showing source: its line-number columns are never selected.
  bool SourceViewShown() const override;

  // A key release: the shift word from the keys still held goes to the engine.
  virtual void HandleKeyUp(int qt_key, Qt::KeyboardModifiers modifiers);
  virtual void HandleSetFocus();
  virtual void HandleKillFocus();
  // A vertical scroll-bar action (a window command code) with the thumb position.
  void HandleVScroll(uint16_t command, uint16_t position);
  // The thumb where the engine puts it (per mille, clamped to 0..1000); a thumb the user is
  // dragging stays under the pointer.
  void SetScrollThumb(int per_mille);
  QScrollBar* scroll_bar() const { return scroll_bar_; }
  QScrollBar* WheelScrollBar() const override { return scroll_bar_; }

  // The engine's pane takes this window's grid (rows at most 78, columns at most 200).
  void TellEngineSize();
  // The engine screen row shown in window row `row`, -1 for none.
  virtual int ScreenRowOf(int row) const;
  // Paints the cells of a changed rectangle of the engine screen (screen columns [left, right),
  // screen rows [top, bottom)) that this window shows. A row whose first changed cell follows a
  // double-byte lead byte is painted from column 0, and so are the rows after it, so that a
  // character is never cut at the rectangle's left edge.
  void PaintEngineRect(int left, int top, int right, int bottom);
  // The first cell whose shown character or attribute (what the dump reads, the selected bit
  // left out) differs from the engine screen's cell behind it, as a line of text; "" when every
  // row shows its screen row. A cell the engine never wrote is a plain blank, and so is every
  // cell of a row outside the pane. Nothing is compared while minimised or before the first
  // paint.
  std::string RowNotFollowingScreen() const;

  // The caret cell: moved to EngineCaret when this window owns the caret.
  void PlaceCaret();
  void SetCaretVisible(bool show);
  int caret_column() const { return caret_column_; }
  int caret_row() const { return caret_row_; }
  bool caret_shown() const { return caret_shown_ != 0; }
  QWidget* caret_widget() const { return caret_; }

  // The colours of the engine's attributes.
  void AttributeColours(uint8_t attribute, QColor* background, QColor* text) const override;

  // The shift word tracked from the key events (1 Shift, 8 Alt, 16 Ctrl).
  uint16_t tracked_shift() const { return tracked_shift_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Hands one character byte to the engine (widened as a signed byte).
  void TypeByte(uint8_t byte);
  // The characters a key press types, after its key went to the engine.
  void TypeKeyText(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text);
  void TypeBytes(const std::string& bytes, int unconvertible);
  bool restricted() const;
  void OpenMenuAtCaret();

 private:
  // A step, page, end or drag of the scroll bar goes to the engine as its window command; the
  // bar's own step is taken back, since the engine reports where the thumb belongs.
  void ScrollBarAction(int action);
  WindowServices& services_;
  QScrollBar* scroll_bar_ = nullptr;
  int thumb_ = 0;  // the thumb as the engine last put it
  uint16_t caret_column_ = 0xFFFF;
  uint16_t caret_row_ = 0xFFFF;
  uint16_t caret_shown_ = 0;
  uint16_t resizing_ = 0;
  uint16_t tracked_shift_ = 0;
  bool drop_typed_text_ = false;  // the key that cancelled pending input types nothing
  bool focus_lent_to_menu_ = false;  // the focus went to a popup menu or the menu bar
  QWidget* caret_ = nullptr;
};
