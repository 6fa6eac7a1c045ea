// The engine screen windows' base: the key bridge, the caret cell, the pane sizes and the rows.
#include "frontend/qt/windows/main_window.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/window_side.h"
#include "frontend/qt/cells/cell_text.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/window_side/engine_session.h"
#include "platform/text_encoding.h"

// Carries keys, scrolling, focus and size changes from Qt to the text-screen engine and paints the
// engine's screen cells back. Input is written into the shared KeyEventRecord, then ProcessKey
// lets the engine run until it waits again and moves the caret. For painting, ScreenRowOf finds
// the screen row behind a window row, FormatLine copies it into SharedLineBuffers and DrawCells
// draws from there. The code and command windows show parts of one screen, split at
// PaneHeights[0]. Activation or focus switches the engine's cursor to the window's pane when it
// stands in the other.
TMainWindow* FocusedEngineWindow = nullptr;

namespace {

constexpr uint16_t kShiftWordCtrlAlt = kAltBit | kCtrlBit;

uint16_t ShiftWordOf(Qt::KeyboardModifiers modifiers) {
  uint16_t word = 0;
  if (modifiers & Qt::ShiftModifier) word |= kShiftBit;
  if (modifiers & Qt::AltModifier) word |= kAltBit;
  if (modifiers & Qt::ControlModifier) word |= kCtrlBit;
  return word;
}

// The bit a modifier key stands for, 0 for any other key.
uint16_t ModifierBitOf(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Shift: return kShiftBit;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return kAltBit;
    case Qt::Key_Control: return kCtrlBit;
    default: return 0;
  }
}

// The focus reasons of a popup menu and of the menu bar, which take the focus for a while and
// give it back to the window they took it from.
bool IsMenuFocus(Qt::FocusReason reason) {
  return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

// The caret: one solid cell that shows the cell below it inverted.
class CaretCell : public QWidget {
 public:
  CaretCell(QWidget* parent, const TVNWindow* window) : QWidget(parent), window_(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The caret is a child of the view, so its geometry is already in view coordinates and picks
    // out the cell beneath it. The copy is inverted, leaving the back buffer as it was.
    QImage cell = window_->back_buffer().copy(geometry());
    if (cell.isNull()) return;
    cell.invertPixels();
    painter.drawImage(0, 0, cell);
  }

 private:
  const TVNWindow* window_;
};

}  // namespace

// The order of the tests is the rule: Escape, Home, End and F10 are answered before the
// `restricted` gate and so map in every state. Alt+F10 opens the menu only with Alt alone; with
// Ctrl+Alt it is the plain F10 code.
EngineWindowKey MapEngineWindowKey(int qt_key, uint16_t shift_word, bool restricted) {
  using K = EngineWindowKey;
  auto code = [](uint16_t value) { return K{K::kKeyCode, value}; };
  if (qt_key == Qt::Key_Escape) return K{K::kCharacter, kEsc};
  if (qt_key == Qt::Key_Home || qt_key == Qt::Key_Clear) return code(kKeyHome);
  if (qt_key == Qt::Key_End || qt_key == Qt::Key_Help) return code(kKeyEnd);
  if (qt_key == Qt::Key_F10) {
    if (!restricted && shift_word == kAltBit) return K{K::kContextMenu, 0};
    return code(kKeyF10);
  }
  if (restricted) {
    // Go, Come and Trace still reach a running engine from a minimised window.
    if (qt_key == Qt::Key_F5 || qt_key == Qt::Key_F7 || qt_key == Qt::Key_F8)
      return code(static_cast<uint16_t>(kKeyF1 + (qt_key - Qt::Key_F1)));
    return K{};
  }
  struct Entry {
    int qt;
    uint16_t engine;
  };
  static constexpr Entry kTable[] = {
      {Qt::Key_PageUp, kKeyPageUp}, {Qt::Key_PageDown, kKeyPageDown}, {Qt::Key_Up, kKeyUp},
      {Qt::Key_Left, kKeyLeft},     {Qt::Key_Right, kKeyRight},       {Qt::Key_Down, kKeyDown},
      {Qt::Key_Insert, kKeyInsert}, {Qt::Key_Delete, kKeyDelete},
  };
  for (const Entry& entry : kTable)
    if (entry.qt == qt_key) return code(entry.engine);
  // Needs the engine's codes for F1 to F9 to be consecutive, as Qt's are: F7 becomes kKeyF1 + 6.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F9)
    return code(static_cast<uint16_t>(kKeyF1 + (qt_key - Qt::Key_F1)));
  return K{};
}

// Works by code point, so a character outside the BMP is one character and counts once when it has
// no CP932 form. Control characters and DEL are dropped without being counted. The count is added
// to, never reset, so the caller starts it at 0.
std::string TextToCp932(const QString& text, int* unconvertible) {
  std::string bytes;
  const std::u32string characters = text.toStdU32String();
  for (char32_t c : characters) {
    if (c < 0x20 || c == 0x7F) continue;
    std::string one;
    QString single = QString::fromUcs4(&c, 1);
    if (vplatform::Utf8ToCp932Exact(single.toStdString(), &one) && !one.empty()) {
      bytes += one;
    } else if (unconvertible) {
      ++*unconvertible;
    }
  }
  return bytes;
}

std::string TypedBytes(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text,
                       int* unconvertible) {
  bool ctrl = modifiers & Qt::ControlModifier;
  bool alt = modifiers & Qt::AltModifier;
  // With Alt (and without Ctrl) a key is the menu's, with Ctrl and Alt a window hot key's.
  if (alt) return {};
  if (ctrl) {
    // Ctrl with a letter is the control character of its place in the alphabet: Ctrl+C gives 3,
    // Ctrl+Z gives 26. Shift makes no difference, and Ctrl with another key types nothing.
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
      return std::string(1, static_cast<char>(qt_key - Qt::Key_A + 1));
    return {};
  }
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return std::string(1, static_cast<char>(kReturn));
    case Qt::Key_Backspace: return std::string(1, static_cast<char>(kBackspace));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return std::string(1, static_cast<char>(kTab));
    case Qt::Key_Escape: return {};  // the key itself is ESC
    default: return TextToCp932(text, unconvertible);
  }
}

// The inverse of ScreenRowOf. With code_rows 20, screen rows 1 to 18 are the code window's rows 0
// to 17 and screen row 20 is the command window's row 0. Rows 0 and 19 belong to neither and give
// -1.
int EngineRowToWindowRow(bool command_window, int screen_row, int code_rows) {
  if (command_window) return screen_row >= code_rows ? screen_row - code_rows : -1;
  return screen_row >= 1 && screen_row <= code_rows - 2 ? screen_row - 1 : -1;
}

TMainWindow::TMainWindow(QWidget* client, const QString& title, WindowServices& services,
                         int window_kind)
    : TVNWindow(client, title, services), services_(services) {
  kind = static_cast<int16_t>(window_kind);
  caret_ = new CaretCell(view(), this);
  // The client area and the vertical scroll bar beside it (range 0 to 1000): the grid is the
  // client's width without the bar.
  auto* frame = new QWidget;
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view(), 1);
  scroll_bar_ = new QScrollBar(Qt::Vertical, frame);
  scroll_bar_->setObjectName("verticalScrollBar");
  scroll_bar_->setRange(0, kEngineScrollRange);
  scroll_bar_->setPageStep(kEngineScrollRange / 10);
  scroll_bar_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(scroll_bar_);
  // Focus given to the frame passes on to the view, where the event filter listens; without it
  // keys could end up on a widget that doesn't forward them.
  frame->setFocusProxy(view());
  setWidget(frame);
  connect(scroll_bar_, &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollBarAction(action); });
  // A drag sends kWindowThumbTrack for its moves through ScrollBarAction; the release adds one
  // kWindowThumb with the final position.
  connect(scroll_bar_, &QScrollBar::sliderReleased, this, [this] {
    HandleVScroll(kWindowThumb, static_cast<uint16_t>(scroll_bar_->sliderPosition()));
  });
  RouteWheel(scroll_bar_);
  ApplyWindowSettings(0);
  view()->installEventFilter(this);
}

TMainWindow::~TMainWindow() {
  // The global must not outlive the window, since other windows compare themselves with it.
  if (FocusedEngineWindow == this) FocusedEngineWindow = nullptr;
  view()->removeEventFilter(this);
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        // The key, then the characters it types, each its own key record.
        auto* key = static_cast<QKeyEvent*>(event);
        HandleKeyDown(key->key(), key->modifiers(), key->isAutoRepeat());
        TypeKeyText(key->key(), key->modifiers(), key->text());
        // Returning true ends the key here: neither the view nor the base filter handles it a
        // second time. Focus events break out instead and go on to the base class.
        return true;
      }
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The releases of an auto-repeated key come with every repeat: only the last counts.
        if (!key->isAutoRepeat()) HandleKeyUp(key->key(), key->modifiers());
        return true;
      }
      case QEvent::FocusIn: {
        // The focus that comes back with the frame's own activation, or from a popup menu or the
        // menu bar (which kept it after its menu closed until a click gave it back), moves to
        // no other window: a command the engine runs goes on.
        const bool outer = frame_activation_only_;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        frame_activation_only_ = reason == Qt::ActiveWindowFocusReason || IsMenuFocus(reason) ||
                                 focus_lent_to_menu_;
        focus_lent_to_menu_ = false;
        HandleSetFocus();
        frame_activation_only_ = outer;
        break;
      }
      case QEvent::FocusOut:
        focus_lent_to_menu_ = IsMenuFocus(static_cast<QFocusEvent*>(event)->reason());
        HandleKillFocus();
        break;
      default: break;
    }
  }
  return TVNWindow::eventFilter(watched, event);
}

// Input handlers fill KeyEventRecord before they call this; activation and focus call it after
// switching panes, with no key of their own. The engine may finish during the run, and then
// neither the caret nor the title is touched.
void TMainWindow::ProcessKey() {
  services_.ResumeUntilWait();
  if (ExitRequest != 0 || EngineSession::Finished()) return;
  PlaceCaret();
  services_.UpdateCodeTitle();
}

// True while the window is minimised or a selection is in progress. The kJustActivated bit is
// masked out, so a window that was merely activated still takes all keys.
bool TMainWindow::restricted() const {
  return isMinimized() ||
         (selection_state & static_cast<uint16_t>(~kJustActivated)) != kSelectionIdle;
}

void TMainWindow::HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) {
  // The pressed key's own bit is added because the modifiers reported with a press of Shift itself
  // may not include it yet. HandleKeyUp removes the bit in the same way.
  tracked_shift_ = static_cast<uint16_t>(ShiftWordOf(modifiers) | ModifierBitOf(qt_key));
  drop_typed_text_ = false;
  if (PendingInput) {
    // Any key cancels the text being typed into the engine, and is itself dropped.
    PendingInput = nullptr;
    // eventFilter calls TypeKeyText next for the same press; this flag makes it drop the text, or
    // the cancelling key's character would still reach the engine.
    drop_typed_text_ = true;
    return;
  }
  TVNWindow::HandleKeyDown(qt_key, modifiers, repeat);
  // TypeKeyText tests the same value, so a key marked as consumed sends neither its code nor its
  // text.
  if (shift_word == kKeyConsumed) return;
  bool limited = restricted();
  if (!limited) SetCaretVisible(true);
  EngineWindowKey key = MapEngineWindowKey(qt_key, shift_word, limited);
  switch (key.kind) {
    case EngineWindowKey::kNothing: return;
    case EngineWindowKey::kContextMenu: OpenMenuAtCaret(); return;
    case EngineWindowKey::kCharacter: KeyEventRecord.Character = key.value; break;
    case EngineWindowKey::kKeyCode: KeyEventRecord.KeyCode = key.value; break;
  }
  KeyEventRecord.ShiftBits = shift_word;
  ProcessKey();
}

void TMainWindow::TypeKeyText(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (drop_typed_text_) {
    drop_typed_text_ = false;
    return;
  }
  if (shift_word == kKeyConsumed || restricted()) return;
  int unconvertible = 0;
  std::string bytes = TypedBytes(qt_key, modifiers, text, &unconvertible);
  TypeBytes(bytes, unconvertible);
}

void TMainWindow::HandleChar(const QString& text) {
  // An input method's commit: the text alone, without a key.
  if (restricted()) return;
  int unconvertible = 0;
  std::string bytes = TextToCp932(text, &unconvertible);
  TypeBytes(bytes, unconvertible);
}

// Each byte is a record of its own with its own engine run, so a double-byte character arrives as
// two: the lead byte, then the trail byte. The beeps for lost characters come before any byte is
// sent.
void TMainWindow::TypeBytes(const std::string& bytes, int unconvertible) {
  // A character without a CP932 form is not typed: the user hears it.
  for (int i = 0; i < unconvertible; ++i) Beep();
  for (char byte : bytes) TypeByte(static_cast<uint8_t>(byte));
}

void TMainWindow::TypeByte(uint8_t byte) {
  // The shift bits of the keys held go with every record.
  KeyEventRecord.ShiftBits = tracked_shift_;
  // The byte is sign-extended to 16 bits: 0x41 stays 0x0041, while 0x82 becomes 0xFF82.
  KeyEventRecord.Character = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byte)));
  ProcessKey();
}

void TMainWindow::HandleKeyUp(int qt_key, Qt::KeyboardModifiers modifiers) {
  tracked_shift_ = static_cast<uint16_t>(ShiftWordOf(modifiers) & ~ModifierBitOf(qt_key));
  shift_word = tracked_shift_;
  // When a release leaves exactly Ctrl and Alt held, the engine isn't told; any other release
  // sends a record with the remaining shift bits and runs the engine.
  if (shift_word == kShiftWordCtrlAlt) return;
  KeyEventRecord.ShiftBits = shift_word;
  ProcessKey();
}

void TMainWindow::OpenMenuAtCaret() {
  int column = caret_column_ == kNoCaret ? 0 : caret_column_;
  int row = caret_row_ == kNoCaret ? 0 : caret_row_;
  QPoint at((column + 1) * cell_width, (row + 1) * cell_height);
  // caret_row_ is an engine screen row, one more than the code window's own row, so this is
  // already the lower edge of the caret's cell: screen row 5 is window row 4, which ends at 5 *
  // cell_height.
  if (is_code_window()) at.setY(row * cell_height);
  HandleRightButton(at, false);
}

// Scrolling reaches the engine as a key code, with SenderKind naming the window it came from. The
// position goes into every record, though line and page commands carry their meaning in the code
// itself.
void TMainWindow::HandleVScroll(uint16_t command, uint16_t position) {
  KeyEventRecord.ThumbPosition = position;
  KeyEventRecord.KeyCode = command;
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  ProcessKey();
}

void TMainWindow::ScrollBarAction(int action) {
  uint16_t command = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: command = kWindowLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: command = kWindowLineDown; break;
    case QAbstractSlider::SliderPageStepSub: command = kWindowPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: command = kWindowPageDown; break;
    case QAbstractSlider::SliderToMinimum: command = kWindowTop; break;
    case QAbstractSlider::SliderToMaximum: command = kWindowBottom; break;
    case QAbstractSlider::SliderMove: command = kWindowThumbTrack; break;
    default: return;
  }
  // Must be read before the thumb is put back below, which overwrites the slider position.
  const int position = scroll_bar_->sliderPosition();
  // Qt has moved the thumb by its own step already: it goes back until the engine reports.
  if (command != kWindowThumbTrack) scroll_bar_->setSliderPosition(thumb_);
  HandleVScroll(command, static_cast<uint16_t>(position));
}

void TMainWindow::SetScrollThumb(int per_mille) {
  thumb_ = std::clamp(per_mille, 0, kEngineScrollRange);
  // While the user holds the thumb only thumb_ is updated, so an engine report can't pull the bar
  // away from the mouse.
  if (!scroll_bar_->isSliderDown()) scroll_bar_->setSliderPosition(thumb_);
}

int TMainWindow::ScrollLineUp() {
  KeyEventRecord.KeyCode = kWindowLineUp;
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  // The engine answers in bit 0. The value set here is masked away after the run, so 0x8001
  // becomes 1 and the window scrolls too, while an untouched 0x8000 becomes 0 and the base class's
  // step is skipped.
  ScrollFeedback = 0x8000;
  ProcessKey();
  ScrollFeedback &= 1;
  if (ScrollFeedback == 0) return 0;
  TVNWindow::ScrollLineUp();
  return 1;
}

// The same exchange as ScrollLineUp with the down command; a change to how ScrollFeedback is read
// has to be made in both.
int TMainWindow::ScrollLineDown() {
  KeyEventRecord.KeyCode = kWindowLineDown;
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  ScrollFeedback = 0x8000;
  ProcessKey();
  ScrollFeedback &= 1;
  if (ScrollFeedback == 0) return 0;
  TVNWindow::ScrollLineDown();
  return 1;
}

// A new selection first takes away the engine's line mark, and EndSelection sets it again. The
// command window sends neither.
void TMainWindow::BeginSelection() {
  if (is_command_window()) return;
  KeyEventRecord.KeyCode = kWindowUnmarkLine;
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  ProcessKey();
}

void TMainWindow::EndSelection() {
  if (is_command_window()) return;
  KeyEventRecord.KeyCode = kWindowMarkLine;
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
  ProcessKey();
}

void TMainWindow::StartSelection(QPoint point) {
  // The caret is hidden before the base class starts the selection, because SetCaretVisible does
  // nothing once selection_state has left idle. HandleButtonUp keeps the opposite order for the
  // same reason.
  SetCaretVisible(false);
  TVNWindow::StartSelection(point);
}

void TMainWindow::HandleButtonUp(QPoint point) {
  TVNWindow::HandleButtonUp(point);
  SetCaretVisible(true);
}

// Gives -1 for a row with no screen row behind it. With PaneHeights[0] at 20, code window row 0 is
// screen row 1 and row 17 is row 18, while row 18 gives -1; command window row 0 is screen row 20.
// Both are also kept within the buffer's rows.
int TMainWindow::ScreenRowOf(int row) const {
  if (!ScreenBuffer || row < 0 || row >= rows) return -1;
  int code_rows = PaneHeights[0];
  if (is_command_window()) {
    int screen_row = code_rows + row;
    return screen_row < ScreenRows && screen_row < kScreenBufferRows ? screen_row : -1;
  }
  int screen_row = row + 1;
  return screen_row <= code_rows - 2 && screen_row < kScreenBufferRows ? screen_row : -1;
}

// Returns the text's length in cells, at most `columns`, though one more cell may be filled.
// Without a screen row it returns 0 and leaves the shared buffers untouched, so a caller that
// draws from them must blank them first.
int TMainWindow::FormatLine(int row) {
  int screen_row = ScreenRowOf(row);
  if (screen_row < 0) return 0;
  // One cell past the last column, so that a double-byte character at the right edge keeps its
  // trail byte and is drawn whole.
  int n = std::min<int>({columns + 1, ScreenColumns, kScreenBufferColumns, kSharedLineSize});
  const ConsoleCell* cells = ScreenBuffer + screen_row * kScreenBufferColumns;
  for (int c = 0; c < n; ++c) {
    SharedLineBuffers.characters[c] = cells[c].character ? cells[c].character : ' ';
    // A cell the engine never wrote is a plain blank.
    SharedLineBuffers.attributes[c] = cells[c].attribute ? cells[c].attribute : kAttributePlain;
  }
  // The text ends at the start of its trailing run of blanks and control bytes.
  int length = std::min<int>(n, columns);
  // Only plain cells are trimmed: a blank in another attribute has a visible colour and keeps the
  // line that long.
  while (length > 0 && SharedLineBuffers.characters[length - 1] < 0x21 &&
         SharedLineBuffers.attributes[length - 1] == kAttributePlain)
    --length;
  return length;
}

// `top` and `bottom` are engine screen rows, `left` and `right` are columns, and both ends are
// exclusive. Window rows whose screen row lies outside are skipped.
void TMainWindow::PaintEngineRect(int left, int top, int right, int bottom) {
  if (isMinimized() || left >= right || top >= bottom) return;
  right = std::min<int>(right, columns);
  // Set when the cell just left of the rectangle holds a lead byte, so that its character is drawn
  // whole; it then stays set for the rows below. Drawing restarts at column 0 rather than one cell
  // back because CP932 trail bytes can have the values of lead bytes.
  bool from_start = false;
  for (int row = 0; row < rows; ++row) {
    int screen_row = ScreenRowOf(row);
    if (screen_row < top || screen_row >= bottom) continue;
    // FormatLine fills only the columns it needs; blanking first keeps the previous row's cells
    // from showing up beyond them.
    std::memset(SharedLineBuffers.characters, ' ', kSharedLineSize);
    std::memset(SharedLineBuffers.attributes, kAttributePlain, kSharedLineSize);
    FormatLine(row);
    if (!from_start && left > 0 && left <= kSharedLineSize &&
        IsCellLeadByte(SharedLineBuffers.characters[left - 1]))
      from_start = true;
    int start = from_start ? 0 : left;
    if (start >= right) continue;
    // The selected columns keep their colours inside the rectangle too.
    int selected_start = right, selected_end = right;
    // The row is drawn in up to three runs: before, inside and after the selection. For columns 10
    // to 40 with 5 to 20 selected, the runs are none, 10 to 20 selected and 20 to 40 plain.
    // Without a selection both bounds equal `right`, and the first run covers everything.
    if (SelectedColumns(row, &selected_start, &selected_end)) {
      selected_start = std::clamp(selected_start, start, right);
      selected_end = std::clamp(selected_end, selected_start, right);
    } else {
      selected_start = selected_end = right;
    }
    if (selected_start > start) DrawCells(nullptr, nullptr, row, row + 1, start, selected_start, 0, false);
    if (selected_end > selected_start)
      DrawCells(nullptr, nullptr, row, row + 1, selected_start, selected_end, 0, true);
    if (right > selected_end) DrawCells(nullptr, nullptr, row, row + 1, selected_end, right, 0, false);
  }
}

// Compares the cells the window shows with the engine's screen and describes the first difference;
// an empty string means that they agree or that there is nothing to compare. Zero characters and
// attributes count as plain blanks, as in FormatLine, or unwritten cells would be reported.
std::string TMainWindow::RowNotFollowingScreen() const {
  if (isMinimized() || back_buffer().isNull() || !ScreenBuffer) return {};
  const DumpWindow shown = DumpEntry("", false);
  for (size_t row = 0; row < shown.rows.size(); ++row) {
    const int screen_row = ScreenRowOf(static_cast<int>(row));
    const std::string& characters = shown.rows[row];
    const std::vector<uint16_t>& attributes = shown.attributes[row];
    for (size_t c = 0; c < characters.size(); ++c) {
      uint8_t character = ' ';
      uint8_t attribute = kAttributePlain;
      if (screen_row >= 0 && c < kScreenBufferColumns) {
        const ConsoleCell& cell = ScreenBuffer[screen_row * kScreenBufferColumns + c];
        if (cell.character) character = cell.character;
        if (cell.attribute) attribute = cell.attribute;
      }
      // The selection belongs to the window and not to the engine's screen, so its bit is removed
      // before the comparison.
      const uint16_t shown_attribute =
          static_cast<uint16_t>((c < attributes.size() ? attributes[c] : kAttributePlain) &
                                ~kDumpSelectedBit);
      if (static_cast<uint8_t>(characters[c]) == character && shown_attribute == attribute)
        continue;
      char line[160];
      std::snprintf(line, sizeof line,
                    "window row %zu column %zu shows %02X:%02X, screen row %d holds %02X:%02X; "
                    "the row shows \"",
                    row, c, static_cast<uint8_t>(characters[c]), shown_attribute, screen_row,
                    character, attribute);
      // The row texts are appended as strings because their length varies; only the fixed text and
      // the numbers go through `line`.
      std::string text = line + characters + "\", the screen \"";
      if (screen_row >= 0) {
        for (size_t k = 0; k < characters.size() && k < kScreenBufferColumns; ++k) {
          const uint8_t byte = ScreenBuffer[screen_row * kScreenBufferColumns + k].character;
          text += static_cast<char>(byte ? byte : ' ');
        }
      }
      return text + "\"";
    }
  }
  return {};
}

void TMainWindow::AttributeColours(uint8_t attribute, QColor* background, QColor* text) const {
  const WindowSettingsRecord& record = settings();
  QColor colour1 = CellColour(record.colour_a);
  QColor colour2 = CellColour(record.colour_b);
  QColor colour3 = CellColour(record.colour_c);
  switch (attribute) {
    case 0x03: *background = colour1; *text = colour3; break;
    case 0x20:
    case 0x30: *background = colour3; *text = colour1; break;
    // Both colours are complemented within 24 bits: 0x0000FF becomes 0xFFFF00. The mask clears the
    // top byte, which the complement would otherwise fill.
    case 0x60:
      *background = CellColour(~record.colour_a & 0xFFFFFF);
      *text = CellColour(~record.colour_b & 0xFFFFFF);
      break;
    case 0x70: *background = colour2; *text = colour1; break;
    default: *background = colour1; *text = colour2; break;
  }
}

int TMainWindow::MinimumHeight() const { return 2 * cell_height; }

void TMainWindow::HandleSize(int size_type, QSize client) {
  resizing_ = 1;
  TVNWindow::HandleSize(size_type, client);
  resizing_ = 0;
  // Comes after the base class's size handling because it reports `rows` and `columns`, which have
  // to be those of the new size.
  TellEngineSize();
}

void TMainWindow::TellEngineSize() {
  // A minimised window reports nothing, so the engine keeps the pane size it was last told.
  if (isMinimized()) return;
  int pane_rows = std::min<int>(rows, kEnginePaneMaxRows);
  int pane_columns = std::min<int>(columns, kEnginePaneMaxColumns);
  services_.PaneResized(kind, pane_rows, pane_columns);
}

void TMainWindow::HandleActivate(bool activated) {
  if (activated) {
    BreakEngineWait();
    // CodeCursorMode 0 means that the cursor is in the command pane. The comparison is true for
    // the code window in mode 0 and for the command window in any other mode, the two cases in
    // which the cursor has to change panes.
    bool wrong_pane = (CodeCursorMode == 0) == is_code_window();
    if (wrong_pane) {
      RunUnderWindowTrap([] { ToggleCodeCursor(); });
      ProcessKey();
    }
  }
  TVNWindow::HandleActivate(activated);
}

void TMainWindow::HandleSetFocus() {
  // With this bit set the focus leaves the engine alone: no pane switch, and the window isn't made
  // FocusedEngineWindow, without which PlaceCaret and SetCaretVisible return at once.
  if (PendingErrorId & 0x8000) return;
  BreakEngineWait();
  bool wrong_pane = (CodeCursorMode == 0) == is_code_window();
  if (wrong_pane) {
    RunUnderWindowTrap([] { ToggleCodeCursor(); });
    ProcessKey();
  }
  FocusedEngineWindow = this;
  caret_->resize(std::max(cell_width, 1), std::max(cell_height, 1));
  // Forgetting the last cell makes PlaceCaret set the geometry again even if the engine's caret
  // hasn't moved; otherwise its test for an unchanged cell would return early.
  caret_column_ = caret_row_ = kNoCaret;
  PlaceCaret();
  // Cleared so that SetCaretVisible doesn't take the caret for already shown and skip showing it.
  caret_shown_ = 0;
  if (selection_state == kSelectionIdle || selection_state == kJustActivated) SetCaretVisible(true);
}

void TMainWindow::HandleKillFocus() {
  caret_->hide();
  caret_shown_ = 0;
  if (FocusedEngineWindow == this) FocusedEngineWindow = nullptr;
}

void TMainWindow::PlaceCaret() {
  if (FocusedEngineWindow != this) return;
  if (EngineCaret.column == kNoCaret) return;
  if (EngineCaret.column == caret_column_ && EngineCaret.row == caret_row_) return;
  int row = EngineRowToWindowRow(is_command_window(), EngineCaret.row, PaneHeights[0]);
  if (row < 0) return;  // the caret stands in the other window's pane
  // The cell is remembered in engine screen coordinates, to be compared with EngineCaret next
  // time; only the geometry uses the window's row.
  caret_column_ = EngineCaret.column;
  caret_row_ = EngineCaret.row;
  caret_->setGeometry(EngineCaret.column * cell_width, row * cell_height,
                      std::max(cell_width, 1), std::max(cell_height, 1));
  caret_->update();
}

void TMainWindow::SetCaretVisible(bool show) {
  if (FocusedEngineWindow != this) return;
  if ((selection_state & static_cast<uint16_t>(~kJustActivated)) != kSelectionIdle) return;
  // A missing caret position stops only showing; hiding has to work without one.
  if (show && EngineCaret.column == kNoCaret) return;
  if ((caret_shown_ != 0) == show) return;
  caret_shown_ = show ? 1 : 0;
  caret_->setVisible(show);
}

// `row` plays no part: the text depends on the line number alone, and every result but kNoSuchLine
// is returned as 0.
int TMainWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  return GetCodeLineText(buffer, size, static_cast<uint32_t>(line)) == kNoSuchLine ? kNoSuchLine : 0;
}

bool TMainWindow::SourceViewShown() const {
  return is_code_window() && CodeViewMode == kCodeViewSource;
}
