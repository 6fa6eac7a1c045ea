// The inspect-or-watch dialog (115 "ｲﾝｽﾍﾟｸﾄかｳｫｯﾁ"): the expression to inspect or to watch, for
// the code windows' inspect and watch commands and the Watch window's add. Static 100 is its
// label, combo box 101 the expression with its own history for the whole run.
#pragma once
#include <QDialog>
#include <string>

#include "frontend/qt/dialogs/dialog_base.h"

class QComboBox;
class QLabel;

inline constexpr int kInspectStringHelpTopic = 1003;
inline constexpr int kWatchStringHelpTopic = 1006;

// The history of the dialog's combo box.
ComboHistory& WatchStringHistory();

// `inspect` nonzero asks for an expression to inspect ("ｲﾝｽﾍﾟｸﾄ設定"), 0 for one to watch
// ("ｳｫｯﾁ設定"). `text` is cleared at construction; OK puts the box's text on top of the
// history and into `text` and closes with OK, also with an empty text.
class InsWatchString : public QDialog {
 public:
  InsWatchString(QWidget* frame, int inspect, std::string* text);

  void accept() override;
  QComboBox* text_box() const { return text_box_; }
  QLabel* label() const { return label_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
  std::string* text_;
  QComboBox* text_box_;
  QLabel* label_;
};

// Runs the dialog modally: true for OK (the text, perhaps empty, in `text`, CP932).
bool RunInsWatchString(QWidget* frame, int inspect, std::string* text);
