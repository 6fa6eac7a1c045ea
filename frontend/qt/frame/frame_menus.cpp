// The frame's menu bar and the enablers' pass.
#include "frontend/qt/frame/frame_menus.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QThread>

#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/window_side/engine_session.h"

namespace {

// Builds the frame's menu bar from the popup table, holds one QAction per command id and keeps
// those actions in step with the program's state. A triggered action passes its id to
// RunApplicationCommand, and UpdateEnablers brings the enabled and checked states back. Activating
// a child swaps its menus, found by object name, into the bar and takes the previous child's out.
// The free idle function reaches the object through g_commands, which is set in the constructor
// and cleared in the destructor.
FrameCommands* g_commands = nullptr;
constexpr int kChildPopupPlace = 5;  // the sixth popup
constexpr int16_t kSourceView = 2;   // CodeViewMode: source

}  // namespace

// The item names the view it switches to, so source view offers the assembler text.
QString ToggleViewText(bool source_view) {
  return QString::fromUtf8(source_view ? "ｱｾﾝﾌﾞﾗ(&A)\tF3" : "ｿｰｽ(&S)\tF3");
}

// The item follows how the current view is addressed: by line number in source view, by address
// otherwise.
QString CodeLineText(bool source_view) {
  return QString::fromUtf8(source_view ? "行番号(&L)..\tCtrl+QL" : "ｱﾄﾞﾚｽ(&A)..\tCtrl+QL");
}

void RunIdleEnablerPass() {
  // The pass does nothing before the commands are built and after they are destroyed.
  if (g_commands) g_commands->UpdateEnablers();
}

FrameCommands* FrameCommands::Get() { return g_commands; }

QAction* FrameCommands::MakeAction(int id, const QString& text) {
  auto* action = new QAction(text, this);
  action->setObjectName(QStringLiteral("command%1").arg(id));
  action->setProperty("commandId", id);
  // Labels only: the shortcut texts behind the TAB are never key sequences of the library.
  action->setShortcutContext(Qt::WidgetShortcut);
  CommandHint hint = CommandHintOf(id);
  action->setStatusTip(hint.long_text);
  // A command without a short hint, such as kAbout, falls back on its menu text.
  action->setToolTip(hint.short_text.isEmpty() ? text : hint.short_text);
  connect(action, &QAction::triggered, this, [id] { RunApplicationCommand(id); });
  actions_[id] = action;
  return action;
}

FrameCommands::FrameCommands(QMainWindow* frame, CommandServices& services)
    : QObject(frame), services_(services), frame_(frame) {
  g_commands = this;
  menu_bar_ = new QMenuBar(frame);
  menu_bar_->setObjectName("menuBar");
  frame->setMenuBar(menu_bar_);
  // The actions come before the menus because the menus look them up with at(), which throws for
  // an id that is not in ApplicationCommandIds.
  for (int id : ApplicationCommandIds()) {
    QString text = CommandMenuText(id);
    // Commands without a menu item, such as the window bar's, are named by their short hint.
    MakeAction(id, text.isEmpty() ? CommandHintOf(id).short_text : text);
  }
  int index = 0;
  for (const MenuPopup& popup : MainMenuPopups()) {
    if (popup.child_popup) {
      // The active child's popup takes this place; until there is one, nothing shows here.
      child_place_ = menu_bar_->addSeparator();
      child_place_->setVisible(false);
      // The child's place uses up an index too, so the object names match the places: Run is
      // popup4 and the View popup after the child's place is popup6.
      ++index;
      continue;
    }
    QMenu* menu = menu_bar_->addMenu(QString::fromUtf8(popup.title));
    menu->setObjectName(QStringLiteral("popup%1").arg(index++));
    for (const MenuItem& item : popup.items) {
      if (item.id == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(actions_.at(item.id));
      }
    }
    connect(menu, &QMenu::aboutToShow, this, &FrameCommands::PopupOpening);
  }
  // The idle pass: the dispatcher of the GUI thread says when the loop is about to wait.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
    idle_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                    &RunIdleEnablerPass);
  // This needs the command services, which the services_ member has already installed in the
  // initializer list.
  UpdateEnablers();
}

FrameCommands::~FrameCommands() {
  // The idle pass is cut off first: services_ is destroyed after this body, and the enablers
  // cannot run without installed services.
  disconnect(idle_);
  if (g_commands == this) g_commands = nullptr;
}

QAction* FrameCommands::action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// Counts places, not raw bar entries. Without a child popup, index 5 gives null and 6 gives the
// View popup; with one merged, its own action is counted as 5 and the marker behind it is skipped,
// so the View popup is still 6.
QMenu* FrameCommands::popup(int index) const {
  int i = 0;
  for (QAction* entry : menu_bar_->actions()) {
    if (entry == child_place_) {
      // The sixth place counts even while no child popup fills it.
      if (!merged_action_) {
        if (i == index) return nullptr;
        ++i;
      }
      continue;
    }
    if (!entry->menu() && !entry->isVisible()) continue;
    if (i == index) return entry->menu();
    ++i;
  }
  return nullptr;
}

void FrameCommands::UpdateEnablers() {
  RunCommandEnablers([this](int id, const CommandEnable& enable) {
    QAction* a = action(id);
    if (!a) return;
    // The pass runs whenever the event loop is about to wait, so only differences are written.
    if (a->isEnabled() != enable.enabled) a->setEnabled(enable.enabled);
    if (enable.checkable) {
      if (!a->isCheckable()) a->setCheckable(true);
      // A click on a checkable action flips its check by itself; this sets it back to the state
      // the command really left.
      if (a->isChecked() != enable.checked) a->setChecked(enable.checked);
    }
  });
}

void FrameCommands::SetViewChecked(int id, bool checked) {
  if (QAction* a = action(id)) {
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

// Swaps both popups or neither: a window that brings only one of the two menus gets the frame's
// own pair.
void FrameCommands::MergeEditGroup(QMdiSubWindow* window) {
  QMenu* frame_edit = menu_bar_->findChild<QMenu*>(QStringLiteral("popup1"));
  QMenu* frame_search = menu_bar_->findChild<QMenu*>(QStringLiteral("popup2"));
  QMenu* edit = window ? window->findChild<QMenu*>(QStringLiteral("editGroupMenu")) : nullptr;
  QMenu* search = window ? window->findChild<QMenu*>(QStringLiteral("searchGroupMenu")) : nullptr;
  if (!frame_edit || !frame_search) return;
  std::vector<QAction*> wanted;
  if (edit && search) wanted = {edit->menuAction(), search->menuAction()};
  else wanted = {frame_edit->menuAction(), frame_search->menuAction()};
  // An empty merged_group_ means that the frame's own pair is in the bar.
  const std::vector<QAction*> shown =
      merged_group_.empty() ? std::vector<QAction*>{frame_edit->menuAction(), frame_search->menuAction()}
                            : merged_group_;
  if (wanted == shown) return;
  // The two places are taken in turn, so the popups keep their indexes.
  QAction* after = shown.back();
  const QList<QAction*> bar = menu_bar_->actions();
  const qsizetype at = bar.indexOf(after);
  // The neighbour is looked up before the removal, while the old pair still marks the place. With
  // null, insertAction appends at the end.
  QAction* before = at >= 0 && at + 1 < bar.size() ? bar[at + 1] : nullptr;
  for (QAction* a : shown) menu_bar_->removeAction(a);
  for (QAction* a : wanted) menu_bar_->insertAction(before, a);
  merged_group_.clear();
  if (edit && search) {
    merged_group_ = wanted;
    // A child that goes away while its group is shown gives the places back (watched once per
    // child; the action is only compared, never used, once the menu is gone).
    if (!edit->property("editGroupWatched").toBool()) {
      edit->setProperty("editGroupWatched", true);
      QAction* shown_action = edit->menuAction();
      connect(edit, &QObject::destroyed, this, [this, shown_action, frame_edit, frame_search, before] {
        // If another group has taken the places since, the bar is left as it is.
        if (merged_group_.empty() || merged_group_.front() != shown_action) return;
        merged_group_.clear();
        menu_bar_->insertAction(before, frame_edit->menuAction());
        menu_bar_->insertAction(before, frame_search->menuAction());
      });
    }
  }
}

void FrameCommands::ChildActivated(QMdiSubWindow* window) {
  MergeEditGroup(window);
  QMenu* menu = window ? window->findChild<QMenu*>("childMenu") : nullptr;
  if (menu != merged_child_) {
    if (merged_action_) menu_bar_->removeAction(merged_action_);
    merged_action_ = nullptr;
    merged_child_ = menu;
    if (menu) {
      merged_action_ = menu->menuAction();
      // Inserted in front of the hidden marker, which stays in the bar to mark the place for the
      // next child.
      menu_bar_->insertAction(child_place_, merged_action_);
      // The same child can be merged many times, and the unique connection keeps PopupOpening from
      // running once per merge.
      connect(menu, &QMenu::aboutToShow, this, &FrameCommands::PopupOpening,
              Qt::UniqueConnection);
      // Clearing the pointers keeps the next activation from removing an action that no longer
      // exists. The comparison spares the menu of another child merged meanwhile.
      connect(menu, &QObject::destroyed, this, [this, menu] {
        if (merged_child_ == menu) {
          merged_child_ = nullptr;
          merged_action_ = nullptr;
        }
      });
    }
  }
  UpdateEnablers();
}

void FrameCommands::PopupOpening() {
  if (merged_child_ && (ActiveWindowIndex == window_kind::kCode ||
                        ActiveWindowIndex == window_kind::kCode1)) {
    const bool source = EngineSession::CodeViewMode() == kSourceView;
    for (QAction* item : merged_child_->actions()) {
      // An item without the property, such as a separator, reads as 0 and matches neither id.
      int id = item->property("commandId").toInt();
      if (id == command_id::kToggleView) item->setText(ToggleViewText(source));
      if (id == command_id::kCodeLine) item->setText(CodeLineText(source));
    }
  }
  UpdateEnablers();
}
