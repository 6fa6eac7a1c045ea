// The child windows the window program makes at its first paint: the engine screen windows (the
// Command window shows the engine's console pane, the current code window its code pane; their
// keys go to the engine through the key bridge of TMainWindow) and, for every kind whose own
// window comes later, a plain cell window with its title, placement and colours.
#pragma once
#include <QString>

#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/windows/window_services.h"

// A window whose own kind is built later: its cells stay blank.
class TPlainCellWindow : public TVNWindow {
 public:
  TPlainCellWindow(QWidget* client, const QString& title, CellWindowServices& services,
                   int window_kind);
};

// The window of `kind` in the MDI client, asking `services`.
TVNWindow* CreateChildWindow(QWidget* client, WindowServices& services, int kind,
                             const QString& title);
// The commands the frame leaves to the active child window (frame/menu_commands.h,
// CommandServices): whether `window` has command `id`, with its enabler's verdict in
// `enabled`, and running it (after its enabler). Every cell window but the memo copies its page
// (410); the Command window pastes (409); the engine windows find (482) and find next (483) by
// the engine's own keys; the code windows have their popup's commands; the list windows and the
// memo theirs.
bool ChildWindowHasCommand(QWidget* window, int id, bool* enabled);
void RunChildWindowCommand(QWidget* window, int id);
// The same for the active child window of the child-window table (none: no command).
bool ActiveChildHasCommand(int id, bool* enabled);
void RunActiveChildCommand(int id);

// The frame's refresh after a load, failed or not: the code windows' locks reset, the data
// windows and the Break window refreshed, the code pane shown again at the new PC by the
// engine (while it waits at its prompt) and both code windows repainted.
void RefreshWindowsAfterLoad();

// The child windows' close query at the program's exit: false when one refuses (the memo could
// not save its text).
bool ChildWindowsCanClose();
