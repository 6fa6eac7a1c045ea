// The input dialogs that hand their text to the engine: the code window's line or address
// (114), the Break window's new breakpoint (116) and the History window's frame number (118).
//
// Each opens centred over the frame and stays open while the engine refuses the text (the
// engine's status message says why), so that the user can correct it; OK closes only when the
// engine took it. Their texts go to the engine through the DialogLineServices each dialog is
// given. What the engine cannot be given whole (a breakpoint text longer than the
// dialog keeps, a frame number beyond 16 bits) the dialog refuses itself, in a box.
#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

#include "frontend/qt/dialogs/dialog_base.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

inline constexpr int kCodeLineSourceHelpTopic = 1063;
inline constexpr int kCodeLineAddressHelpTopic = 1000;
inline constexpr int kBreakPointHelpTopic = 1051;
inline constexpr int kHistFadrHelpTopic = 1070;
// The breakpoint's command field, and the whole "address,pass,command" text the dialog keeps
// for BP: a longer text is refused, never cut.
inline constexpr int kBreakPointCommandLimit = 127;
inline constexpr size_t kBreakPointTextLimit = 127;

// What the input dialogs ask of the engine, each a text (CP932) the engine reads as its commands
// do: 0 when it took the text, else refused (the engine's status message says why). The window
// side implements it over the engine's RunLineRequest and gives it to every dialog it opens.
class DialogLineServices {
 public:
  // The code pane shows the line (source view) or the address.
  virtual int ShowCodeAt(const char* text) = 0;
  // BP on "address,pass[,command]".
  virtual int SetBreakpoint(const char* text) = 0;
  // Reads "address,count": the count it read into `count` when it took the text.
  virtual int ReadAddressAndCount(const char* text, uintptr_t* count) = 0;

 protected:
  ~DialogLineServices() = default;
};

// The breakpoint dialog's address history.
ComboHistory& BreakPointHistory();

// What the input dialogs share: their rows over OK, Cancel and Help, the help topic, and the
// centring over the frame when they show.
class TInputDialog : public QDialog {
 public:
  // `engine` outlives the dialog.
  TInputDialog(QWidget* frame, DialogLineServices& engine, const QString& object_name,
               const QString& title);
  void set_help_topic(int topic) { help_topic_ = topic; }
  int help_topic() const { return help_topic_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // A labelled row above the buttons; the label is the field's buddy.
  QLabel* AddRow(const QString& label, QWidget* field);
  // A line edit taking at most `limit` characters, with its id as object name.
  QLineEdit* MakeEdit(int id, int limit);
  // Says in a box over the dialog why it refuses a text itself (the string-table text `id`);
  // the dialog stays open.
  void Refuse(unsigned id);
  DialogLineServices& engine() { return engine_; }

 private:
  QWidget* frame_;
  DialogLineServices& engine_;
  QFormLayout* rows_;
  int help_topic_ = 0;
};

// 114: the line number (source view) or the address to show in the code pane; RunLineRequest
// kind 8. An empty field keeps the dialog open.
class CodeLineDialog : public TInputDialog {
 public:
  CodeLineDialog(QWidget* frame, DialogLineServices& engine);
  void accept() override;
  QLabel* label() const { return label_; }
  QLineEdit* edit() const { return edit_; }

 private:
  QLabel* label_;
  QLineEdit* edit_;
};

// 116: a breakpoint's address (with its history), pass count and command, handed to BP as
// "address,pass,command" (without the last comma when the command is empty).
class BreakPointDialog : public TInputDialog {
 public:
  BreakPointDialog(QWidget* frame, DialogLineServices& engine);
  void accept() override;
  QComboBox* address() const { return address_; }
  QLineEdit* pass_count() const { return pass_count_; }
  QLineEdit* command() const { return command_; }
  // The text OK hands to BP, as it stands (CP932).
  std::string BreakpointText() const;

 private:
  QComboBox* address_;
  QLineEdit* pass_count_;
  QLineEdit* command_;
};

// 118: a trace frame number for the History window's jump, into the caller's 16-bit word. The
// engine reads the number (RunLineRequest kind 4 on "0,<number>"); one above 16 bits is refused.
class HistFadrDialog : public TInputDialog {
 public:
  HistFadrDialog(QWidget* frame, DialogLineServices& engine, uint16_t* frame_number);
  void accept() override;
  QLineEdit* edit() const { return edit_; }

 private:
  uint16_t* frame_number_;
  QLineEdit* edit_;
};

// Modal runs: true for OK.
bool RunCodeLineDialog(QWidget* frame, DialogLineServices& engine);
bool RunBreakPointDialog(QWidget* frame, DialogLineServices& engine);
bool RunHistFadrDialog(QWidget* frame, DialogLineServices& engine, uint16_t* frame_number);
