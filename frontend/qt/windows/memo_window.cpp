// The Memo window and its editor.
#include "frontend/qt/windows/memo_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/frame/child_window_table.h"
#include "platform/host_files.h"
#include "platform/text_encoding.h"

namespace {

// Holds a one-file text editor that stores its text on disk as CP932 with CR LF line ends and
// edits it as Unicode with bare line feeds. Load and Save convert between the two forms, while
// typed, pasted and input-method text passes a filter that drops characters CP932 cannot hold. An
// empty file name switches storage off: loading, saving and closing then succeed without touching
// the disk. The window owns the menus, colours and warnings and passes menu commands to the
// editor, which in turn calls back to the window for hot keys, the context menu and search
// messages.
constexpr char kEndOfText = 0x1A;  // ^Z
// Subtracting 0x40 from a capital letter's code gives its control code: 'B' is 0x42, so Ctrl+B is
// 2.
constexpr int kControl = 0x40;     // Ctrl+letter types letter - kControl
// The run commands of InjectCommandKey.
constexpr uint16_t kRunStep = 1, kRunTrace = 2, kRunGo = 3, kRunBreak = 4;

// The mask drops flags such as the keypad's, so they don't spoil the comparison. Shift stays in
// the mask, so Ctrl+Alt+Shift gives false.
bool OnlyCtrlAlt(Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  return held == (Qt::ControlModifier | Qt::AltModifier);
}

}  // namespace

// ---- the file's text ----

QString MemoTextFromFile(const std::string& bytes) {
  std::string_view text(bytes);
  // The text ends at the first ^Z, so "ab", 0x1A, "cd" loads as "ab". Searching the raw bytes is
  // sound because 0x1A is never the second byte of a CP932 character.
  if (size_t end = text.find(kEndOfText); end != std::string_view::npos) text = text.substr(0, end);
  QString unicode = QString::fromStdString(vplatform::Cp932ToUtf8(text));
  // The pair has to go first: with the order swapped, each CR LF would turn into two line ends.
  unicode.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  unicode.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return unicode;
}

// Each line is converted whole if it can be, and character by character if not. The break is
// written between lines, not after the last, so "a\nb" becomes a, CR LF, b, and a final line end
// survives as an empty last line.
std::string MemoFileBytes(const QString& text, int* unconvertible) {
  std::string out;
  int missing = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    const std::string utf8 = lines[i].toStdString();
    std::string cp932;
    if (vplatform::Utf8ToCp932Exact(utf8, &cp932)) {
      out += cp932;
      continue;
    }
    // Character by character, so that only those without a CP932 form become '?'.
    for (const QChar* p = lines[i].constData(), *end = p + lines[i].size(); p < end;) {
      // A surrogate pair is taken as one character, so an emoji gives one '?' and counts once; a
      // lone surrogate is tried by itself.
      const int width = p->isHighSurrogate() && p + 1 < end ? 2 : 1;
      std::string one;
      if (vplatform::Utf8ToCp932Exact(QString(p, width).toStdString(), &one)) {
        out += one;
      } else {
        out += '?';
        ++missing;
      }
      p += width;
    }
  }
  if (unconvertible) *unconvertible = missing;
  return out;
}

// Works as MemoFileBytes does on a line, but leaves out what CP932 lacks instead of writing '?',
// and returns Unicode for the editor. `refused` may be null; otherwise it is set on every call, to
// 0 when all the text was kept.
QString MemoTypeableText(const QString& text, int* refused) {
  int left_out = 0;
  QString kept;
  std::string cp932;
  if (vplatform::Utf8ToCp932Exact(text.toStdString(), &cp932)) {
    kept = text;
  } else {
    for (const QChar *p = text.constData(), *end = p + text.size(); p < end;) {
      const int width = p->isHighSurrogate() && p + 1 < end ? 2 : 1;
      const QString one(p, width);
      if (vplatform::Utf8ToCp932Exact(one.toStdString(), &cp932)) kept += one;
      else ++left_out;
      p += width;
    }
  }
  if (refused) *refused = left_out;
  return kept;
}

// ---- the editor ----

TEditMemo::TEditMemo(TMemoWindow* window, const QString& file) : window_(window), file_(file) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setObjectName(QStringLiteral("memoEditor"));
}

bool TEditMemo::Load(QString* error) {
  // No file name means a memo held in memory alone, which counts as loaded.
  if (file_.isEmpty()) return true;
  // A save that was killed before its rename left its new file behind: it goes now.
  vplatform::HostRemoveStaleReplacements(file_.toStdString());
  QFile in(file_);
  if (!in.exists()) {
    setPlainText(QString());
    return true;
  }
  if (!in.open(QIODevice::ReadOnly)) {
    // A memo that cannot be read is not written over either: its notes would be lost.
    if (error) *error = in.errorString();
    file_.clear();
    return false;
  }
  const QByteArray bytes = in.readAll();
  // readAll returns whatever it got, even after a failure, so the error state is checked before
  // the text is used. Clearing the name keeps a later save from replacing the file with a partial
  // text.
  if (in.error() != QFileDevice::NoError) {
    if (error) *error = in.errorString();
    file_.clear();
    return false;
  }
  setPlainText(MemoTextFromFile(bytes.toStdString()));
  document()->setModified(false);
  return true;
}

// On failure the modified flag stays set, so the next CanClose tries the write again.
bool TEditMemo::Save(QString* error) {
  if (file_.isEmpty()) return true;
  const std::string bytes = MemoFileBytes(toPlainText());
  // The new text goes into a new file beside the old one, which takes the old one's place only
  // once every byte is written and on the disk: a full disk or a read-only folder leaves the
  // old memo as it was, and a save killed on the way leaves its file for the next start.
  if (vplatform::HostWriteFileAtomically(file_.toStdString(), bytes.data(), bytes.size()) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  document()->setModified(false);
  return true;
}

// Saves changed text without asking. False means that the write failed, and `error` then says why.
bool TEditMemo::CanClose(QString* error) {
  if (file_.isEmpty() || !document()->isModified()) return true;
  return Save(error);
}

void TEditMemo::ClearAll() {
  // Through the cursor, not clear(): clear() drops the undo history, and a clear followed by
  // the silent save at exit would then wipe the file beyond recall.
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  cursor.removeSelectedText();
  setTextCursor(cursor);
}

bool TEditMemo::CanPaste() const {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasText();
}

// Looks from the caret in the chosen direction and selects the match, without wrapping round at
// the document's end. An empty search text gives false with no message, while a failed search is
// reported through the window's services.
bool TEditMemo::Search() {
  if (search_text.isEmpty()) return false;
  QTextDocument::FindFlags flags;
  if (!search_down) flags |= QTextDocument::FindBackward;
  if (match_case) flags |= QTextDocument::FindCaseSensitively;
  if (find(search_text, flags)) return true;
  window_->cell_services().SearchNotFound();
  return false;
}

// The dialog exchanges its text in CP932, hence the conversion both ways. If it returns false, the
// search text and direction in the editor stay as they were and no search runs.
void TEditMemo::RunFind() {
  std::string text = vplatform::Utf8ToCp932(search_text.toStdString());
  if (!RunFindDialog(window_->window(), &window_->search_direction, &text)) return;
  search_down = (window_->search_direction & kSearchForwardBit) != 0;
  search_text = QString::fromStdString(vplatform::Cp932ToUtf8(text));
  Search();
}

bool TEditMemo::CanFindNext() const { return !FindDialogText().empty(); }

void TEditMemo::RunFindNext() {
  if (!CanFindNext()) return;
  // The text comes from the find dialog, but the direction and case setting are those the editor
  // already holds.
  search_text = QString::fromStdString(vplatform::Cp932ToUtf8(FindDialogText()));
  Search();
}

// Both lower limits matter: a line height of at least 1 avoids dividing by zero, and a very low
// window still counts as one row. A viewport 330 high with lines of 16 gives 20 rows.
int TEditMemo::VisibleRows() const {
  const int line = std::max(fontMetrics().lineSpacing(), 1);
  return std::max(viewport()->height() / line, 1);
}

// A page is one row less than the window shows, so one line stays in view as overlap: 20 rows give
// 19. The result is at least 1, so a page key still moves in a tiny window.
int TEditMemo::PageLines() const {
  const int page = VisibleRows() - 1;
  return page > 1 ? page : 1;
}

// Moves the caret `delta` lines, negative for up, stopping at the first or last line. With
// `scroll` the view shifts by the same number of lines, so the caret tends to keep its place in
// the window.
void TEditMemo::MoveLines(int delta, bool scroll) {
  QTextCursor cursor = textCursor();
  const QTextBlock from = cursor.block();
  const int column = cursor.position() - from.position();
  const int last = document()->blockCount() - 1;
  const int target = std::clamp(from.blockNumber() + delta, 0, last);
  const QTextBlock to = document()->findBlockByNumber(target);
  // The caret lands on the same column, or at the end of a shorter line.
  const int at = to.position() + std::min(column, to.length() - 1);
  cursor.setPosition(at);
  if (scroll) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + delta);
  }
  setTextCursor(cursor);
}

void TEditMemo::CharLeft() {
  QTextCursor cursor = textCursor();
  cursor.clearSelection();
  // At a line's start the previous position is the end of the line above: the line end is
  // one position of the document, as the CR LF pair is one step of the caret.
  cursor.movePosition(QTextCursor::PreviousCharacter);
  setTextCursor(cursor);
}

void TEditMemo::CharRight() {
  QTextCursor cursor = textCursor();
  cursor.clearSelection();
  cursor.movePosition(QTextCursor::NextCharacter);
  setTextCursor(cursor);
}

// Returns true when the key is used up; on false keyPressEvent goes on to filter its text and pass
// it to the base editor. The order sets priority: window hot keys, then function keys, then the
// WordStar letters.
bool TEditMemo::HandleMemoKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  const int key = event->key();
  // The window hot keys (Ctrl+Alt+letter, Ctrl+Tab, Ctrl+0 to 3) come first.
  if (ctrl) {
    // The qualified name calls the base class's handler directly, past any override. Its answer
    // comes back in shift_word, so the test for kKeyConsumed must follow at once.
    window_->TVNWindow::HandleKeyDown(key, modifiers, event->isAutoRepeat());
    if (window_->shift_word == kKeyConsumed) return true;
    // This is reached with Ctrl held; a plain Delete falls through to the base editor.
    if (key == Qt::Key_Delete) {
      ClearAll();
      return true;
    }
  }
  switch (key) {
    case Qt::Key_Home:
    case Qt::Key_Clear:
      // Home leaves the caret where it is: it turns to the current code window.
      if (CurrentCodeWindowKind >= 0) ActivateChildWindow(CurrentCodeWindowKind);
      return true;
    case Qt::Key_F1: ToggleChildZoom(); return true;
    case Qt::Key_F2: CycleChildWindow(ctrl ? 1 : 0); return true;
    case Qt::Key_F3: {
      // F3 writes even when nothing has changed, unlike CanClose. Without a file name Save
      // succeeds, so no warning appears.
      QString error;
      if (!Save(&error))
        window_->cell_services().ShowWarning(
            QStringLiteral("VANTREL ERROR"),
            QStringLiteral("%1 に書き込めません: %2").arg(file_, error));
      return true;
    }
    case Qt::Key_F4:
      if (ctrl) RunFindNext();
      else RunFind();
      return true;
    case Qt::Key_F5: InjectCommandKey(kRunGo); return true;
    case Qt::Key_F8: InjectCommandKey(kRunTrace); return true;
    case Qt::Key_F10:
      // Alt+F10 alone opens the context menu at the view's top left corner; F10 in other
      // combinations steps the engine.
      if (alt && !ctrl && !(modifiers & Qt::ShiftModifier)) {
        window_->HandleRightButton(QPoint(0, 0), false);
      } else {
        InjectCommandKey(kRunStep);
      }
      return true;
    case Qt::Key_Escape:
      // The break, and the editor still sees the key.
      InjectCommandKey(kRunBreak);
      return false;
    default: break;
  }
  // The WordStar characters: Ctrl with a letter alone (Ctrl+Alt is a hot key's).
  if (!ctrl || alt || key < Qt::Key_A || key > Qt::Key_Z) return false;
  // The key becomes its control code, so Ctrl+F is 5 + 0x41 - 0x40 = 6 and matches 'F' - kControl.
  switch (key - Qt::Key_A + 'A' - kControl) {
    case 'B' - kControl: CycleChildWindow(1); return true;
    case 'O' - kControl: CycleChildWindow(0); return true;
    case 'Q' - kControl: return true;  // the WordStar prefix, ignored
    case 'F' - kControl: RunFind(); return true;
    case 'L' - kControl: RunFindNext(); return true;
    case 'E' - kControl: LineUp(); return true;
    // Ctrl+X and Ctrl+C move the caret here, so cut and copy have no such shortcut and their menu
    // items show none.
    case 'X' - kControl: LineDown(); return true;
    case 'R' - kControl: PageUpKey(); return true;
    case 'C' - kControl: PageDownKey(); return true;
    case 'S' - kControl: CharLeft(); return true;
    case 'D' - kControl: CharRight(); return true;
    // Letters not listed, such as Ctrl+Z and Ctrl+V, go on to the base editor for undo and paste.
    default: return false;
  }
}

void TEditMemo::keyPressEvent(QKeyEvent* event) {
  // With Alt, only Ctrl+Alt with a key, F10 and F6 are the memo's keys; the rest are the
  // editor's and the window manager's.
  if ((event->modifiers() & Qt::AltModifier) && !OnlyCtrlAlt(event->modifiers()) &&
      event->key() != Qt::Key_F10 && event->key() != Qt::Key_F6) {
    JEditFile::keyPressEvent(event);
    return;
  }
  if (HandleMemoKey(event)) {
    event->accept();
    return;
  }
  // Keys without text, such as the arrows, have nothing to refuse and reach the base editor below.
  // If a character is refused, the rest is inserted here and the base must not see the event, or
  // it would type the full text.
  int refused = 0;
  const QString kept = MemoTypeableText(event->text(), &refused);
  if (refused > 0) {
    Beep();
    if (!kept.isEmpty()) insertPlainText(kept);
    event->accept();
    return;
  }
  JEditFile::keyPressEvent(event);
}

void TEditMemo::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) {
    JEditFile::insertFromMimeData(source);
    return;
  }
  int refused = 0;
  const QString kept = MemoTypeableText(source->text(), &refused);
  if (refused == 0) {
    JEditFile::insertFromMimeData(source);
    return;
  }
  Beep();
  // Returning here leaves the current selection alone when nothing can be inserted.
  if (kept.isEmpty()) return;
  QMimeData taken;
  taken.setText(kept);
  JEditFile::insertFromMimeData(&taken);
}

void TEditMemo::inputMethodEvent(QInputMethodEvent* event) {
  int refused = 0;
  const QString kept = MemoTypeableText(event->commitString(), &refused);
  if (refused == 0) {
    JEditFile::inputMethodEvent(event);
    return;
  }
  Beep();
  // The event is rebuilt with the filtered text but the same preedit, attributes and replacement
  // range. It is sent even when nothing was kept, so that the editor's composition state still
  // follows the input method.
  QInputMethodEvent taken(event->preeditString(), event->attributes());
  taken.setCommitString(kept, event->replacementStart(), event->replacementLength());
  JEditFile::inputMethodEvent(&taken);
  // The base class saw the copy, so the original has to be accepted here.
  event->accept();
}

void TEditMemo::focusInEvent(QFocusEvent* event) {
  // The window's cell font is taken again at each focus, so a font changed meanwhile shows up.
  setFont(window_->cell_font());
  JEditFile::focusInEvent(event);
}

void TEditMemo::contextMenuEvent(QContextMenuEvent* event) {
  // The position is converted from global to view coordinates, since the event's own are relative
  // to the editor's side.
  window_->HandleRightButton(window_->view()->mapFromGlobal(event->globalPos()),
                             (event->modifiers() & Qt::ControlModifier) != 0);
}

// ---- the window ----

TMemoWindow::TMemoWindow(QWidget* client, const QString& title, CellWindowServices& services)
    : TVNWindow(client, title, services) {
  kind = static_cast<int16_t>(window_kind::kMemo);
  ApplyWindowSettings(0);
  // An unavailable memo gets an empty file name, so the editor works but neither loads nor saves.
  editor_ = new TEditMemo(this, IsMemoUnavailable() ? QString() : QString::fromLatin1(kMemoFile));
  // The editor fills the window's client, so the cell grid still follows the window's size.
  auto* layout = new QHBoxLayout(view());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  // Focus given to the view goes on to the editor, so typing lands there.
  view()->setFocusProxy(editor_);
  editor_->setFont(cell_font());
  ApplyColours();
  QString error;
  // After a failed load the editor's file name is empty, which is why the warning takes the name
  // from kMemoFile.
  if (!editor_->Load(&error))
    cell_services().ShowWarning(
        QStringLiteral("VANTREL ERROR"),
        QStringLiteral("%1 を読めません: %2\nメモは保存されません。")
            .arg(QString::fromLatin1(kMemoFile), error));

  memo_menu_ = MakeEditMenu(QStringLiteral("メモ(&M)"), "childMenu");
  edit_menu_ = MakeEditMenu(QStringLiteral("編集(&E)"), "editGroupMenu");
  search_menu_ = new QMenu(QStringLiteral("検索(&S)"), this);
  search_menu_->setObjectName(QStringLiteral("searchGroupMenu"));
  for (auto [id, text] : {std::pair{memo_command::kFind, "検索(&F)..\tF4"},
                          std::pair{memo_command::kFindNext, "次を検索(&N)\tCtrl+F4"}}) {
    QAction* action = search_menu_->addAction(QString::fromUtf8(text));
    action->setProperty("commandId", id);
    // The id is copied into the handler because the loop variable is gone by the time the item is
    // chosen.
    connect(action, &QAction::triggered, this, [this, id = id] { RunCommand(id); });
  }
  connect(search_menu_, &QMenu::aboutToShow, this, [this] { UpdateMenu(search_menu_); });
}

TMemoWindow::~TMemoWindow() = default;

// Builds a menu with the shared editing items; the constructor calls it twice, for the memo and
// edit menus. An id of 0 in the table stands for a separator, and the others are stored on their
// actions for UpdateMenu.
QMenu* TMemoWindow::MakeEditMenu(const QString& title, const char* name) {
  auto* menu = new QMenu(title, this);
  menu->setObjectName(QString::fromLatin1(name));
  using namespace memo_command;
  const std::pair<int, const char*> items[] = {
      {kUndo, "元に戻す(&U)\tCtrl+Z"}, {0, nullptr},
      {kCut, "切り取り(&T)"},          {kCopy, "ｺﾋﾟｰ(&C)"},
      {kPaste, "貼り付け(&P)\tCtrl+V"}, {kDelete, "削除(&D)\tDel"},
      {0, nullptr},                    {kClearAll, "すべて削除(&A)\tCtrl+Del"},
  };
  for (auto [id, text] : items) {
    if (id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setProperty("commandId", id);
    connect(action, &QAction::triggered, this, [this, id = id] { RunCommand(id); });
  }
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
  return menu;
}

void TMemoWindow::UpdateMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    // A separator has no commandId, so the property reads as 0 and it is skipped.
    const int id = action->property("commandId").toInt();
    if (id != 0) action->setEnabled(CommandEnabled(id));
  }
}

// Evaluated each time a menu is about to show, so the items follow the current selection,
// clipboard and undo state.
bool TMemoWindow::CommandEnabled(int id) const {
  using namespace memo_command;
  const bool selection = editor_->textCursor().hasSelection();
  switch (id) {
    case kUndo: return editor_->document()->isUndoAvailable();
    case kCut:
    case kCopy:
    case kDelete: return selection;
    case kPaste: return editor_->CanPaste();
    case kClearAll: return !editor_->document()->isEmpty();
    case kFind: return true;
    case kFindNext: return editor_->CanFindNext();
    default: return false;
  }
}

// The result tells whether the id is known, not whether the command changed anything: a cancelled
// find still gives true.
bool TMemoWindow::RunCommand(int id) {
  using namespace memo_command;
  switch (id) {
    case kUndo: editor_->undo(); return true;
    case kCut: editor_->cut(); return true;
    case kCopy: editor_->copy(); return true;
    case kPaste: editor_->paste(); return true;
    // textCursor() returns a copy, but removing text through it edits the shared document. Without
    // a selection nothing is removed.
    case kDelete: editor_->textCursor().removeSelectedText(); return true;
    case kClearAll: editor_->ClearAll(); return true;
    case kFind: editor_->RunFind(); return true;
    case kFindNext: editor_->RunFindNext(); return true;
    default: return false;
  }
}

void TMemoWindow::ApplyColours() {
  QPalette palette = editor_->palette();
  palette.setColor(QPalette::Base, CellColour(settings().colour_a));
  palette.setColor(QPalette::Text, CellColour(settings().colour_b));
  editor_->setPalette(palette);
}

// Colours are read again on each activation, so changed settings appear then. The pointer test
// covers an activation that arrives before the editor exists.
void TMemoWindow::HandleActivate(bool activated) {
  TVNWindow::HandleActivate(activated);
  if (activated && editor_) {
    ApplyColours();
    editor_->setFocus();
  }
}

// False keeps the window open, after a warning, because closing would lose the unsaved text.
bool TMemoWindow::CanClose() {
  QString error;
  if (editor_->CanClose(&error)) return true;
  const QString text =
      QStringLiteral("%1 に書き込めません: %2\nメモを保存できないため終了しません。")
          .arg(editor_->file(), error);
  cell_services().ShowWarning(QStringLiteral("VANTREL ERROR"), text);
  return false;
}
