// The mouse text selection and its clipboard text.
#include "frontend/qt/cells/selection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/cells/tvn_window.h"

TextSelectionRecord TextSelection;

namespace {

bool Selecting(uint16_t state) {
  return state == kSelecting || state == kSelectingBelow || state == kSelectingAbove;
}

// What each byte of a row is: 0 a character of its own, 1 the lead and 2 the trail byte of a
// double-byte character. Trail bytes are found from the row's start, since a trail byte's
// value may be a lead byte's or a letter's.
std::vector<uint8_t> CellRoles(const uint8_t* characters, int width) {
  std::vector<uint8_t> roles(static_cast<size_t>(std::max(width, 0)), 0);
  for (int c = 0; c < width; ++c) {
    if (IsCellLeadByte(characters[c]) && c + 1 < width) {
      roles[static_cast<size_t>(c)] = 1;
      roles[static_cast<size_t>(c) + 1] = 2;
      ++c;
    }
  }
  return roles;
}

// The shared row buffers emptied for a row about to be formatted.
void ClearSharedLine() {
  std::memset(SharedLineBuffers.characters, ' ', kSharedLineSize);
  std::memset(SharedLineBuffers.attributes, kAttributePlain, kSharedLineSize);
}

// The bytes [from, to) of the shared character row, up to a NUL.
std::string SharedLineText(int from, int to) {
  from = std::clamp(from, 0, kSharedLineSize);
  to = std::clamp(to, from, kSharedLineSize);
  const char* begin = reinterpret_cast<const char*>(SharedLineBuffers.characters) + from;
  return std::string(begin, strnlen(begin, static_cast<size_t>(to - from)));
}

}  // namespace

int ClassifyCellByte(uint8_t byte) {
  if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
      (byte >= 'a' && byte <= 'z') || byte == '_')
    return 1;
  // The cells after a row's text hold a NUL and blanks: both are blanks here.
  if (byte == ' ' || byte == 0) return 2;
  return 3;
}

CellSpan SnapSelectionSpan(const uint8_t* characters, int width, int anchor, int pointer,
                           const std::function<int(uint8_t)>& classify) {
  CellSpan span;
  if (width <= 0) return span;
  std::vector<uint8_t> roles = CellRoles(characters, width);
  auto class_at = [&](int c) {
    return roles[static_cast<size_t>(c)] != 0 ? 3 : classify(characters[c]);
  };
  int start = std::clamp(std::min(anchor, pointer), 0, width - 1);
  int end = std::clamp(std::max(anchor, pointer) + 1, start + 1, width);
  int start_class = class_at(start);
  if (start_class != 3)
    while (start > 0 && class_at(start - 1) == start_class) --start;
  int last_class = class_at(end - 1);
  if (last_class != 3)
    while (end < width && class_at(end) == last_class) ++end;
  // Never a trail byte at either end.
  if (roles[static_cast<size_t>(start)] == 2) --start;
  if (end < width && roles[static_cast<size_t>(end)] == 2) ++end;
  span.start = start;
  span.end = end;
  return span;
}

bool CellTextToClipboardText(std::string_view cp932, QString* unicode) {
  *unicode = QString::fromStdString(CellTextToUtf8(cp932));
  // The converter puts U+FFFD for a byte without a Unicode form; CP932 has no U+FFFD itself.
  return !unicode->contains(QChar(QChar::ReplacementCharacter));
}

void PutCellTextOnClipboard(CellWindowServices& services, std::string_view cp932) {
  QString text;
  bool whole = CellTextToClipboardText(cp932, &text);
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
  if (!whole)
    services.ShowWarning(QString::fromLatin1(kClipboardErrorTitle),
                         QString::fromUtf8(kClipboardErrorText));
}

// ---- the window's part ----

int TVNWindow::ClassifySelectionChar(uint8_t byte) const { return ClassifyCellByte(byte); }

bool TVNWindow::SelectedColumns(int row, int* start, int* end) const {
  const TextSelectionRecord& s = TextSelection;
  if (s.shown_in != this) return false;
  int content = row + s.rows_scrolled;
  if (s.rows_built) {
    int low = std::min(anchor_row, s.current_row);
    int high = std::max(anchor_row, s.current_row);
    if (content < low || content > high) return false;
    *start = 0;
    *end = columns;
    return true;
  }
  if (content != anchor_row || s.start_column >= s.end_column) return false;
  *start = s.start_column;
  *end = s.end_column;
  return true;
}

void TVNWindow::StartSelection(QPoint point) {
  if ((selection_state & kJustActivated) &&
      cell_services_.HeartbeatTicks() - activation_tick <= kSelectionDelayTicks) {
    // The click that activated the window selects nothing.
    selection_state = kSelectionIdle;
    return;
  }
  if (cell_width <= 0 || cell_height <= 0 || point.x() < 0 || point.y() < 0) {
    selection_state = kSelectionIdle;
    return;
  }
  int column = point.x() / cell_width;
  int row = point.y() / cell_height;
  if (column >= columns || row >= rows) {
    selection_state = kSelectionIdle;
    return;
  }
  selection_state = kSelectionArmed;
  TextSelection.SelectionWindow = this;
  anchor_column = column;
  anchor_row = row;
  activation_tick = cell_services_.HeartbeatTicks();
}

void TVNWindow::HandleMouseMove(Qt::MouseButtons buttons, QPoint point) {
  if (selection_state == kSelectionArmed) {
    StepTextSelection(this);
    return;
  }
  if (!Selecting(selection_state)) return;
  if (!(buttons & Qt::LeftButton)) {
    selection_state = kSelectionFinishing;
    StepTextSelection(this);
    return;
  }
  if (cell_width <= 0 || cell_height <= 0) return;
  int column = point.x() < 0 ? 0 : point.x() / cell_width;
  int row = point.y() < 0 ? -1 : point.y() / cell_height;
  if (SourceViewShown()) column = std::max(column, kLineNumberColumns);
  bool outside = row < 0 || row >= rows;
  if ((selection_state == kSelectingBelow || selection_state == kSelectingAbove) && outside)
    return;  // the heartbeat keeps extending
  TrackTextSelection(column, row);
  // A selection the track ended (out of memory) stays ended.
  if (Selecting(selection_state))
    selection_state = row < 0 ? kSelectingAbove : row >= rows ? kSelectingBelow : kSelecting;
}

void TVNWindow::HandleButtonUp(QPoint point) {
  TextSelection.SelectionWindow = nullptr;
  if (Selecting(selection_state)) {
    selection_state = kSelectionFinishing;
    StepTextSelection(this);
  }
  selection_state = kSelectionIdle;
}

void StepTextSelection(TVNWindow* window) {
  if (!window) return;
  switch (window->selection_state) {
    case kSelectionArmed:
      if (window->cell_services().HeartbeatTicks() - window->activation_tick >
              kSelectionDelayTicks &&
          (!window->SourceViewShown() || window->anchor_column >= kLineNumberColumns)) {
        window->BeginSelection();
        if (window->kind == 7) {
          // The memo window selects its text itself.
          TextSelection.SelectionWindow = nullptr;
          return;
        }
        window->TrackTextSelection(window->anchor_column, window->anchor_row);
        if (window->selection_state == kSelectionArmed) window->selection_state = kSelecting;
      }
      break;
    case kSelectingBelow:
    case kSelectingAbove: {
      uint16_t state = window->selection_state;
      window->TrackTextSelection(0, state == kSelectingBelow ? window->rows : -1);
      if (Selecting(window->selection_state)) window->selection_state = state;
      break;
    }
    case kSelectionFinishing:
      window->TrackTextSelection(kFinishSelection, 0);
      window->selection_state = kSelectionIdle;
      TextSelection.SelectionWindow = nullptr;
      break;
    default:
      break;
  }
}

void TVNWindow::TrackTextSelection(int column, int row) {
  TextSelectionRecord& s = TextSelection;
  activation_tick = cell_services_.HeartbeatTicks();
  if (selection_state == kSelectionArmed) {
    s.rows_scrolled = 0;
    s.rows_built = false;
    s.rows.clear();
    s.current_row = anchor_row;
    s.line_width = std::min<uint16_t>(columns, kSharedLineSize);
    s.start_column = s.end_column = 0;
    s.shown_in = this;
  }
  const bool source_view = SourceViewShown();
  // The text of a window row as a whole row of a multi-row selection.
  auto row_text = [&](int window_row) {
    ClearSharedLine();
    int length = std::clamp(FormatLine(window_row), 0, kSharedLineSize);
    std::string text = SharedLineText(0, length);
    if (source_view) text.erase(0, std::min<size_t>(text.size(), kLineNumberColumns));
    return text;
  };
  auto redraw = [&](int content_row) {
    int window_row = content_row - s.rows_scrolled;
    if (window_row < 0 || window_row >= rows) return;
    ClearSharedLine();
    FormatLine(window_row);
    DrawLine(window_row);
  };
  auto end_in_failure = [&] {
    s.rows.clear();
    s.rows_built = false;
    s.shown_in = nullptr;
    selection_state = kSelectionIdle;
    EndSelection();
    RepaintClientArea();
    cell_services_.ShowWarning(QString::fromLatin1(kMemoryErrorTitle),
                               QString::fromUtf8(kMemoryErrorText));
  };

  try {
    if (column == kFinishSelection) {
      selection_state = kSelectionIdle;
      EndSelection();
      std::string text;
      const bool multi = s.rows_built;
      if (multi) {
        for (const std::string& r : s.rows) text += r + "\r\n";
      } else {
        ClearSharedLine();
        FormatLine(anchor_row - s.rows_scrolled);
        text = SharedLineText(s.start_column, s.end_column);
      }
      s.rows.clear();
      s.rows_built = false;
      if (multi) {
        s.shown_in = nullptr;
        RepaintClientArea();
      }
      PutCellTextOnClipboard(cell_services_, text);
      if (!multi) {
        s.start_column = s.end_column = s.line_width;
        redraw(anchor_row);
        s.current_row = 0;
        s.shown_in = nullptr;
      }
      return;
    }

    // One row per pass towards the asked row, until it is reached or the window scrolled.
    for (;;) {
      int wanted = row + s.rows_scrolled;
      int current = s.current_row;
      int next = wanted > current ? current + 1 : wanted < current ? current - 1 : current;
      // The moving end is on the asked row already: a move within that row changes none of the
      // whole rows (only the anchor row's span follows the pointer's column).
      if (next == current && next != anchor_row) break;
      bool scrolled = false;
      if (next != current) {
        int window_row = next - s.rows_scrolled;
        if (window_row >= rows) {
          if (ScrollLineDown() == 0) break;  // nothing more below: the selection stops growing
          ++s.rows_scrolled;
          scrolled = true;
        } else if (window_row < 0) {
          if (ScrollLineUp() == 0) break;
          --s.rows_scrolled;
          scrolled = true;
        }
      }
      if (next == anchor_row) {
        // One row: a word-snapped span of the anchor row.
        bool was_rows = s.rows_built;
        int low = std::min(anchor_row, current), high = std::max(anchor_row, current);
        s.rows.clear();
        s.rows_built = false;
        s.current_row = next;
        if (was_rows)
          for (int r = low; r <= high; ++r)
            if (r != anchor_row) redraw(r);
        ClearSharedLine();
        int window_row = anchor_row - s.rows_scrolled;
        FormatLine(window_row);
        CellSpan span = SnapSelectionSpan(
            SharedLineBuffers.characters, s.line_width, anchor_column, std::max(column, 0),
            [this](uint8_t byte) { return ClassifySelectionChar(byte); });
        s.start_column = static_cast<uint16_t>(span.start);
        s.end_column = static_cast<uint16_t>(span.end);
        DrawLine(window_row);
      } else if (current == anchor_row) {
        // Leaving the anchor row: whole rows from now on.
        s.rows.clear();
        s.rows.push_back(row_text(anchor_row - s.rows_scrolled));
        std::string added = row_text(next - s.rows_scrolled);
        if (next > anchor_row) s.rows.push_back(std::move(added));
        else s.rows.push_front(std::move(added));
        s.rows_built = true;
        s.start_column = 0;
        s.end_column = columns;
        s.current_row = next;
        redraw(anchor_row);
        redraw(next);
      } else if (std::abs(next - anchor_row) > std::abs(current - anchor_row)) {
        std::string added = row_text(next - s.rows_scrolled);
        if (next > anchor_row) s.rows.push_back(std::move(added));
        else s.rows.push_front(std::move(added));
        s.current_row = next;
        redraw(next);
      } else {
        // Back towards the anchor: the moving end's row leaves the text.
        if (current > anchor_row) s.rows.pop_back();
        else s.rows.pop_front();
        s.current_row = next;
        redraw(current);
      }
      if (next == wanted || scrolled) break;
    }
  } catch (const std::bad_alloc&) {
    end_in_failure();
  }
}

void CopyWholePage(TVNWindow* window) {
  if (!window) return;
  window->BeginSelection();
  window->anchor_column = 0;
  window->anchor_row = 0;
  window->selection_state = kSelectionArmed;
  window->TrackTextSelection(0, 0);
  window->selection_state = kPageCopy;
  window->TrackTextSelection(0, window->rows - 1);
  window->selection_state = kSelectionFinishing;
  StepTextSelection(window);
}
