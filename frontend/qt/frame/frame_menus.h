// The frame's menu bar: one QAction per command id, shared by the menus and the bars, the
// enablers' pass over them, and the active child window's popup merged as the sixth popup.
//
// The pass runs when a popup opens, when a child window is activated and whenever the event
// loop is about to wait (the widget library has no idle pass of its own). RunIdleEnablerPass is
// that one idle pass; whatever else the program does when it goes idle joins it there.
//
// A child window offers its popup as a QMenu child named "childMenu"; its items carry their
// command id in the "commandId" property (the code window's 445 and 446 are renamed as each
// popup opens, from the code pane's view).
#pragma once
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <map>
#include <vector>

#include "frontend/qt/frame/menu_commands.h"

class QMainWindow;
class QMdiSubWindow;

class FrameCommands : public QObject {
 public:
  // Builds the menu bar of `frame` with every popup of menu 100 and the actions of every
  // command; the idle pass is installed, and `services` are the commands' while it lives.
  FrameCommands(QMainWindow* frame, CommandServices& services);
  ~FrameCommands() override;

  static FrameCommands* Get();  // the frame's, null without one

  // The action of command `id` (one for the menus and the bars), null for an unknown id.
  QAction* action(int id) const;
  // The menu bar's popups in their places (the child's popup included once merged).
  QMenuBar* menu_bar() const { return menu_bar_; }
  // The popup at `index` of the bar (0-based), null when there is none.
  QMenu* popup(int index) const;

  // The enablers over every action.
  void UpdateEnablers();
  // The active child changed: its popup goes into the sixth place, and the enablers run.
  void ChildActivated(QMdiSubWindow* window);
  // Before a popup shows: the code window's items are renamed, the enablers run.
  void PopupOpening();

  // Toggling a bar's View item follows the bar (the bars keep their actions checked).
  void SetViewChecked(int id, bool checked);

 private:
  QAction* MakeAction(int id, const QString& text);

  CommandServicesInstall services_;
  QMainWindow* frame_;
  QMenuBar* menu_bar_;
  std::map<int, QAction*> actions_;
  QAction* child_place_ = nullptr;   // the sixth place's separator-free marker
  QMenu* merged_child_ = nullptr;    // the child popup now in the bar
  QAction* merged_action_ = nullptr;
  // The Edit group of a child that brings its own ("editGroupMenu" and "searchGroupMenu": the
  // Memo window's) takes the places of the frame's Edit and Search popups while it is active.
  void MergeEditGroup(QMdiSubWindow* window);
  std::vector<QAction*> merged_group_;
  QMetaObject::Connection idle_;
};

// The pass that runs whenever the event loop goes idle: the enablers of the frame's commands.
void RunIdleEnablerPass();

// The code window's two items as the code pane's view names them (source view: "ｱｾﾝﾌﾞﾗ" and
// "行番号", else "ｿｰｽ" and "ｱﾄﾞﾚｽ").
QString ToggleViewText(bool source_view);
QString CodeLineText(bool source_view);
