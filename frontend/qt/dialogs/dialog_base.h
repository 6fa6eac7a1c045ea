// What the input and list dialogs share: centring over the frame, the combo-box histories that
// last for the whole run, the text limit of their boxes and the help button.
#pragma once
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QPushButton;

// The ids of the buttons every dialog has (the controls' object names are their ids).
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdHelp = 9;
// A combo box or edit box takes at most 29 characters (CP932 bytes).
inline constexpr int kDialogTextLimit = 29;
// A history holds at most this many entries, newest first.
inline constexpr int kComboHistoryEntries = 30;

// The position that centres a dialog of `dialog` size over `frame` on a screen of `screen`
// size: negative coordinates become 0, and a dialog that would cross the screen's right or
// bottom edge ends at it.
QPoint CenteredDialogPosition(const QRect& frame, QSize dialog, QSize screen);
// Moves `dialog` there over `frame` (the dialog keeps its size); nothing without a frame.
void CenterDialogOnFrame(QDialog* dialog, const QWidget* frame);

// A combo box's remembered entries (CP932 texts, newest first) and its last text.
struct ComboHistory {
  std::vector<std::string> entries;
  std::string text;
};
// The Find dialog's history, which also feeds the find-next commands.
ComboHistory& FindHistory();

// An editable combo box over a history, with the object name `id`: it takes at most
// kDialogTextLimit characters and inserts nothing into its list by itself. It completes
// nothing either: the history only offers its entries, so Enter takes exactly what was typed.
QComboBox* MakeHistoryComboBox(QWidget* parent, int id);
// Fills `box` from `history`.
void FillComboFromHistory(QComboBox* box, const ComboHistory& history);
// Reads the box's text (cut to kDialogTextLimit bytes of CP932, never inside a double-byte
// character) into `text`, and puts it on top of the box's list: an equal entry is removed, the
// list keeps at most kComboHistoryEntries entries.
void AddComboHistory(QComboBox* box, std::string* text);
// The box's list back into `history` (with `text` as its current text).
void TakeComboIntoHistory(const QComboBox* box, const std::string& text, ComboHistory* history);

// What the dialogs' help buttons open: a topic's help, shown over the dialog. The window side
// implements it and installs it before any dialog can be opened.
class DialogHelp {
 public:
  virtual void Open(int topic) = 0;

 protected:
  ~DialogHelp() = default;
};
// Makes `help` the one the help buttons open (nullptr takes it out); gives the one installed
// before, so a caller can put it back.
DialogHelp* InstallDialogHelp(DialogHelp* help);
// Opens `topic` through the installed help. A request with none installed is a wiring fault, never
// a quiet no-op: a debug build stops on an assertion; otherwise the error is logged.
void OpenDialogHelp(int topic);

// A button with its id as object name.
QPushButton* MakeDialogButton(QDialog* dialog, int id, const QString& label);

// The OK, Cancel and Help buttons of a dialog: OK is the default and accepts, Cancel rejects,
// Help opens the topic `help_topic` gives when it is pressed (some dialogs' topics follow their
// mode).
struct DialogButtons {
  QPushButton* ok;
  QPushButton* cancel;
  QPushButton* help;
};
DialogButtons MakeDialogButtons(QDialog* dialog, std::function<int()> help_topic);
// The three in a row at the right, for the bottom of a dialog.
QHBoxLayout* DialogButtonRow(const DialogButtons& buttons);
