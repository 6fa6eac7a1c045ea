// The I/O register window (kind 10): the chip's peripheral registers from the I/O register
// database as an indented tree on the left, and behind a splitter at the split position the
// detail pane of the register under the cursor. The list's own scroll bar stands in front of
// the splitter; a help window shows the help texts.
//
// The window opens the database when it is made and closes it when it goes; it reopens at the
// item the project file's IoWindowMode names, with the groups leading to it open. The cursor's
// item becomes the pane's current item as the cursor line is drawn after a change (a register
// is read once when it becomes current: io_window_state.h).
#pragma once
#include <QFont>
#include <QString>
#include <cstdint>

#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/line_sources.h"
#include "iowin/window/io_window_state.h"

// In the window dump the I/O window's entry holds the list's rows, then the detail pane's rows
// as shown (from its origin, its visible cells). Every pane cell carries kIoDumpPaneCell in its
// attribute, with the pane's own attribute (kIoCellNormal, kIoCellHighlighted, kIoCellPressed)
// in the low bits, so that a reader tells the pane's rows from the list's and sees a button
// held down.
inline constexpr uint16_t kIoDumpPaneCell = 0x200;

class TIOHelp;
class TIOInfo;
class TIOSeparater;
class TIOscrlbar;

class TIOWindow : public TSubWindow {
 public:
  static constexpr int kSplitterWidth = 4;

  TIOWindow(QWidget* client, const QString& title, WindowServices& services);
  ~TIOWindow() override;

  // --- The list window's operations ---
  int GetLineText(int row, int line, char* buffer, size_t size) override;
  void Redraw() override;
  void HandleSize(int size_type, QSize client) override;
  void Refresh(int recount) override;
  void SelectLine(QPoint point, int key = 0) override;
  // The search walks the database's items, shown or not: from the item after (before) the start
  // line's up to the last; a found item's groups are opened and the list refreshed.
  bool SearchItemRange(int32_t start_line, bool forward, int32_t* first, int32_t* count) override;
  int32_t ShowFoundItem(int32_t item) override;
  // Keys and characters go to the pane first, which hands back what it does not use while it
  // has the keys, and everything while the list has them.
  void HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) override;
  void HandleChar(const QString& text) override;
  // A control character the list's key handling made from a key the pane did not use: the
  // pane passes it on to the list's own handling only while the list has the keys.
  void HandleControlChar(int character) override;
  // The close query: the window and its help window agree (the help window hides otherwise).
  bool CanClose();
  // The dump's entry: the list's rows, then the pane's.
  DumpWindow DumpEntry(const std::string& key, bool active) const override;

  // Lays the pane, the splitter and the scroll bar out for the client area's size.
  void LayoutIoWindow();
  // The item shown on a 0-based list line (0 none).
  uint16_t IoLineToItem(uint32_t line);
  // Moves the list to `item`, selected as child `sibling_index` of its parent's group view.
  void MoveToItem(uint16_t item, uint16_t sibling_index);
  // Commands 501 (the current item's help) and 502 (the definition file read again).
  void ShowCurrentItemHelp();
  void Reload();

  // The client area that holds the list, the splitter, the pane and the scroll bar.
  QWidget* client_area() const { return client_; }
  TIOInfo* pane() const { return pane_; }
  TIOSeparater* splitter() const { return splitter_; }
  TIOscrlbar* io_scroll_bar() const { return io_scroll_bar_; }
  TIOHelp* help() const { return help_; }

  // Fields.
  int32_t split_position = 0;
  int32_t splitter_width = kSplitterWidth;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Tells the pane what making an item current asks of it and repaints it.
  void PaneAfterChange(IoPaneRestart restart);
  void RepaintPane(bool full);
  void PaneColours();
  void PaneFont();
  void SetTitles(bool titles);
  // The list after the database was opened: the item of IoWindowMode revealed and on top.
  void ShowModeItem();

  IoWindowLines lines_;
  QWidget* client_ = nullptr;
  TIOInfo* pane_ = nullptr;
  TIOSeparater* splitter_ = nullptr;
  TIOscrlbar* io_scroll_bar_ = nullptr;
  TIOHelp* help_ = nullptr;
  QFont pane_font_;  // the window's font the pane was last given
};
