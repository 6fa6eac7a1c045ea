// The character-cell window base: settings, font, grid, placement, painting and the context
// menu.
#include "frontend/qt/cells/tvn_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/icons/program_icons.h"
#include "frontend/qt/cells/selection.h"

SharedLineBuffersRecord SharedLineBuffers;

namespace {

constexpr uint8_t kFixedPitchBit = 0x01;  // the pitch field's fixed-pitch value
constexpr int kDefaultPixelSize = 16;
constexpr int kMenuTickGap = 3;  // a second menu within this many ticks is ignored
constexpr int kWheelNotch = 120;  // the wheel's turn of one notch, in eighths of a degree
// The screen a window is bounded to before the platform has reported any.
constexpr int kFallbackScreenWidth = 1280;
constexpr int kFallbackScreenHeight = 1024;

// The child window whose activation was handled last and that has not been deactivated since
// (but with the frame's window).
TVNWindow* LastActivatedChild = nullptr;

uint16_t ShiftWordOf(Qt::KeyboardModifiers modifiers) {
  uint16_t word = 0;
  if (modifiers & Qt::ShiftModifier) word |= 1;
  if (modifiers & Qt::AltModifier) word |= 8;
  if (modifiers & Qt::ControlModifier) word |= 16;
  return word;
}

QString FaceNameOf(const WindowSettingsRecord& record) {
  size_t length = strnlen(record.face_name, sizeof record.face_name);
  return QString::fromStdString(CellTextToUtf8(std::string_view(record.face_name, length)));
}

bool FaceInstalled(const QString& face) {
  if (face.isEmpty()) return false;
  const QStringList families = QFontDatabase::families();
  return std::any_of(families.begin(), families.end(), [&](const QString& family) {
    return family.compare(face, Qt::CaseInsensitive) == 0;
  });
}

QFont MakeFont(const QString& face, const WindowSettingsRecord& record) {
  QFont font(face);
  int height = record.font_height < 0 ? -record.font_height : record.font_height;
  font.setPixelSize(height > 0 ? height : kDefaultPixelSize);
  int weight = record.font_weight > 0 ? std::clamp(record.font_weight, 100, 900) : 400;
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(record.italic != 0);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::TypeWriter);
  font.setKerning(false);
  return font;
}

// The largest extent of any screen: no window needs more to be seen whole.
QSize LargestScreenSize() {
  QSize largest;
  for (const QScreen* screen : QGuiApplication::screens())
    largest = largest.expandedTo(screen->geometry().size());
  return largest.isEmpty() ? QSize(kFallbackScreenWidth, kFallbackScreenHeight) : largest;
}

}  // namespace

QColor CellColour(int32_t colour_ref) {
  uint32_t c = static_cast<uint32_t>(colour_ref);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

bool HasFixedAdvances(const QFont& font) {
  QFontMetrics metrics(font);
  int advance = metrics.horizontalAdvance(QLatin1Char('M'));
  if (advance <= 0) return false;
  for (char16_t c = 0x21; c < 0x7F; ++c)
    if (metrics.horizontalAdvance(QChar(c)) != advance) return false;
  // A full-width character (the hiragana A) takes two cells.
  return metrics.horizontalAdvance(QChar(char16_t{0x3042})) == 2 * advance;
}

QFont CellFontOf(const WindowSettingsRecord& record) {
  QString face = FaceNameOf(record);
  if (FaceInstalled(face)) {
    QFont font = MakeFont(face, record);
    if (HasFixedAdvances(font)) return font;
  }
  return MakeFont(QString::fromLatin1(kDefaultCellFace), record);
}

// ---- the client view ----

TCellView::TCellView(TVNWindow* window) : QWidget(window), window_(window) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the back buffer covers every pixel
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMouseTracking(false);
}

void TCellView::paintEvent(QPaintEvent* event) {
  if (!window_) return;
  QPainter painter(this);
  const QImage& buffer = window_->back_buffer_;
  QRect area = event->rect();
  if (!buffer.isNull()) painter.drawImage(area.topLeft(), buffer, area);
  // What lies beyond the buffer (the view grew and the window has not redrawn yet) shows the
  // background colour.
  QRegion rest = QRegion(area).subtracted(QRegion(buffer.rect()));
  if (!rest.isEmpty()) {
    QColor background = CellColour(window_->colours().a);
    for (const QRect& r : rest) painter.fillRect(r, background);
  }
}

void TCellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (window_) window_->ClientResized(size());
}

bool TCellView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // The engine owns the keyboard: a key goes to the window rather than to a shortcut, but
      // Alt with a letter (no Ctrl) stays the menu bar's, as system keys do.
      auto* key = static_cast<QKeyEvent*>(event);
      Qt::KeyboardModifiers mods = key->modifiers();
      bool menu_key = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) &&
                      key->key() != Qt::Key_F10 && key->key() != Qt::Key_F6;
      if (!menu_key) {
        event->accept();
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      // Tab and Backtab are keys of the engine, not focus moves.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        keyPressEvent(key);
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::event(event);
}

void TCellView::keyPressEvent(QKeyEvent* event) {
  if (!window_) return;
  window_->HandleKeyDown(event->key(), event->modifiers(), event->isAutoRepeat());
  // The character follows its key, as the typed character follows the key press.
  if (window_ && window_->shift_word != kKeyConsumed && !event->text().isEmpty())
    window_->HandleChar(event->text());
}

void TCellView::inputMethodEvent(QInputMethodEvent* event) {
  if (window_ && !event->commitString().isEmpty()) window_->HandleChar(event->commitString());
  event->accept();
}

void TCellView::mousePressEvent(QMouseEvent* event) {
  if (window_ && window_->cell_services().DownloadActive()) return;
  if (event->button() == Qt::RightButton && window_) {
    window_->HandleRightButton(event->position().toPoint(),
                               (event->modifiers() & Qt::ControlModifier) != 0);
    return;
  }
  if (event->button() == Qt::LeftButton && window_) {
    window_->StartSelection(event->position().toPoint());
    return;
  }
  QWidget::mousePressEvent(event);
}

void TCellView::mouseMoveEvent(QMouseEvent* event) {
  if (window_) window_->HandleMouseMove(event->buttons(), event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

void TCellView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && window_) {
    window_->HandleButtonUp(event->position().toPoint());
    return;
  }
  QWidget::mouseReleaseEvent(event);
}
void TCellView::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
}

void TCellView::wheelEvent(QWheelEvent* event) {
  if (window_) window_->HandleWheel(event);
  event->accept();
}

// ---- the window ----

TVNWindow::TVNWindow(QWidget* client, const QString& title, CellWindowServices& services)
    : JMDIChild(nullptr), cell_services_(services) {
  setWindowTitle(title);
  view_ = new TCellView(this);
  setWidget(view_);
  // The size command of the system menu hands the size to the user: the whole rectangle is
  // recorded from then on. (Its close shortcut, Ctrl+F4, never fires: the client view takes
  // every key but the menu keys before a shortcut can.)
  if (QMenu* menu = systemMenu())
    for (QAction* action : menu->actions()) {
      if (action->text().remove(QLatin1Char('&')) == QLatin1String("Size"))
        connect(action, &QAction::triggered, this, [this] { NoteWindowSized(settings()); });
    }
  if (auto* area = qobject_cast<QMdiArea*>(client)) area->addSubWindow(this);
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            bool was = before.testFlag(Qt::WindowActive);
            bool is = now.testFlag(Qt::WindowActive);
            if (was == is) return;
            const bool outer = frame_activation_only_;
            frame_activation_only_ = FollowsFrameActivation(is);
            HandleActivate(is);
            frame_activation_only_ = outer;
          });
}

TVNWindow::~TVNWindow() {
  // The library's destructors still deactivate and resize what is left of the window: none of
  // that may reach this object any more.
  disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
  if (LastActivatedChild == this) LastActivatedChild = nullptr;
  view_->window_ = nullptr;
  if (TextSelection.SelectionWindow == this) TextSelection.SelectionWindow = nullptr;
  if (TextSelection.shown_in == this) TextSelection.shown_in = nullptr;
  snapshot_characters.clear();
  snapshot_attributes.clear();
  if (kind != kInspectKind) cell_services_.FixedWindowDestroyed();
}

CellRect PlaceWindowWithinScreen(QWidget* window, const CellRect& rect) {
  const QSize screen = LargestScreenSize();
  const BoundedPlacement placed =
      BoundedToScreen(rect.left, rect.top, rect.right, rect.bottom, screen.width(), screen.height());
  window->setGeometry(placed.x, placed.y, placed.width, placed.height);
  return {placed.x, placed.y, placed.x + placed.width, placed.y + placed.height};
}

WindowShow TVNWindow::show_state() const {
  if (isMinimized()) return WindowShow::kMinimised;
  if (isMaximized()) return WindowShow::kMaximised;
  return WindowShow::kNormal;
}

void TVNWindow::BuildFont(const WindowSettingsRecord& record) {
  cell_font_ = CellFontOf(record);
  MeasureFont();
}

void TVNWindow::MeasureFont() {
  QFontMetrics metrics(cell_font_);
  cell_height = metrics.height();
  cell_width = metrics.horizontalAdvance(QLatin1Char('M'));
  FillCharWidths();
}

void TVNWindow::FillCharWidths() {
  std::fill(char_widths.begin(), char_widths.end(), cell_width);
}

void TVNWindow::ApplyWindowSettings(int mode) {
  WindowSettingsRecord& record = settings();
  if (mode == 0) {
    if (kind != kInspectKind) {
      PlaceWindowWithinScreen(this, {record.left, record.top, record.right, record.bottom});
      if (record.show == kShowMinimised) setWindowState(windowState() | Qt::WindowMinimized);
      else if (record.show == kShowMaximised) setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (kind >= 11 && kind <= 13) char_widths.assign(256, 0);
  } else if (mode == 1) {
    cell_services_.CloseTopInspector();
    if (QMdiArea* area = mdiArea())
      if (QMdiSubWindow* active = area->activeSubWindow(); active && active->isMaximized())
        active->showNormal();
    if (record.show == kShowMinimised) {
      if (!isMinimized()) showMinimized();
    } else if (isMinimized()) {
      showNormal();
    }
  }
  if (mode == 0 || mode == 1) {
    BuildFont(record);
    return;
  }
  // Mode 2, in z-order after every window had mode 1. A minimised window stays an icon in the
  // row of icons: given its record's rectangle it would stand there at its full size, still
  // minimised, behind the others. Its record keeps the rectangle it is restored to.
  if (isMinimized()) {
    HandleSize(kSizeRecompute, view_->size());
    return;
  }
  raise();
  if (record.show == kShowMaximised) {
    showMaximized();
  } else if (WindowResizeMode) {
    HandleSize(kSizeRecompute, view_->size());
    return;
  } else {
    PlaceWindowWithinScreen(this, {record.left, record.top, record.right, record.bottom});
  }
  HandleSize(kSizeRecompute, view_->size());
  RepaintClientArea();
}

void TVNWindow::ChangeWindowFont(const QFont& chosen) {
  QFont font = chosen;
  font.setFixedPitch(true);
  font.setStyleHint(QFont::TypeWriter);
  font.setKerning(false);
  cell_font_ = font;
  MeasureFont();
  WindowSettingsRecord& record = settings();
  std::string face = CellTextFromUtf8(font.family().toStdString());
  // The face name is kept whole or not at all: a cut could split a double-byte character.
  if (face.size() < sizeof record.face_name) {
    std::memset(record.face_name, 0, sizeof record.face_name);
    std::memcpy(record.face_name, face.data(), face.size());
  }
  int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
  record.font_height = -pixels;
  record.font_width = cell_width;
  record.font_weight = font.weight();
  record.italic = font.italic() ? 1 : 0;
  record.pitch_and_family = static_cast<uint8_t>(record.pitch_and_family | kFixedPitchBit);
  int minimum = MinimumHeight();
  if (view_->height() < minimum) {
    // The window grows to its minimum client height, its top-left corner kept.
    resize(width(), minimum + (height() - view_->height()));
    RepaintClientArea();
  } else {
    HandleSize(kSizeRecompute, view_->size());
    RepaintClientArea();
  }
}

void TVNWindow::RecordWindowPlacement(uint8_t flag_before) {
  if (recording_ || changing_state_) return;
  WindowSettingsRecord& record = settings();
  if (flag_before != 0xFF) record.flag = flag_before;
  iconic = isMinimized() ? 1 : 0;
  PlacementInput in;
  in.show = show_state();
  QRect g = geometry();
  in.rect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  in.inspector = kind == kInspectKind;
  QSize client = cell_services_.ClientSize();
  if (client.isEmpty() && parentWidget()) client = parentWidget()->size();
  in.client_width = client.width();
  in.client_height = client.height();
  in.resize_mode = WindowResizeMode;
  std::optional<CellRect> move_to =
      dragging_frame_ && flag_before == 0xFF && in.show == WindowShow::kNormal &&
              record.show == kShowNormal && sizing_
          ? RecordBorderDrag(record, in)
          : RecordPlacement(record, in);
  if (move_to) {
    recording_ = true;
    const CellRect placed = PlaceWindowWithinScreen(this, *move_to);
    recording_ = false;
    // The window now stands where the record says; record it as it is.
    RecordPlacement(record, {show_state(), placed, in.inspector, in.client_width,
                             in.client_height, in.resize_mode});
  }
}

void TVNWindow::ResizeBackBuffer(QSize size) {
  if (size.width() <= 0 || size.height() <= 0) {
    back_buffer_ = QImage();
    return;
  }
  if (back_buffer_.size() == size) return;
  QImage buffer(size, QImage::Format_RGB32);
  buffer.fill(CellColour(colours().a));
  if (!back_buffer_.isNull()) {
    QPainter painter(&buffer);
    painter.drawImage(0, 0, back_buffer_);
  }
  back_buffer_ = std::move(buffer);
}

void TVNWindow::ClientResized(QSize size) {
  HandleSize(0, size);
  RepaintClientArea();
}

void TVNWindow::HandleSize(int size_type, QSize client) {
  RecordWindowPlacement();
  if (isMinimized()) return;
  int scroll_bar = style() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  CellGrid grid = ComputeCellGrid(client.width(), client.height(), cell_width, cell_height, kind,
                                  scroll_bar);
  columns = static_cast<uint16_t>(grid.columns);
  rows = static_cast<uint16_t>(grid.rows);
  ResizeBackBuffer(client);
  if (shown_columns_ != columns || shown_rows_ != rows) {
    shown_columns_ = columns;
    shown_rows_ = rows;
    shown_characters_.assign(static_cast<size_t>(columns) * rows, ' ');
    shown_attributes_.assign(static_cast<size_t>(columns) * rows, PlainAttribute());
  }
}

void TVNWindow::RepaintClientArea() {
  if (isMinimized()) return;
  previous_hit_line = 0;
  ResizeBackBuffer(view_->size());
  if (back_buffer_.isNull()) return;
  back_buffer_.fill(CellColour(colours().a));
  for (int row = 0; row < rows; ++row) {
    std::memset(SharedLineBuffers.characters, ' ', kSharedLineSize);
    std::memset(SharedLineBuffers.attributes, kAttributePlain, kSharedLineSize);
    FormatLine(row);
    DrawLine(row);
  }
  view_->update();
}

void TVNWindow::ScrollRowsByOne(int first_row, int end_row, bool down) {
  end_row = std::min<int>(end_row, rows);
  first_row = std::max(first_row, 0);
  if (back_buffer_.isNull() || cell_height <= 0 || end_row - first_row < 2) return;
  const int moved = end_row - first_row - 1;  // rows that keep their image
  const int from = down ? first_row : first_row + 1;
  const int to = down ? first_row + 1 : first_row;
  const QImage image = back_buffer_.copy(0, from * cell_height, back_buffer_.width(),
                                         moved * cell_height);
  {
    QPainter painter(&back_buffer_);
    painter.drawImage(0, to * cell_height, image);
  }
  if (end_row <= shown_rows_ && shown_columns_ > 0) {
    const size_t stride = static_cast<size_t>(shown_columns_);
    std::memmove(shown_characters_.data() + to * stride, shown_characters_.data() + from * stride,
                 moved * stride);
    std::memmove(shown_attributes_.data() + to * stride, shown_attributes_.data() + from * stride,
                 moved * stride * sizeof(uint16_t));
  }
  view_->update(0, first_row * cell_height, back_buffer_.width(),
                (end_row - first_row) * cell_height);
}

int TVNWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  if (size > 0) {
    std::string text = cell_services_.PendingErrorText();
    size_t n = std::min(text.size(), std::min(size - 1, size_t{1024}));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return kAttributePlain;
}

void TVNWindow::Redraw() { RepaintClientArea(); }

int TVNWindow::ScrollLineUp() {
  if (rows > 2) {
    for (int row : {1, 2}) {
      if (row == 2 && !(header_rows > 0 && rows > 3)) break;
      FormatLine(row);
      DrawLine(row);
    }
  }
  return 0;
}

int TVNWindow::ScrollLineDown() {
  if (rows > 2) {
    FormatLine(rows - 2);
    DrawLine(rows - 2);
  }
  return 0;
}

int TVNWindow::FormatLine(int row) { return 0; }

void TVNWindow::DrawLine(int row) {
  int end = columns;
  int start = end, stop = end;
  if (!SelectedColumns(row, &start, &stop)) start = stop = end;
  start = std::clamp(start, 0, end);
  stop = std::clamp(stop, start, end);
  if (start > 0) DrawCells(nullptr, nullptr, row, row + 1, 0, start, 0, false);
  if (stop > start) DrawCells(nullptr, nullptr, row, row + 1, start, stop, 0, true);
  if (end > stop) DrawCells(nullptr, nullptr, row, row + 1, stop, end, 0, false);
}

void TVNWindow::DrawCells(const uint8_t* characters, const uint8_t* attributes, int first_row,
                          int end_row, int first_column, int end_column, int stride,
                          bool selected) {
  if (!characters || !attributes) {
    characters = SharedLineBuffers.characters;
    attributes = SharedLineBuffers.attributes;
    end_row = std::min(end_row, first_row + 1);
    stride = kSharedLineSize;
  }
  // A row array holds `stride` cells (a shared line buffer its 512): never read past it.
  int row_cells = characters == SharedLineBuffers.characters ? kSharedLineSize : stride;
  end_column = std::min(end_column, row_cells);
  if (back_buffer_.isNull() || cell_width <= 0 || cell_height <= 0 || first_row >= end_row ||
      first_column >= end_column || first_column < 0)
    return;
  const CellColours set = colours();
  QColor colour1 = CellColour(set.a);
  QColor colour2 = CellColour(set.b);
  QPainter painter(&back_buffer_);
  painter.setFont(cell_font_);
  int ascent = QFontMetrics(cell_font_).ascent();
  for (int row = first_row; row < end_row; ++row) {
    const uint8_t* chars = characters + static_cast<ptrdiff_t>(row - first_row) * stride;
    const uint8_t* attrs = attributes + static_cast<ptrdiff_t>(row - first_row) * stride;
    int y = row * cell_height;
    bool skip_trail = false;
    int column = first_column;
    while (column < end_column) {
      uint8_t attribute = attrs[column];
      int run_end = column + 1;
      if (selected) run_end = end_column;
      else
        while (run_end < end_column && attrs[run_end] == attribute) ++run_end;
      QColor background = colour1, text = colour2;
      if (selected) {
        background = colour2;
        text = colour1;
      } else {
        AttributeColours(attribute, &background, &text);
      }
      painter.fillRect(column * cell_width, y, (run_end - column) * cell_width, cell_height,
                       background);
      painter.setPen(text);
      bool ended = false;  // the run's text ends at a NUL byte
      for (int c = column; c < run_end; ++c) {
        uint8_t byte = chars[c];
        // A selected run is drawn in one pair of colours; each cell keeps its own attribute.
        uint16_t shown_attribute =
            static_cast<uint16_t>(attrs[c] | (selected ? kDumpSelectedBit : 0));
        uint8_t shown = byte;
        if (byte == 0) ended = true;
        if (ended) shown = ' ';
        if (row < shown_rows_ && c < shown_columns_) {
          size_t at = static_cast<size_t>(row) * shown_columns_ + c;
          shown_characters_[at] = shown;
          shown_attributes_[at] = shown_attribute;
        }
        if (ended) continue;
        if (skip_trail) {
          skip_trail = false;
          continue;
        }
        if (byte == ' ') continue;
        bool pair = IsCellLeadByte(byte) && c + 1 < row_cells;
        QString glyph = pair ? CellGlyph(byte, chars[c + 1]) : CellGlyph(byte);
        if (pair) skip_trail = true;
        painter.drawText(c * cell_width, y + ascent, glyph);
      }
      column = run_end;
    }
    if (!selected && kUnderlineMarkColumn < row_cells &&
        attrs[kUnderlineMarkColumn] == kAttributeUnderline) {
      painter.setPen(colour2);
      int bottom = y + cell_height - 1;
      painter.drawLine(first_column * cell_width, bottom, end_column * cell_width - 1, bottom);
    }
  }
  painter.end();
  view_->update(first_column * cell_width, first_row * cell_height,
                (end_column - first_column) * cell_width, (end_row - first_row) * cell_height);
}

CellColours TVNWindow::colours() const {
  if (own_colours_) return *own_colours_;
  const WindowSettingsRecord& record = settings();
  return {record.colour_a, record.colour_b, record.colour_c};
}

void TVNWindow::AttributeColours(uint8_t attribute, QColor* background, QColor* text) const {
  const CellColours set = colours();
  *background = CellColour(set.a);
  *text = CellColour(set.b);
  if (attribute == kAttributeThird) {
    *text = CellColour(set.c);
  } else if (attribute == kAttributeMarked) {
    *background = CellColour(set.c);
    *text = CellColour(set.a);
  } else if (attribute == kAttributeInverse || attribute == kAttributeInverse2) {
    *background = CellColour(~set.a & 0xFFFFFF);
    *text = CellColour(~set.b & 0xFFFFFF);
  } else if (attribute == kAttributeFound) {
    *background = CellColour(~set.b & 0xFFFFFF);
    *text = CellColour(~set.a & 0xFFFFFF);
  }
}

void TVNWindow::HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) {
  selection_state &= static_cast<uint16_t>(~kJustActivated);
  shift_word = ShiftWordOf(modifiers);
  if (cell_services_.HotKey(qt_key, modifiers)) shift_word = kKeyConsumed;
}

bool TVNWindow::FollowsFrameActivation(bool activated) {
  if (activated) {
    const bool same = LastActivatedChild == this;
    LastActivatedChild = this;
    return same;
  }
  if (!isActiveWindow()) return LastActivatedChild == this;
  if (LastActivatedChild == this) LastActivatedChild = nullptr;
  return false;
}

void TVNWindow::BreakEngineWait() {
  if (!frame_activation_only_) cell_services_.BreakWait();
}

void TVNWindow::HandleActivate(bool activated) {
  BreakEngineWait();
  if (!activated) {
    RepaintClientArea();
    return;
  }
  if (kind != kInspectKind) {
    RaiseZOrder(WindowSettings, kChildWindowKinds, kind);
    cell_services_.CloseTopInspector();
  }
  RepaintClientArea();
  uint16_t hint = static_cast<uint16_t>(0x4000 | (kind > 10 ? 11 : kind));
  cell_services_.NoteActivation(kind, hint);
  previous_hit_line = 0;
  selection_state = kJustActivated;
  activation_tick = cell_services_.HeartbeatTicks();
}

void TVNWindow::HandleRightButton(QPoint client_point, bool ctrl, int key) {
  QMdiArea* area = mdiArea();
  if (area && area->activeSubWindow() != this) {
    cell_services_.ActivateChildWindow(kind);
    return;
  }
  int32_t now = cell_services_.HeartbeatTicks();
  if (now - menu_tick <= kMenuTickGap || selection_state != kSelectionIdle) return;
  QPoint at = client_point;
  if (key == kKeyboardMenuKey) at = QPoint((columns / 3 + 1) * cell_width, (rows / 2 + 1) * cell_height);
  int index = 5;  // the window's own child menu
  if (ctrl && (kind == 12 || kind == 13)) {
    int row = cell_height > 0 ? at.y() / cell_height : 0;
    cell_services_.CodeCursorToRow(row + 1);
    index = 4;  // the Run menu
  }
  // A maximised child puts no entry of its own into this menu bar (its system menu and buttons
  // stand in the bar's corners), so the index is the same while it is maximised.
  QMenu* menu = cell_services_.FramePopup(index);
  menu_tick = now;
  if (menu) menu->exec(view_->mapToGlobal(at));
}

DumpWindow TVNWindow::DumpEntry(const std::string& key, bool active) const {
  DumpWindow entry;
  entry.kind = kind;
  entry.key = key;
  entry.caption = windowTitle().toStdString();
  QRect g = geometry();
  entry.x = g.x();
  entry.y = g.y();
  entry.width = g.width();
  entry.height = g.height();
  entry.state = isHidden()      ? DumpState::kHidden
                : isMinimized() ? DumpState::kMinimised
                : isMaximized() ? DumpState::kMaximised
                                : DumpState::kNormal;
  entry.active = active;
  entry.icon = ProgramIconName(windowIcon());
  entry.plain_attribute = PlainAttribute();
  for (int row = 0; row < shown_rows_; ++row) {
    size_t at = static_cast<size_t>(row) * shown_columns_;
    entry.rows.emplace_back(reinterpret_cast<const char*>(shown_characters_.data() + at),
                            shown_columns_);
    entry.attributes.emplace_back(shown_attributes_.begin() + at,
                                  shown_attributes_.begin() + at + shown_columns_);
  }
  return entry;
}

void TVNWindow::HandleWheel(QWheelEvent* event) {
  event->accept();
  QScrollBar* bar = WheelScrollBar();
  if (!bar) return;
  // A notch is 120 eighths of a degree; a finer wheel adds its turns up to one.
  wheel_rest_ += event->angleDelta().y();
  const int notches = wheel_rest_ / kWheelNotch;
  wheel_rest_ -= notches * kWheelNotch;
  const int steps = notches * QApplication::wheelScrollLines();
  // Turned away from the user the wheel goes up, as the bar's upper arrow does.
  const auto action = steps > 0 ? QAbstractSlider::SliderSingleStepSub
                                : QAbstractSlider::SliderSingleStepAdd;
  for (int i = 0; i < std::abs(steps); ++i) bar->triggerAction(action);
}

void TVNWindow::RouteWheel(QWidget* widget) {
  if (widget) widget->installEventFilter(this);
}

bool TVNWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && qobject_cast<QScrollBar*>(watched)) {
    HandleWheel(static_cast<QWheelEvent*>(event));
    return true;
  }
  return JMDIChild::eventFilter(watched, event);
}

// ---- system events ----

bool TVNWindow::event(QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // A wheel that no part of the window took (the memo's editor at its end) stops here: the
    // MDI client behind would scroll every window.
    event->accept();
    return true;
  }
  if (cell_services_.DownloadActive()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
        return true;  // no activation while a download runs, the click discarded
      default:
        break;
    }
  }
  return JMDIChild::event(event);
}

void TVNWindow::closeEvent(QCloseEvent* event) {
  if (kind == kInspectKind) {
    JMDIChild::closeEvent(event);
    return;
  }
  // A fixed window is never closed: it is minimised, after the close has returned.
  event->ignore();
  QMetaObject::invokeMethod(this, [this] { showMinimized(); }, Qt::QueuedConnection);
}

void TVNWindow::changeEvent(QEvent* event) {
  const bool state_change = event->type() == QEvent::WindowStateChange;
  // A restored window goes back to its record's rectangle, not to where the library kept it
  // from before the minimise: the library's own restore moves it first, and is not recorded.
  const bool outer = changing_state_;
  if (state_change) changing_state_ = true;
  JMDIChild::changeEvent(event);
  changing_state_ = outer;
  if (state_change) {
    RecordWindowPlacement();
    // An MDI child's state carries its activation too: only a change of the show state
    // (minimised, maximised, restored) can give the client a new size. An engine window's new
    // grid lays the engine's panes out again and draws them anew, which an activation must not
    // do (it would drop the code pane's marks and redraw the line being typed).
    const Qt::WindowStates old_state = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const bool shown_differently = ((old_state ^ windowState()) & ~Qt::WindowActive) != 0;
    // A minimise is a size change too: the grid stays, but the window's size handler learns of
    // it (a current code window hands the pane over to its twin).
    if (shown_differently) HandleSize(kSizeRecompute, view_->size());
  }
}

void TVNWindow::moveEvent(QMoveEvent* event) {
  JMDIChild::moveEvent(event);
  if (recording_) return;
  NoteWindowMoved(settings());
  RecordWindowPlacement();
}

void TVNWindow::resizeEvent(QResizeEvent* event) {
  sizing_ = dragging_frame_;
  JMDIChild::resizeEvent(event);
  if (!recording_) RecordWindowPlacement();
  sizing_ = false;
}

void TVNWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_frame_ = true;
  JMDIChild::mousePressEvent(event);
}

void TVNWindow::mouseReleaseEvent(QMouseEvent* event) {
  JMDIChild::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) dragging_frame_ = false;
}
