// The text search through a window's lines.
#include "frontend/qt/cells/search.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/dialogs/find_dialog.h"

namespace {

int g_searches_running = 0;

}  // namespace

bool SearchRunning() { return g_searches_running > 0; }

size_t NextCellColumn(std::string_view line, size_t column) {
  if (column < line.size() && IsCellLeadByte(static_cast<uint8_t>(line[column])) &&
      column + 1 < line.size())
    return column + 2;
  return column + 1;
}

int FindInCellLine(std::string_view line, std::string_view text, size_t from) {
  if (text.empty()) return -1;
  // Walk the characters from the line's start, so that a trail byte is never taken for the
  // start of a character.
  size_t column = 0;
  while (column < from && column < line.size()) column = NextCellColumn(line, column);
  for (; column + text.size() <= line.size(); column = NextCellColumn(line, column)) {
    if (line.compare(column, text.size(), text) == 0) return static_cast<int>(column);
  }
  return -1;
}

SearchEventGate::SearchEventGate(CellWindowServices& services) : services_(services) {
  ++g_searches_running;
  QCoreApplication::instance()->installEventFilter(this);
}

SearchEventGate::~SearchEventGate() {
  QCoreApplication::instance()->removeEventFilter(this);
  --g_searches_running;
  if (wait_cursor_) QApplication::restoreOverrideCursor();
  // What was held arrives now, in its order.
  for (auto& [receiver, event] : held_)
    if (receiver) QCoreApplication::postEvent(receiver, event.release());
  held_.clear();
}

bool SearchEventGate::Poll() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!wait_cursor_ && ticks_ > kSearchWaitCursorTicks) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    wait_cursor_ = true;
  }
  bool escape = escape_;
  escape_ = false;
  return escape;
}

bool SearchEventGate::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        escape_ = true;
        return true;
      }
      break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
      break;
    case QEvent::Timer: {
      const QObject* heartbeat = services_.HeartbeatTimer();
      if (heartbeat && watched == heartbeat) {
        // A tick is counted, not run; the timer fires again by itself.
        ++ticks_;
        services_.CountTick();
        return true;
      }
      break;
    }
    case QEvent::MetaCall:
      return false;  // cannot be copied (below)
    default:
      break;
  }
  // An event whose class does not copy itself whole (a queued call, a deferred update) cannot
  // be held: it runs now, and the window side keeps out of the engine while a search runs.
  std::unique_ptr<QEvent> copy(event->clone());
  if (!copy || typeid(*copy) != typeid(*event)) return false;
  held_.emplace_back(QPointer<QObject>(watched), std::move(copy));
  return true;
}

int TVNWindow::SearchWindowLines(int again, int32_t start_line, int32_t line_count) {
  if (kind == kInspectKind && start_line == 0) {
    if (line_count <= 1) return 0;
    start_line = 1;
  }
  std::string text;
  if (again == 0) {
    if (!RunFindDialog(window(), &search_direction, &text)) return 0;
    if (kind <= 10) previous_hit_line = 0;
  } else {
    text = FindDialogText();
  }
  if (text.empty()) return 0;

  const bool forward = (search_direction & kSearchForwardBit) != 0;
  // A window of items searches from the item after (or before) the start line's.
  const bool items = SearchItemRange(start_line, forward, &start_line, &line_count);
  if (items && start_line < 1) return 0;
  // Find next on the previous hit's line resumes just after that hit. An item search never
  // starts on the hit's item, and its start is an item, not a line.
  size_t from = 0;
  bool resume = !items && previous_hit_line != 0 && start_line == previous_hit_line - 1;
  std::vector<char> buffer(kLineBufferSize);
  SearchEventGate gate(cell_services_);
  for (int32_t line = start_line;; line += forward ? 1 : -1) {
    if (forward && kind != kHistoryKind && line >= line_count) break;
    if (!forward && line < 1) break;
    if (line % kSearchPollLines == 0 && gate.Poll()) return 0;  // ESC: cancelled, no message
    buffer[0] = '\0';
    if (GetLineText(kSearchLineRow, line, buffer.data(), buffer.size()) == kNoMoreLines) break;
    std::string_view shown(buffer.data(), strnlen(buffer.data(), buffer.size()));
    if (resume) {
      from = NextCellColumn(shown, hit_column);
      resume = false;
    } else {
      from = 0;
    }
    int column = FindInCellLine(shown, text, from);
    if (column >= 0) {
      hit_line = (items ? ShowFoundItem(line) : line) + 1;
      hit_column = static_cast<uint16_t>(column);
      hit_length = static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF));
      previous_hit_line = hit_line;
      return 1;
    }
  }
  cell_services_.SearchNotFound();
  return 0;
}
