// The frame's status bar: a message field in three styles and the PC field.
#pragma once
#include <QLabel>
#include <QStatusBar>

// One field of the status bar, painted in the colours its style asks for.
class TVNText : public QLabel {
 public:
  explicit TVNText(QWidget* parent = nullptr) : QLabel(parent) {}
};

class TVNStatusBar : public QStatusBar {
 public:
  // Message styles.
  static constexpr int kPlain = 0;
  static constexpr int kMessage = 1;  // white on red
  static constexpr int kAlert = 2;    // blue on yellow

  explicit TVNStatusBar(QWidget* parent = nullptr);

  // The message field's text and style; the colours of the style show only with a text.
  void SetStatusText(const QString& text, int style);
  // The PC field (black on white whatever the message's style).
  void SetPcText(const QString& text);

  QString message_text() const { return message_->text(); }
  QString pc_text() const { return pc_->text(); }
  int message_style() const { return style_; }
  TVNText* message_field() const { return message_; }
  TVNText* pc_field() const { return pc_; }

  // A menu item's or a button's hint is on show over the whole bar (its long text). Whoever
  // needs to hear of every hint set and taken away listens to QStatusBar::messageChanged.
  bool hint_shown() const { return hint_shown_; }

 private:
  TVNText* message_;
  TVNText* pc_;
  int style_ = kPlain;
  bool hint_shown_ = false;
};
