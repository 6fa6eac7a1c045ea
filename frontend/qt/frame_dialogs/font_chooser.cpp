// The font command's chooser.
#include "frontend/qt/frame_dialogs/font_chooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QSpinBox>
#include <algorithm>

namespace {

// Lets the user pick a font family that passes the caller's test and a size in pixels. The
// constructor fills the boxes from the current font, chosen builds a font from what they show, and
// ChooseFixedPitchFont runs the dialog and hands that font out on OK.
constexpr int kMinPixels = 8;
constexpr int kMaxPixels = 48;

}  // namespace

TFontChooser::TFontChooser(QWidget* parent, const QFont& current,
                           std::function<bool(const QFont&)> fixed)
    : QDialog(parent) {
  setObjectName("fontDialog");
  setWindowTitle(QString::fromUtf8("ﾌｫﾝﾄ設定"));
  setModal(true);
  faces_ = new QComboBox(this);
  faces_->setObjectName("faceBox");
  size_ = new QSpinBox(this);
  size_->setObjectName("sizeBox");
  size_->setRange(kMinPixels, kMaxPixels);
  // A font sized in points reports a pixel size of -1, so 16 is used.
  const int pixels = current.pixelSize() > 0 ? current.pixelSize() : 16;
  size_->setValue(std::clamp(pixels, kMinPixels, kMaxPixels));
  for (const QString& family : QFontDatabase::families()) {
    QFont font(family);
    font.setPixelSize(size_->value());
    // Calling an empty function object would throw; without a test no family is listed. The test
    // sees the starting size, not later ones.
    if (fixed && fixed(font)) faces_->addItem(family);
  }
  int at = faces_->findText(current.family());
  // A current family that is not listed gives -1 and leaves the box's own selection.
  if (at >= 0) faces_->setCurrentIndex(at);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QFormLayout(this);
  layout->addRow(QString::fromUtf8("ﾌｫﾝﾄ名(&F)"), faces_);
  layout->addRow(QString::fromUtf8("ｻｲｽﾞ(&S)"), size_);
  layout->addRow(buttons);
}

QFont TFontChooser::chosen() const {
  QFont font(faces_->currentText());
  font.setPixelSize(size_->value());
  return font;
}

bool ChooseFixedPitchFont(const QFont& current, const std::function<bool(const QFont&)>& fixed,
                          QFont* chosen) {
  TFontChooser chooser(QApplication::activeWindow(), current, fixed);
  // With an empty list even OK counts as no choice, and *chosen keeps its value.
  if (chooser.exec() != QDialog::Accepted || chooser.faces()->count() == 0) return false;
  *chosen = chooser.chosen();
  return true;
}
