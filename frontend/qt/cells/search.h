// The text search through a character-cell window's lines (TVNWindow::SearchWindowLines) and
// the way it reads ESC while it runs.
//
// The search asks the window for its lines with GetLineText (row kSearchLineRow) from the start
// line on, forwards up to the line count or backwards down to line 1 (a window of items, the I/O
// window, walks its items instead and shows the one found), and scans each line
// byte-wise and case-sensitively, stepping over double-byte characters as units. Find next on
// the line of the previous hit resumes after that hit. Every 16 lines it reads ESC through a
// local event loop that lets only key events through: ESC cancels, every other event is held
// until the search ends, so that no heartbeat tick, click or queued call runs (or resumes the
// engine) meanwhile; the heartbeat's ticks are only counted, and after ten of them the wait
// cursor shows.
#pragma once
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/qt/cells/cell_window_services.h"

class QEvent;

// The row GetLineText is asked for by a search (not a window row).
inline constexpr int kSearchLineRow = 0xFFFF;
// GetLineText's answer past the last line.
inline constexpr int kNoMoreLines = 0xFFFF;
// Room for a line's text, its NUL included.
inline constexpr size_t kLineBufferSize = 1024;
// Lines between two reads of ESC.
inline constexpr int kSearchPollLines = 16;
// Ticks a search runs before the wait cursor shows.
inline constexpr int kSearchWaitCursorTicks = 10;
inline constexpr int kHistoryKind = 8;

// The first column at or after `from` where `text` stands in `line` (both CP932), stepping over
// double-byte characters as units; -1 when it does not.
int FindInCellLine(std::string_view line, std::string_view text, size_t from);
// The column after the character that begins at `column` (two for a lead byte).
size_t NextCellColumn(std::string_view line, size_t column);

// While it lives, the event filter of a running search: Poll runs the pending events through a
// local loop in which ESC is taken, other keys and every other event are held (delivered again
// in their order when the gate closes), and the heartbeat's timer events are counted instead of
// run. Events that cannot be copied whole (queued calls, deferred updates) pass, but the window
// side refuses to resume the engine while SearchRunning() is true.
class SearchEventGate : public QObject {
 public:
  explicit SearchEventGate(CellWindowServices& services);
  ~SearchEventGate() override;

  // Runs the local loop once: true when ESC was pressed.
  bool Poll();
  int ticks() const { return ticks_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CellWindowServices& services_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
  bool escape_ = false;
  int ticks_ = 0;
  bool wait_cursor_ = false;
};

// True while a search runs: the window side neither ticks nor resumes the engine.
bool SearchRunning();
