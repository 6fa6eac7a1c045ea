// The list box of the list dialogs: a list whose selection also moves with the WordStar control
// keys, Ctrl+E up, Ctrl+X down, Ctrl+R a page up and Ctrl+C a page down. Enter and Esc stay the
// dialog's.
#pragma once
#include <QListWidget>

class VNListBox : public QListWidget {
 public:
  explicit VNListBox(QWidget* parent = nullptr);

  // The key a Ctrl+letter stands for (0: none).
  static int WordStarKey(int key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
