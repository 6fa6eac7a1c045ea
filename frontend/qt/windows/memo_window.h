// The Memo window: a plain text editor for the user's notes, bound to "Memo.VN" in the working
// directory.
//
// The file is CP932 with CR LF line ends; a ^Z byte ends its text (what follows it is not read),
// and the window writes none. It is saved by F3 and, without a question, when the program
// closes with the text modified; the save writes a temporary file beside it and renames it over
// the old one, so a failed save leaves the old file as it was. A save that fails at the close is
// reported and the close refused, so the text is never lost silently.
//
// The editor takes the WordStar cursor keys, the child windows' hot keys and run keys before
// its own keys; its colours and font are the Memo window's settings record's (colour A
// background, colour B text).
#pragma once
#include <QKeyEvent>
#include <QString>
#include <cstdint>
#include <string>

#include "frontend/qt/wrappers/wrappers.h"
#include "frontend/qt/cells/tvn_window.h"

class QMenu;
class TMemoWindow;

inline constexpr const char* kMemoFile = "Memo.VN";

// The edit commands of the memo's menus (the class library's ids) and its search commands.
namespace memo_command {
inline constexpr int kUndo = 24321;
inline constexpr int kCut = 24322;
inline constexpr int kCopy = 24323;
inline constexpr int kPaste = 24324;
inline constexpr int kDelete = 24325;
inline constexpr int kClearAll = 24326;
inline constexpr int kFind = 482;
inline constexpr int kFindNext = 483;
}  // namespace memo_command

// The memo file's text: the CP932 bytes up to the first ^Z, line ends CR LF, LF or CR, as the
// editor's Unicode text with '\n' line ends; and back, every line end written as CR LF.
// Characters without a CP932 form are written as '?' and counted in `unconvertible`.
QString MemoTextFromFile(const std::string& bytes);
std::string MemoFileBytes(const QString& text, int* unconvertible = nullptr);
// What the memo takes of a typed or pasted `text`: its characters that have a CP932 form (the
// file's), in their order; the others are left out and counted in `refused`.
QString MemoTypeableText(const QString& text, int* refused);

class TEditMemo : public JEditFile {
 public:
  // `file` empty: the memo has no file (nothing is read or saved).
  TEditMemo(TMemoWindow* window, const QString& file);

  const QString& file() const { return file_; }
  // Reads the file into the editor (a missing file is an empty memo); false with `error` set
  // when it exists but cannot be read, and the memo then has no file, so that the exit does not
  // write the new text over the notes it could not read.
  bool Load(QString* error = nullptr);
  // Writes the text by temp-and-rename; true (and the text no longer modified) when it is on
  // disk or the memo has no file; false with `error` set, the old file left as it was.
  bool Save(QString* error = nullptr);
  // The close query: true when nothing needs saving or the save succeeded.
  bool CanClose(QString* error = nullptr);

  // The editor's commands.
  void ClearAll();  // the whole text removed, as one step the undo brings back
  bool CanPaste() const;
  void RunFind();      // the Find dialog, then the search
  void RunFindNext();  // the Find dialog's last text, searched again
  bool CanFindNext() const;
  // Searches the search text from the caret in the search direction: false when not found.
  bool Search();

  // The WordStar cursor moves: line up or down (the column kept, cut to the line's length),
  // a page up or down (the text scrolled with it), a character left or right across line ends.
  void LineUp() { MoveLines(-1); }
  void LineDown() { MoveLines(1); }
  void PageUpKey() { MoveLines(-PageLines(), true); }
  void PageDownKey() { MoveLines(PageLines(), true); }
  void CharLeft();
  void CharRight();
  // The visible rows less one when that is above 1, else 1.
  int PageLines() const;
  int VisibleRows() const;

  // The search data: the text (Unicode) and its flags.
  QString search_text;
  bool search_down = true;
  bool match_case = true;

 protected:
  // Typed, pasted, dropped and composed text reaches the memo without the characters the file
  // cannot hold: they are refused with a beep, as the engine windows refuse them.
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void MoveLines(int delta, bool scroll = false);
  // True when the key was one of the memo's (the WordStar characters, the function keys).
  bool HandleMemoKey(QKeyEvent* event);

  TMemoWindow* window_;
  QString file_;
};

class TMemoWindow : public TVNWindow {
 public:
  TMemoWindow(QWidget* client, const QString& title, CellWindowServices& services);
  ~TMemoWindow() override;

  TEditMemo* editor() const { return editor_; }
  // The close query of the program's exit: the memo saved when modified; a failure is shown
  // (the services' ShowWarning) and answered false.
  bool CanClose();

  // The memo's popups: "メモ(&M)" (the child menu), and "編集(&E)" and "検索(&S)", which take
  // the places of the frame's Edit and Search popups while the memo is active.
  QMenu* ChildMenu() const { return memo_menu_; }
  QMenu* EditMenu() const { return edit_menu_; }
  QMenu* SearchMenu() const { return search_menu_; }
  // Runs a menu command; false for an id the memo does not have.
  bool RunCommand(int id);
  bool CommandEnabled(int id) const;

  // The colours of the settings record on the editor (after a colour change).
  void ApplyColours();
  void HandleActivate(bool activated) override;

 private:
  QMenu* MakeEditMenu(const QString& title, const char* name);
  void UpdateMenu(QMenu* menu);

  // Null until the constructor makes them (the window base may activate the window before).
  TEditMemo* editor_ = nullptr;
  QMenu* memo_menu_ = nullptr;
  QMenu* edit_menu_ = nullptr;
  QMenu* search_menu_ = nullptr;
};
