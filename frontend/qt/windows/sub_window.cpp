// The list window base: cursor, paging, scroll bar, keys, search hit and the child menu.
#include "frontend/qt/windows/sub_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "engine/window_side.h"
#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/cells/selection.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/frame/child_window_table.h"

void RunEngineForWindow(WindowServices& services, const std::function<void()>& work) {
  // A request being served (the refresh that runs this) is not the work's own.
  // What the work asks for while an earlier work's request is served is not served again: a
  // refresh that asked for a refresh would never end.
  static int serving_depth = 0;
  const uint16_t serving = GuiRequest;
  GuiRequest = 0;
  RunUnderWindowTrap(work);
  if (GuiRequest != 0 && serving_depth == 0) {
    ++serving_depth;
    services.ServeRequests();
    --serving_depth;
  }
  GuiRequest = serving;
}

namespace {

// The characters of a control key.
enum ControlCharacter {
  kControlB = 2, kControlC = 3, kControlD = 4, kControlE = 5, kControlF = 6, kControlL = 12,
  kEnter = 13, kControlO = 15, kControlQ = 17, kControlR = 18, kControlS = 19, kControlX = 24,
  kEscape = 27, kTabCharacter = 9,
};
constexpr int kEnterKeyValue = 0xFFFF;
// The run commands of InjectCommandKey.
constexpr uint16_t kRunStep = 1, kRunTrace = 2, kRunGo = 3, kRunBreak = 4;

// The top line that shows `line` a third of the rows down: 0 in the first third, at most the
// last page's top line.
uint32_t TopLineFor(uint32_t line, uint32_t line_count, uint32_t rows) {
  uint32_t third = rows / 3;
  uint32_t top = line > third ? line - third : 0;
  uint32_t last_top = line_count > rows ? line_count - rows : 0;
  return std::min(top, last_top);
}

}  // namespace

TSubWindow::TSubWindow(QWidget* client, const QString& title, WindowServices& services,
                       LineSource* source)
    : TVNWindow(client, title, services), services_(services), source_(source) {
  // The client area and the scroll bar beside it: the grid is the client's, as a window whose
  // scroll bar takes part of its width.
  auto* frame = new QWidget;
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view(), 1);
  scroll_bar_ = new QScrollBar(Qt::Vertical, frame);
  scroll_bar_->setRange(0, 0);
  scroll_bar_->setFocusPolicy(Qt::NoFocus);
  scroll_bar_->hide();
  layout->addWidget(scroll_bar_);
  frame->setFocusProxy(view());
  setWidget(frame);
  connect(scroll_bar_, &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollBarAction(action); });
  connect(scroll_bar_, &QScrollBar::sliderReleased, this,
          [this] { HandleVScroll(ListScroll::kThumbPosition, scroll_bar_->sliderPosition()); });
  RouteWheel(scroll_bar_);
  view()->installEventFilter(this);
  // The menu is there before the window first shows: the client activates a window as it
  // shows, and the frame takes the active window's menu in then.
  ChildMenu();
  AddFindCommands();
}

TSubWindow::~TSubWindow() { view()->removeEventFilter(this); }

void RefreshListWindows() {
  for (QMdiSubWindow* window : ChildWindowTable) {
    auto* list = dynamic_cast<TSubWindow*>(window);
    if (list && !list->isMinimized()) list->Refresh(1);
  }
}

// ---- lines ----

bool TSubWindow::BaseLineText(int line, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  std::string error = services_.PendingErrorText();
  if (!error.empty()) {
    CopyText(buffer, size, error.c_str());
    return true;
  }
  return line < 0 || static_cast<uint32_t>(line) >= line_count;
}

int TSubWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  if (BaseLineText(line, buffer, size)) return kLineNormal;
  uint16_t attribute = source_ ? source_->GetLineText(line, buffer, size) : kNoLine;
  if (attribute == kNoLine) return kNoLine;
  if (row == cursor_row && row != kSearchRow) return kLineCursor;
  return attribute;
}

int TSubWindow::FormatLine(int row) {
  if (row >= rows || row < 0) return 0;
  char text[kLineTextSize];
  int attribute = GetLineText(row, static_cast<int>(top_line + row), text, sizeof text);
  int width = std::min<int>(columns, kSharedLineSize);
  if (attribute == kNoLine) {
    // No line: the row shows the background.
    text[0] = '\0';
    attribute = kLineNormal;
  }
  if (static_cast<uint32_t>(row) + top_line >= line_count && selection_state != kSelectionIdle)
    selection_state = kSelectionIdle;  // a selection never reaches beyond the list
  size_t length = strnlen(text, sizeof text);
  size_t shown = std::min<size_t>(length, static_cast<size_t>(width));
  // A double-byte character whose trail byte lies past the last column is not cut in half: its
  // lead byte's cell stays blank. Characters are found from the row's start, since a trail byte
  // can have a lead byte's value.
  for (size_t at = 0; at < shown;) {
    const bool pair = IsCellLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < length;
    if (pair && at + 1 == shown) shown = at;
    at += pair ? 2 : 1;
  }
  std::memcpy(SharedLineBuffers.characters, text, shown);
  std::memset(SharedLineBuffers.characters + shown, ' ', static_cast<size_t>(width) - shown);
  uint8_t cell_attribute;
  if (attribute == kLineCursor) {
    marker_row = static_cast<uint16_t>(row + 1);
    cell_attribute = focus_flag ? kAttributeInverse2 : kAttributePlain;
  } else {
    cell_attribute = attribute == kLineNormal ? kAttributePlain : kAttributeThird;
  }
  std::memset(SharedLineBuffers.attributes, cell_attribute, static_cast<size_t>(width));
  if (hit_line != 0 && static_cast<uint32_t>(hit_line) == top_line + row + 1)
    MarkSearchHit(hit_column, width);
  return static_cast<int>(length);
}

void TSubWindow::MarkSearchHit(int column, int width) {
  if (width <= 0 || column < 0) return;
  if (column + 1 >= width) {
    int at = width >= 3 ? width - 3 : 0;
    int n = std::min(3, width - at);
    std::memcpy(SharedLineBuffers.characters + at, ">>>", static_cast<size_t>(n));
    std::memset(SharedLineBuffers.attributes + at, kAttributeFound, static_cast<size_t>(n));
  } else {
    int end = std::min<int>(width, column + std::max<int>(hit_length, 1));
    std::memset(SharedLineBuffers.attributes + column, kAttributeFound,
                static_cast<size_t>(end - column));
  }
}

void TSubWindow::DrawListLine(int row) {
  if (Dragging() || row < 0 || row >= rows) return;
  FormatLine(row);
  DrawLine(row);
}

int TSubWindow::MinimumHeight() const {
  if (line_count >= 1 && line_count < static_cast<uint32_t>(header_rows) + 2)
    return static_cast<int>(line_count) * cell_height;
  return (header_rows + 2) * cell_height;
}

// ---- cursor ----

void TSubWindow::SavePosition() {
  saved_top_line = top_line;
  saved_cursor_row = cursor_row;
}

int TSubWindow::CursorDown() {
  if (line_count == 0 || CursorLine() + 1 >= line_count) return 0;
  if (cursor_row + 1 >= rows) ++top_line;
  else ++cursor_row;
  return 0;
}

int TSubWindow::CursorUp() {
  if (cursor_row > header_rows) {
    --cursor_row;
    return 0;
  }
  if (top_line == 0) return 0;
  --top_line;
  return top_line == 0 ? 1 : 0;
}

int TSubWindow::PageDown() {
  if (cursor_row == 0 && header_rows > 0) cursor_row = header_rows;
  uint16_t keep = cursor_row;
  cursor_row = static_cast<uint16_t>(rows > 0 ? rows - 1 : 0);
  int result = 0;
  for (int n = header_rows; n < rows; ++n) result |= CursorDown();
  cursor_row = keep;
  // The list may be shorter than the row the cursor kept.
  if (line_count > 0 && CursorLine() >= line_count)
    cursor_row = static_cast<uint16_t>(line_count - 1 - top_line);
  SavePosition();
  return result;
}

int TSubWindow::PageUp() {
  if (cursor_row == 0 && header_rows > 0) cursor_row = header_rows;
  uint16_t keep = cursor_row;
  cursor_row = header_rows;
  int result = 0;
  for (int n = header_rows; n < rows; ++n) result |= CursorUp();
  cursor_row = keep;
  SavePosition();
  return result;
}

void TSubWindow::Down() {
  if (isMinimized()) return;
  int old_row = cursor_row;
  uint32_t old_top = top_line;
  CursorDown();
  MoveCursorRedraw(old_row, old_top);
}

void TSubWindow::Up() {
  int old_row = cursor_row;
  uint32_t old_top = top_line;
  if (CursorUp() == 1) {
    SavePosition();
    TSubWindow::Refresh(0);
  } else {
    MoveCursorRedraw(old_row, old_top);
  }
}

void TSubWindow::Right() {
  if (column_page_count == 0) return;
  int old_row = cursor_row;
  uint32_t old_top = top_line;
  if (column_page + 1 < column_page_count) {
    ++column_page;
  } else {
    CursorDown();
    if (cursor_row == old_row && top_line == old_top) return;  // the last line: the page stays
    column_page = 0;
  }
  if (ScrollColumns(0) == 0) MoveCursorRedraw(old_row, old_top);
}

void TSubWindow::Left() {
  if (column_page_count == 0) return;
  int old_row = cursor_row;
  uint32_t old_top = top_line;
  if (column_page > 0) {
    --column_page;
  } else {
    CursorUp();
    if (cursor_row == old_row && top_line == old_top) return;
    column_page = static_cast<uint16_t>(column_page_count - 1);
  }
  if (ScrollColumns(0) == 0) MoveCursorRedraw(old_row, old_top);
}

void TSubWindow::MoveCursorRedraw(int old_cursor_row, uint32_t old_top_line) {
  if (line_count == 0) return;
  previous_hit_line = 0;
  const bool by_one = top_line == old_top_line + 1 || old_top_line == top_line + 1;
  if (by_one && cursor_row == old_cursor_row && !Dragging() && rows > header_rows) {
    // The list moved by one line under the cursor held at an edge: the rows below the header
    // move by one row, and only the uncovered row, its neighbour and the cursor line are drawn.
    const bool up = top_line > old_top_line;  // the content moves up
    const int direction = up ? 0 : 2;
    const int first = header_rows, last = rows - 1;
    const int uncovered = up ? last : first;
    // The old cursor line loses its bar first, drawn as it stood (the old top, no cursor), unless
    // the cursor sits on the edge the content moves to, where its row is scrolled away.
    const int old_line = marker_row - 1;
    marker_row = 0;
    if (old_line >= 0 && cursor_row != (up ? first : last)) {
      const uint32_t top = top_line;
      const uint16_t cursor = cursor_row;
      top_line = old_top_line;
      cursor_row = kNoCursorRow;
      DrawListLine(old_line);
      top_line = top;
      cursor_row = cursor;
    }
    if (rows > header_rows + 2) ScrollRowsByOne(first, rows, !up);
    AfterScroll(direction);
    if (last > first) DrawListLine(up ? last - 1 : first + 1);
    // The uncovered row, unless it is the cursor's, which is drawn below.
    if (uncovered != cursor_row) DrawListLine(uncovered);
    UpdateListScrollThumb();
  } else if (top_line != old_top_line) {
    // The list moved under the cursor: every row shows another line.
    marker_row = 0;
    for (int row = 0; row < rows; ++row) DrawListLine(row);
    UpdateListScrollThumb();
  } else if (cursor_row != old_cursor_row && marker_row > 0) {
    // The old cursor line without the bar.
    int old = marker_row - 1;
    marker_row = 0;
    DrawListLine(old);
  }
  if (cursor_row < rows) DrawListLine(cursor_row);
  SavePosition();
}

void TSubWindow::SetCursorToEnd() {
  if (line_count == 0) {
    top_line = 0;
    cursor_row = 0;
  } else if (line_count <= rows) {
    top_line = 0;
    cursor_row = static_cast<uint16_t>(line_count - 1);
  } else {
    top_line = line_count - rows;
    cursor_row = static_cast<uint16_t>(rows > 0 ? rows - 1 : 0);
  }
}

void TSubWindow::Refresh(int recount) {
  cursor_row = saved_cursor_row;
  top_line = saved_top_line;
  if (line_count == 0 || CursorLine() >= line_count) {
    SetCursorToEnd();
    recount = 1;
  }
  // The cursor never enters the header rows while there is a line below them.
  if (cursor_row < header_rows && line_count > header_rows) cursor_row = header_rows;
  if (recount) {
    bool needs_scrolling = line_count > rows || top_line != 0;
    if (!needs_scrolling) {
      scroll_state &= static_cast<uint16_t>(~2u);
      scroll_bar_->hide();
    } else {
      if (scroll_state == 0) scroll_bar_->setRange(0, kListScrollRange);
      scroll_state = kScrollBarShown;
      scroll_bar_->show();
    }
  }
  SavePosition();
  marker_row = 0;
  RepaintClientArea();
  UpdateListScrollThumb();
}

void TSubWindow::UpdateListScrollThumb() {
  if (scroll_state != kScrollBarShown) return;
  // In 64 bits: a list of a whole address space has hundreds of millions of lines.
  uint64_t top = top_line, count = line_count, shown = rows;
  int thumb = kListScrollRange;
  if (top + shown < count) thumb = static_cast<int>(top * kListScrollRange / (count - shown));
  scroll_bar_->setSliderPosition(thumb);
}

void TSubWindow::HandleVScroll(ListScroll request, int position) {
  int result = 0;
  uint64_t count = line_count, shown = rows;
  uint64_t last_top = count > shown ? count - shown : 0;
  switch (request) {
    case ListScroll::kLineUp: ScrollLineUp(); return;
    case ListScroll::kLineDown: ScrollLineDown(); return;
    case ListScroll::kPageUp: result = PageUp(); break;
    case ListScroll::kPageDown: result = PageDown(); break;
    case ListScroll::kThumbPosition: {
      uint64_t at = static_cast<uint64_t>(std::clamp(position, 0, kListScrollRange));
      top_line = static_cast<uint32_t>(last_top * at / kListScrollRange);
      break;
    }
    case ListScroll::kThumbTrack: return;
    case ListScroll::kTop: top_line = 0; break;
    case ListScroll::kBottom: top_line = static_cast<uint32_t>(last_top); break;
  }
  if (count <= shown) top_line = 0;
  SavePosition();
  TSubWindow::Refresh(result);
}

void TSubWindow::ScrollBarAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: HandleVScroll(ListScroll::kLineUp); break;
    case QAbstractSlider::SliderSingleStepAdd: HandleVScroll(ListScroll::kLineDown); break;
    case QAbstractSlider::SliderPageStepSub: HandleVScroll(ListScroll::kPageUp); break;
    case QAbstractSlider::SliderPageStepAdd: HandleVScroll(ListScroll::kPageDown); break;
    case QAbstractSlider::SliderToMinimum: HandleVScroll(ListScroll::kTop); break;
    case QAbstractSlider::SliderToMaximum: HandleVScroll(ListScroll::kBottom); break;
    default: return;  // the thumb is tracked: the position counts when it is let go
  }
  // The bar shows the window's thumb, not the step it took itself.
  UpdateListScrollThumb();
}

int TSubWindow::ScrollLineUp() {
  int old_row = cursor_row;
  uint32_t old_top = top_line;
  cursor_row = header_rows;
  CursorUp();
  if (top_line == old_top) {
    cursor_row = static_cast<uint16_t>(old_row);
    return 0;
  }
  cursor_row = static_cast<uint16_t>(std::min<int>(old_row + 1, rows > 0 ? rows - 1 : 0));
  MoveCursorRedraw(old_row, old_top);
  TVNWindow::ScrollLineUp();
  return 1;
}

int TSubWindow::ScrollLineDown() {
  int old_row = cursor_row;
  uint32_t old_top = top_line;
  cursor_row = static_cast<uint16_t>(rows > 0 ? rows - 1 : 0);
  CursorDown();
  if (top_line == old_top) {
    cursor_row = static_cast<uint16_t>(old_row);
    return 0;
  }
  cursor_row = static_cast<uint16_t>(std::max<int>(old_row - 1, header_rows));
  MoveCursorRedraw(old_row, old_top);
  TVNWindow::ScrollLineDown();
  return 1;
}

void TSubWindow::EndSelection() {
  if (rows > 0 && cursor_row >= rows) cursor_row = static_cast<uint16_t>(rows - 1);
  SavePosition();
}

void TSubWindow::HandleSize(int size_type, QSize client) {
  int before = rows;
  TVNWindow::HandleSize(size_type, client);
  if (max_rows > 0 && rows > max_rows) rows = max_rows;
  if (isMinimized() || rows == 0) return;
  if (sized_rows_ >= 0 && before != rows) {
    if (line_count > rows && cursor_row >= rows) {
      top_line += static_cast<uint32_t>(cursor_row - (rows - 1));
      cursor_row = static_cast<uint16_t>(rows - 1);
    } else if (line_count <= rows) {
      cursor_row = static_cast<uint16_t>(cursor_row + top_line);
      top_line = 0;
    }
    SavePosition();
  }
  sized_rows_ = rows;
  ScrollColumns(1);
  TSubWindow::Refresh(1);
}

// ---- search ----

void TSubWindow::GoToHitLine() {
  if (hit_line <= 0) return;
  uint32_t line = static_cast<uint32_t>(hit_line - 1);
  if (line < top_line + header_rows || line >= top_line + rows) {
    top_line = TopLineFor(line, line_count, rows);
    cursor_row = static_cast<uint16_t>(line - top_line);
    SavePosition();
    TSubWindow::Refresh(0);
  } else {
    int old_row = cursor_row;
    cursor_row = static_cast<uint16_t>(line - top_line);
    MoveCursorRedraw(old_row, top_line);
  }
}

void TSubWindow::Find(int again, bool require_stopped) {
  if (require_stopped && RequireTargetStopped() == 0) return;
  const int found = services_.SearchListLines(this, again, CursorLine(), line_count);
  if (!found) return;
  GoToHitLine();
  // The highlight shows until the next repaint.
  previous_hit_line = hit_line;
  hit_line = 0;
}

// ---- mouse ----

bool TSubWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
          press_point_ = mouse->position().toPoint();
          pressed_ = true;
        }
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && pressed_) {
          pressed_ = false;
          QPoint at = mouse->position().toPoint();
          // A click, not a drag: the press and the release are in one cell, and the press armed
          // the selection (the press that activated the window was swallowed).
          if (selection_state == kSelectionArmed && cell_height > 0 && cell_width > 0 &&
              at.y() / cell_height == press_point_.y() / cell_height &&
              at.x() / cell_width == press_point_.x() / cell_width)
            ClickLine(at);
        }
        break;
      }
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
          pressed_ = false;
          SelectLine(mouse->position().toPoint());
          return true;
        }
        break;
      }
      default: break;
    }
  }
  return TVNWindow::eventFilter(watched, event);
}

void TSubWindow::ClickLine(QPoint point) {
  if (cell_height <= 0 || line_count == 0) return;
  int row = point.y() / cell_height;
  if (row < header_rows || row >= rows) return;
  int old_row = cursor_row;
  uint32_t old_top = top_line;
  // Walk to the clicked row (a row past the list's end stops at its last line).
  while (cursor_row < row) {
    int before = cursor_row;
    CursorDown();
    if (cursor_row == before) break;
  }
  while (cursor_row > row) {
    int before = cursor_row;
    CursorUp();
    if (cursor_row == before) break;
  }
  MoveCursorRedraw(old_row, old_top);
}

void TSubWindow::SelectLine(QPoint point, int key) {
  if (key != kEnterKeyValue && cell_height > 0 && point.y() / cell_height != cursor_row)
    ClickLine(point);
  selection_state = kSelectionIdle;
}

// ---- keys ----

void TSubWindow::HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) {
  TVNWindow::HandleKeyDown(qt_key, modifiers, repeat);
  if (shift_word == kKeyConsumed || Dragging()) return;
  bool ctrl = modifiers & Qt::ControlModifier;
  bool alt = modifiers & Qt::AltModifier;
  if (ctrl && !alt && qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) {
    HandleControlChar(qt_key - Qt::Key_A + 1);
    return;
  }
  switch (qt_key) {
    case Qt::Key_Home:
    case Qt::Key_Clear:
      if (CurrentCodeWindowKind >= 0) ActivateChildWindow(CurrentCodeWindowKind);
      break;
    case Qt::Key_PageUp: TSubWindow::Refresh(PageUp()); break;
    case Qt::Key_PageDown: TSubWindow::Refresh(PageDown()); break;
    case Qt::Key_Left: Left(); break;
    case Qt::Key_Up: Up(); break;
    case Qt::Key_Right: Right(); break;
    case Qt::Key_Down: Down(); break;
    case Qt::Key_Insert:
      if (ctrl) CopyWholePage(this);
      else KeyIns();
      break;
    case Qt::Key_Delete: KeyDel(); break;
    case Qt::Key_F1: KeyF1(); break;
    case Qt::Key_F2: KeyF2(ctrl); break;
    case Qt::Key_F3: KeyF3(); break;
    case Qt::Key_F4: KeyF4(ctrl); break;
    case Qt::Key_F5: KeyF5(); break;
    case Qt::Key_F6: KeyF6(); break;
    case Qt::Key_F7: KeyF7(); break;
    case Qt::Key_F8: KeyF8(); break;
    case Qt::Key_F9: KeyF9(); break;
    case Qt::Key_F10:
      if (alt && !ctrl && !(modifiers & Qt::ShiftModifier)) {
        HandleRightButton(QPoint((columns / 3 + 1) * cell_width, (cursor_row + 1) * cell_height),
                          false);
      } else {
        KeyF10();
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: HandleControlChar(kEnter); break;
    case Qt::Key_Escape: HandleControlChar(kEscape); break;
    case Qt::Key_Tab: HandleControlChar(kTabCharacter); break;
    default: break;
  }
}

void TSubWindow::HandleControlChar(int character) {
  if (Dragging()) return;
  bool prefix = ctrl_q != 0;
  ctrl_q = 0;
  switch (character) {
    case kControlB: CycleChildWindow(1); break;
    case kControlC:
      if (prefix) HandleVScroll(ListScroll::kBottom);
      else TSubWindow::Refresh(PageDown());
      break;
    case kControlD: Right(); break;
    case kControlE: Up(); break;
    case kControlF: Find(0, true); break;
    case kControlL: Find(1, true); break;
    case kEnter: SelectLine(QPoint(0, 0), kEnterKeyValue); break;
    case kControlO: CycleChildWindow(0); break;
    case kControlQ: ctrl_q = 1; break;
    case kControlR:
      if (prefix) HandleVScroll(ListScroll::kTop);
      else TSubWindow::Refresh(PageUp());
      break;
    case kControlS: Left(); break;
    case kControlX: Down(); break;
    case kEscape: InjectCommandKey(kRunBreak); break;
    default: break;
  }
}

void TSubWindow::KeyF1() { ToggleChildZoom(); }
void TSubWindow::KeyF2(bool ctrl) { CycleChildWindow(ctrl ? 1 : 0); }
void TSubWindow::KeyF4(bool ctrl) { Find(ctrl ? 1 : 0, true); }
void TSubWindow::KeyF5() { InjectCommandKey(kRunGo); }
void TSubWindow::KeyF8() { InjectCommandKey(kRunTrace); }
void TSubWindow::KeyF10() { InjectCommandKey(kRunStep); }

// ---- activation ----

void TSubWindow::HandleActivate(bool activated) {
  focus_flag = activated ? 1 : 0;
  TVNWindow::HandleActivate(activated);
}

bool TSubWindow::Dragging() const {
  return selection_state == kSelecting || selection_state == kSelectingBelow ||
         selection_state == kSelectingAbove;
}

void TSubWindow::AddFindCommands() {
  AddCommand({482, {}, {}, [this] { Find(0, false); }, [] { return !TargetRunning(); }, {}});
  AddCommand({483, {}, {}, [this] { Find(1, false); },
              [] { return !TargetRunning() && !FindDialogText().empty(); },
              {}});
}

bool TSubWindow::TargetRunning() { return (TargetRunState & kRunStateRunning) != 0; }

// ---- the child menu ----

void TSubWindow::AddCommand(ListCommand command) {
  commands_.push_back(std::move(command));
  if (menu_) AddMenuEntry(commands_.back());
}

void TSubWindow::AddCommand(ListCommand command, const QString& sub_popup) {
  sub_popups_.emplace_back(command.id, sub_popup);
  AddCommand(std::move(command));
}

void TSubWindow::SetMenuTitle(const QString& title) {
  menu_title_ = title;
  if (menu_) menu_->setTitle(title);
}

void TSubWindow::AddMenuEntry(const ListCommand& command) {
  if (command.text.isEmpty()) return;  // a command with no menu entry
  QMenu* popup = menu_;
  for (const auto& [id, title] : sub_popups_) {
    if (id != command.id) continue;
    popup = nullptr;
    for (QAction* entry : menu_->actions())
      if (entry->menu() && entry->menu()->title() == title) popup = entry->menu();
    if (!popup) popup = menu_->addMenu(title);
  }
  QAction* action = popup->addAction(
      command.key.isEmpty() ? command.text : command.text + QLatin1Char('\t') + command.key);
  action->setData(command.id);
  action->setCheckable(static_cast<bool>(command.checked));
  int id = command.id;
  connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
}

QAction* TSubWindow::CommandAction(int id) const {
  if (!menu_) return nullptr;
  for (QAction* action : menu_->actions()) {
    if (QMenu* popup = action->menu()) {
      for (QAction* item : popup->actions())
        if (item->data().toInt() == id) return item;
    } else if (action->data().toInt() == id) {
      return action;
    }
  }
  return nullptr;
}

QMenu* TSubWindow::ChildMenu() {
  if (!menu_) {
    menu_ = new QMenu(menu_title_, this);
    menu_->setObjectName(QStringLiteral("childMenu"));
    for (const ListCommand& command : commands_) AddMenuEntry(command);
    connect(menu_, &QMenu::aboutToShow, this, [this] {
      BeforeMenuShows();
      for (const ListCommand& command : commands_) {
        QAction* action = CommandAction(command.id);
        // A command without a menu entry still has its enabler asked, as every command of
        // the popup is (an enabler may have work of its own).
        if (!action) {
          if (command.enabled) command.enabled();
          continue;
        }
        action->setEnabled(!command.enabled || command.enabled());
        if (command.checked) action->setChecked(command.checked());
      }
    });
  }
  return menu_;
}

void TSubWindow::showEvent(QShowEvent* event) {
  ChildMenu();
  TVNWindow::showEvent(event);
}

bool TSubWindow::RunCommand(int id) {
  for (const ListCommand& command : commands_) {
    if (command.id != id) continue;
    if (command.run) command.run();
    return true;
  }
  return false;
}

bool TSubWindow::CommandEnabled(int id) {
  for (const ListCommand& command : commands_)
    if (command.id == id) return !command.enabled || command.enabled();
  return false;
}
