// The frame's status bar.
#include "frontend/qt/frame/status_bar.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace {

// Changes only two roles in a copy of the field's palette. The background shows because the
// constructor turns on autoFillBackground for both fields.
void SetColours(QLabel* field, const QColor& text, const QColor& background) {
  QPalette palette = field->palette();
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Window, background);
  field->setPalette(palette);
}

}  // namespace

TVNStatusBar::TVNStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName("statusBar");
  setSizeGripEnabled(false);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  message_ = new TVNText(this);
  message_->setObjectName("messageField");
  message_->setFont(fixed);
  message_->setAutoFillBackground(true);
  // A minimum, not a fixed width: ten digits stay readable while the stretch factor below lets the
  // field grow.
  message_->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QLatin1Char('0')) * 10);
  pc_ = new TVNText(this);
  pc_->setObjectName("pcField");
  pc_->setFont(fixed);
  pc_->setAutoFillBackground(true);
  pc_->setFrameShape(QFrame::Box);
  pc_->setAlignment(Qt::AlignCenter);
  // Both frame edges plus 4 pixels of slack: a frame width of 1 gives 6, added to the width of
  // eight digits.
  int frame = 2 * pc_->frameWidth() + 4;
  pc_->setFixedWidth(QFontMetrics(fixed).horizontalAdvance(QString(8, QLatin1Char('0'))) + frame);
  SetColours(pc_, Qt::black, Qt::white);
  addWidget(message_, 1);
  addPermanentWidget(pc_);
  // Needs message_ to exist already, since it sets text and colours at once.
  SetStatusText(QString(), kPlain);
  // The hints of the menus and bars come as the bar's temporary message, drawn over the whole
  // bar in its own colours.
  connect(this, &QStatusBar::messageChanged, this, [this](const QString& hint) {
    // Qt reports a cleared message as an empty string, which resets the flag.
    hint_shown_ = !hint.isEmpty();
  });
}

void TVNStatusBar::SetStatusText(const QString& text, int style) {
  // Kept even when the text is empty, so message_style() can return kAlert while the field looks
  // plain.
  style_ = style;
  message_->setText(text);
  if (style == kMessage && !text.isEmpty()) {
    SetColours(message_, Qt::white, Qt::red);
  } else if (style == kAlert && !text.isEmpty()) {
    SetColours(message_, Qt::blue, Qt::yellow);
  } else {
    // A default-constructed palette carries the application's colours, so no red or yellow lingers
    // from an earlier message.
    const QPalette standard = QPalette();
    SetColours(message_, standard.color(QPalette::ButtonText), standard.color(QPalette::Button));
  }
}

void TVNStatusBar::SetPcText(const QString& text) { pc_->setText(text); }
