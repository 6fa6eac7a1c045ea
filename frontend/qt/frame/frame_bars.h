// The tool bar and the window bar: control bars of command buttons, docked at the top or the
// left of the frame and shown or hidden, their state kept in the project file's "Tool Bar" line.
//
// The tool bar shows ToolBarDefinition: a button per command id (its picture drawn for this
// program, initially disabled until an enabler switches it on) and a 6-pixel separator per -1.
// An id that ToolBarButtons does not offer keeps its place: a button without a picture that
// nothing enables. The window bar has its side button and one button per child window.
#pragma once
#include <QIcon>
#include <QToolBar>
#include <array>
#include <span>

class QMainWindow;

// The 29 commands offered for the tool bar, after a leading separator, ended by -2.
extern const std::array<int, 30> ToolBarButtons;
// The tool bar of a project file that names none.
extern const std::array<int, 16> ToolBarDefault;
// Whether ToolBarButtons offers `id`.
bool IsToolBarButton(int id);

// The picture of a command id (null for an id without one).
QIcon CommandPicture(int id);

class TVNControlBar : public QToolBar {
 public:
  TVNControlBar(QMainWindow* frame, int window_id);
  int window_id() const { return window_id_; }
  // The buttons' command ids in order, -1 for a separator (tests read the bar through this).
  std::vector<int> Entries() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int window_id_;
};

// The frame's two bars and their sides.
struct FrameBars {
  TVNControlBar* tool_bar = nullptr;
  TVNControlBar* window_bar = nullptr;
  bool tool_bar_at_left = false;    // ToolBarAtLeft
  bool window_bar_at_left = false;  // WindowBarAtLeft
};
extern FrameBars Bars;

// Builds both bars into `frame` from BarOptions and ToolBarDefinition (InitMainWindow).
void CreateFrameBars(QMainWindow* frame);
// Empties the tool bar and fills it again from ToolBarDefinition.
void RebuildToolBar();
// Moves bar 0 (tool bar) or 1 (window bar) between the top and the left; a hidden bar keeps
// its side flag and stays hidden.
void ToggleBarSide(int bar);
// Shows or hides a bar (its View item).
void SetBarVisible(int bar, bool visible);
bool BarVisible(int bar);
// Hands HintMode to both bars: with 2 they show the short hints as tips.
void ApplyHintMode();
// The bars as they are now, for the project file.
void CollectBarState(bool* tool_shown, bool* tool_left, bool* window_shown, bool* window_left);
