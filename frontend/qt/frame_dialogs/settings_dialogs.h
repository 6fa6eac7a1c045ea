// The execution-mode dialog (108 "各種状態の設定") and the font dialog of the font command.
//
// TOptDlg edits the engine's ExecutionOptions (low four bits the execution mode 0 to 2, bits 4-7
// further switches it keeps) and CaseSensitiveSymbols. It opens with the radio of the stored
// mode checked, none for a mode of 3 or more; OK stores the checked radio's mode with bits 4-7
// as they were and bits 8-15 clear, and keeps the stored mode when no radio is checked.
#pragma once
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <functional>

#include "frontend/qt/frame_dialogs/font_chooser.h"

class QCheckBox;
class QRadioButton;

inline constexpr int kOptionModeHelpTopic = 74;

class TOptDlg : public QDialog {
 public:
  explicit TOptDlg(QWidget* frame);
  void accept() override;
  // The radio of mode 0, 1 or 2 (controls 103, 102, 101).
  QRadioButton* mode(int n) const { return modes_[n]; }
  QCheckBox* case_sensitive() const { return case_sensitive_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
  QRadioButton* modes_[3];
  QCheckBox* case_sensitive_;
};

bool RunOptionModeDialog(QWidget* frame);

// The font chooser of the font command, centred over the frame as it opens.
class TFontDlg : public TFontChooser {
 public:
  TFontDlg(QWidget* frame, const QFont& current, std::function<bool(const QFont&)> fixed);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
};

// Runs it modal; true with the chosen font on OK.
bool RunFontDialog(QWidget* frame, const QFont& current,
                   const std::function<bool(const QFont&)>& fixed, QFont* chosen);

// The load command's file dialog, centred over the frame as it opens.
class TFileLoadVNDialog : public QFileDialog {
 public:
  TFileLoadVNDialog(QWidget* frame, const QString& title, const QString& directory);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* frame_;
};
