// The font command's chooser: the faces whose characters all advance alike (the font database's
// own fixed-pitch flag is not to be trusted: it calls IPAGothic proportional) and a pixel size.
#pragma once
#include <QDialog>
#include <QFont>
#include <functional>

class QComboBox;
class QSpinBox;

class TFontChooser : public QDialog {
 public:
  // `fixed` tells a face of fixed pitch by its measured advances; the chooser starts at
  // `current`.
  TFontChooser(QWidget* parent, const QFont& current, std::function<bool(const QFont&)> fixed);
  QFont chosen() const;
  QComboBox* faces() const { return faces_; }
  QSpinBox* size() const { return size_; }

 private:
  QComboBox* faces_;
  QSpinBox* size_;
};

// Runs the chooser modal over the frame; true with the chosen font on OK.
bool ChooseFixedPitchFont(const QFont& current, const std::function<bool(const QFont&)>& fixed,
                          QFont* chosen);
