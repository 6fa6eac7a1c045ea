// The child windows the window program makes at its first paint: the engine screen windows (the
// Command window shows the engine's console pane, the current code window its code pane; their
// keys go to the engine through the key bridge of TMainWindow) and, for every kind whose own
// window comes later, a plain cell window with its title, placement and colours.
#pragma once
#include <QString>

#include "frontend/qt/cells/tvn_window.h"

// A window whose own kind is built later: its cells stay blank.
class TPlainCellWindow : public TVNWindow {
 public:
  TPlainCellWindow(QWidget* client, const QString& title, int window_kind);
};

// The window of `kind` in the MDI client.
TVNWindow* CreateChildWindow(QWidget* client, int kind, const QString& title);
// The child windows' close query at the program's exit: false when one refuses (the memo could
// not save its text).
bool ChildWindowsCanClose();
