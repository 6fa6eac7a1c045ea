// The list window: the base of every data window (registers, stack, back-trace, breakpoints,
// memory, watches, locals, inspectors, trace history).
//
// A TSubWindow shows the lines of its LineSource, one per row, under optional header rows that
// never scroll, with a line cursor drawn as a bar (inverted only while the window is the active
// child), a vertical scroll bar of range 0 to 1000, WordStar control keys and Ctrl+Q sequences,
// the search hit highlighted, and one virtual operation per function key. It keeps no copy of
// the lines: every paint asks the source again, so the window always shows the engine's data as
// it is now.
#pragma once
#include <QMenu>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/windows/window_services.h"
#include "frontend/window_side/line_source.h"

class QScrollBar;

// The requests of the vertical scroll bar.
enum class ListScroll { kLineUp, kLineDown, kPageUp, kPageDown, kThumbPosition, kThumbTrack, kTop,
                        kBottom };

// The scroll bar's range.
inline constexpr int kListScrollRange = 1000;
// A cursor row no window row equals (a line drawn without the cursor bar).
inline constexpr uint16_t kNoCursorRow = 0xFFFF;
// The scroll-bar state: the range is set and the bar shown.
inline constexpr uint16_t kScrollBarShown = 3;
// Rows and lines of a search: the search asks for line `start + n` with row kSearchRow.
inline constexpr int kSearchRow = 0xFFFF;

// Runs `work` (engine code) under the window-side trap; the engine may have asked for something
// meanwhile (GuiRequest): `services` serves it.
void RunEngineForWindow(WindowServices& services, const std::function<void()>& work);
// The refresh of every list window that is not minimised, after a stop or a change of the
// engine's data: each recounts its lines and repaints.
void RefreshListWindows();


// One command of a list window's child menu: its id, text (none: no menu entry), the key label
// shown beside it, and what enables and checks it.
struct ListCommand {
  int id = 0;
  QString text;
  QString key;  // the key label shown beside the text
  std::function<void()> run;
  std::function<bool()> enabled;  // unset: always
  std::function<bool()> checked;  // unset: no check mark
};

class TSubWindow : public TVNWindow {
 public:
  // `source` belongs to the derived window and lives as long as it.
  TSubWindow(QWidget* client, const QString& title, WindowServices& services, LineSource* source);
  ~TSubWindow() override;

  // What the window asks of the window side.
  WindowServices& services() const { return services_; }

  // --- TVNWindow operations ---
  int GetLineText(int row, int line, char* buffer, size_t size) override;
  int ScrollLineUp() override;
  int ScrollLineDown() override;
  void EndSelection() override;
  int FormatLine(int row) override;
  int MinimumHeight() const override;
  void HandleSize(int size_type, QSize client) override;
  void HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) override;
  void HandleActivate(bool activated) override;

  // --- The list window's operations ---
  // Re-reads and repaints the list; derived windows recount first and call it with recount 1.
  virtual void Refresh(int recount);
  // Derived windows that page their columns: 1 when the visible columns changed.
  virtual int ScrollColumns(int recompute) { return 0; }
  virtual int CursorDown();
  virtual int CursorUp();
  virtual int PageDown();
  virtual int PageUp();
  virtual void AfterScroll(int direction) {}
  virtual void Down();
  virtual void Up();
  virtual void Left();
  virtual void Right();
  virtual void GoToHitLine();
  // Left button up at a client point, with whether the press was a plain click (no drag).
  virtual void ClickLine(QPoint point);
  // Double click, or Enter with the key value 0xFFFF.
  virtual void SelectLine(QPoint point, int key = 0);
  virtual void KeyIns() {}
  virtual void KeyDel() {}
  virtual void KeyF1();
  virtual void KeyF2(bool ctrl);
  virtual void KeyF3() {}
  virtual void KeyF4(bool ctrl);
  virtual void KeyF5();
  virtual void KeyF6() {}
  virtual void KeyF7() {}
  virtual void KeyF8();
  virtual void KeyF9() {}
  virtual void KeyF10();
  // The WordStar control characters (Ctrl+letter as 1 to 26, Enter 13, ESC 27, Tab 9).
  virtual void HandleControlChar(int character);

  void HandleVScroll(ListScroll request, int position = 0);
  // The redraw after a cursor move from (old cursor row, old top line).
  void MoveCursorRedraw(int old_cursor_row, uint32_t old_top_line);
  void UpdateListScrollThumb();
  // Draws one window row from the line source.
  void DrawListLine(int row);
  // Find (again 0) or find next (again 1): the stopped test is the keys', not the commands'.
  void Find(int again, bool require_stopped);

  // The window's child menu ("childMenu", which the frame's menu bar takes in while the window
  // is active): its commands, their enablers and check marks run when it opens.
  QMenu* ChildMenu();
  // Runs command `id` of the child menu; false when the window has none of that id.
  bool RunCommand(int id);
  // Whether command `id` is enabled now (false for an id the window does not have).
  bool CommandEnabled(int id);
  const std::vector<ListCommand>& commands() const { return commands_; }

  // The cursor line's list index.
  uint32_t CursorLine() const { return top_line + cursor_row; }
  QScrollBar* scroll_bar() const { return scroll_bar_; }
  QScrollBar* WheelScrollBar() const override { return scroll_bar_; }
  LineSource* source() const { return source_; }

  // Fields.
  uint32_t line_count = 0;
  uint32_t top_line = 0;
  uint32_t saved_top_line = 0;
  uint16_t column_page = 0;
  uint16_t cursor_row = 0;
  uint16_t saved_cursor_row = 0;
  uint16_t first_shown_unit = 0;
  uint16_t column_page_count = 0;
  uint16_t marker_row = 0;  // 1 + the row last drawn as the cursor line, 0 none
  uint16_t focus_flag = 0;
  uint16_t scroll_state = 0;
  uint16_t ctrl_q = 0;
  uint16_t max_rows = 0;  // the most rows the window shows, however tall it is; 0 no limit

 protected:
  // The base part of every GetLineText: true when it answered (a pending error's message, or
  // an empty text past the last line).
  bool BaseLineText(int line, char* buffer, size_t size);
  // The saved position becomes the current one.
  void SavePosition();
  // Marks the search hit in the row of SharedLineBuffers, `width` columns wide, when it starts
  // at `column`: the hit's cells, or ">>>" at the right edge when it lies at the last column
  // or beyond.
  void MarkSearchHit(int column, int width);
  // Whether a mouse selection is being dragged.
  bool Dragging() const;
  // Whether the target runs in the background.
  static bool TargetRunning();
  // The derived window's commands, built by its constructor, and its child menu's title: the
  // menu, made with the window, takes them as they come (a window whose record says minimised
  // is shown, and may be activated, from inside its constructor).
  void AddCommand(ListCommand command);
  // A command whose entry stands in the child menu's sub-popup titled `sub_popup` (made where
  // its first entry comes); the child menu's opening sets its entries' states too.
  void AddCommand(ListCommand command, const QString& sub_popup);
  void SetMenuTitle(const QString& title);
  void showEvent(QShowEvent* event) override;
  // Find (482) and find next (483), which the frame's commands reach.
  void AddFindCommands();
  // Before the child menu shows: the derived window adjusts texts.
  virtual void BeforeMenuShows() {}
  QAction* CommandAction(int id) const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One command's item of the child menu (none for a command without text).
  void AddMenuEntry(const ListCommand& command);
  void ScrollBarAction(int action);
  void SetCursorToEnd();

  WindowServices& services_;
  LineSource* source_;
  QScrollBar* scroll_bar_ = nullptr;
  QMenu* menu_ = nullptr;
  QString menu_title_;
  std::vector<ListCommand> commands_;
  std::vector<std::pair<int, QString>> sub_popups_;  // command id, its sub-popup's title
  QPoint press_point_;
  bool pressed_ = false;
  int sized_rows_ = -1;
};
