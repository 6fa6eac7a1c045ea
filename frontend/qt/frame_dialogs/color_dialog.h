// The colour dialog (106 "色設定"): the three colours of the windows' settings records, edited
// in a working copy with a red, a green and a blue scroll bar and shown in a live sample.
//
// The list names, for each window kind 0 to 12, its background ("... Window", colour A) and its
// text ("... Text", colour B), then the code window's line numbers ("Code Line No.", colour C).
// The dialog opens on the active window's entries (Code-1's are the Code window's). OK with the
// code window edited gives Code-1 the Code window's three colours and the History and Command
// windows its colour C; then the colours the dialog changed go back into the records, and
// nothing else of them: the heartbeat may have moved or re-laid the windows while it was open.
#pragma once
#include <QDialog>
#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;
class QScrollBar;
class VNListBox;

inline constexpr int kColourHelpTopic = 1056;
inline constexpr int kColourRecords = 15;  // settings records 0 to 14
inline constexpr int kColourEntries = 27;

struct WindowColours {
  int32_t colour[3];  // COLORREF 0x00BBGGRR: A background, B text, C third colour
  bool operator==(const WindowColours&) const = default;
};

// The sample area: a caption strip in the active-caption colours, then rows of the product name
// in the edited window's colours, the third row inverted as the cursor line; the code window's
// rows carry their line numbers in colour C.
class ColourSample : public QWidget {
 public:
  explicit ColourSample(QWidget* parent);
  void Show(const WindowColours& colours, bool code_window);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WindowColours colours_{};
  bool code_window_ = false;
};

class SetupColorDialog : public QDialog {
 public:
  explicit SetupColorDialog(QWidget* frame);

  // OK: the changed colours into WindowSettings (see above).
  void accept() override;

  // List entry e: kind e / 2 with colour e mod 2, the last entry the code window's colour C.
  void SelectEntry(int entry);
  int kind() const { return kind_; }
  int colour_index() const { return colour_index_; }
  const WindowColours& working(int record) const { return working_[record]; }
  VNListBox* list() const { return list_; }
  QScrollBar* bar(int component) const { return bars_[component]; }
  ColourSample* sample() const { return sample_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void LoadBars();
  void BarMoved();

  QWidget* frame_;
  std::array<WindowColours, kColourRecords> opened_{};
  std::array<WindowColours, kColourRecords> working_{};
  int kind_ = 0;
  int colour_index_ = 0;
  bool loading_ = false;
  VNListBox* list_;
  QScrollBar* bars_[3];
  ColourSample* sample_;
};

// Runs the dialog; on OK the windows whose colours changed are repainted. True for OK.
bool RunColourDialog(QWidget* frame);
