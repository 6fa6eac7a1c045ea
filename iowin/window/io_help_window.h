// The I/O window's help window: a popup with caption, system menu and sizing border, owned by
// the frame (the window manager keeps it above the frame), that shows the help lines of an item
// or a field from the definition file, one per row in the I/O window's font. It keeps the place
// the user gave it while it shows one help after another; closing it hides it, and it closes
// with the I/O window.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class TIOWindow;

class TIOHelp : public QWidget {
 public:
  // The longest help line the window reads, in bytes.
  static constexpr size_t kLineBytes = 199;

  explicit TIOHelp(TIOWindow* window);

  // Whether the window may close: while the I/O window closes; otherwise it hides, forgets its
  // help and refuses.
  bool CanClose();
  // The help lines shown (UTF-16), read when the help was set.
  const QStringList& lines() const { return lines_; }
  // The help position shown, 0 none.
  uint32_t help_position = 0;

  // Reads the help at `position` into the lines shown (none for position 0).
  void ReadHelp(uint32_t position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TIOWindow* window_;
  QStringList lines_;
};

// Shows `help_position`'s help in the I/O window's help window with `caption` (UTF-16), moved to
// (x, y) and sized width x height in screen pixels; a help window already showing a help keeps
// its place. It is moved without being raised, repainted and shown, and the keys go back to the
// I/O window.
void ShowIoHelpWindow(TIOWindow* window, const QString& caption, uint32_t help_position, int x,
                      int y, int width, int height);
