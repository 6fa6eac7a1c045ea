// The commands the frame leaves to the active child window (paste, page copy, find, find next,
// watch, inspect, the code window's view and module commands), on the real engine and windows
// with the demo loaded: which window has which, what its enabler says, and what running one
// does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/settings/shared_buffers.h"
#include "frontend/qt/bridge/engine_windows.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/menu_commands.h"
#include "tests/frontend/qt_frame/window_side_fixture.h"

namespace {

using namespace command_id;

class ChildCommandsTest : public frametest::WindowSideTest {
 protected:
  void StartWithDemo() {
    Start();
    Type(window_kind::kCommand, "L " VANTREL_SOURCE_DIR "/run/demo/demo.elf");
    ASSERT_NE(Rows(window_kind::kCommand).find("Complete"), std::string::npos)
        << Rows(window_kind::kCommand);
    command_services_.child_has = ActiveChildHasCommand;
    command_services_.child_run = RunActiveChildCommand;
    QGuiApplication::clipboard()->setText(QStringLiteral("? 20"));
  }
  // Whether the window of `kind` has command `id`, and its enabler's verdict.
  std::pair<bool, bool> Has(int kind, int id) {
    bool enabled = false;
    const bool has = ChildWindowHasCommand(ChildWindowTable[kind], id, &enabled);
    return {has, enabled};
  }
  // The name of the modal dialog that running `id` in the window of `kind` opens (closed at
  // once), "" when none opens.
  std::string DialogOf(int kind, int id) {
    std::string name;
    QTimer::singleShot(0, [&name] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        name = modal->objectName().toStdString();
        modal->close();
      }
    });
    RunChildWindowCommand(ChildWindowTable[kind], id);
    QApplication::processEvents();
    return name;
  }
};

// has: the window has the command; enabled: its enabler allows it now (the target stopped, the
// engine idle, text on the clipboard, no remembered find text).
struct HasCase {
  int kind;
  int id;
  bool has;
  bool enabled;
};

TEST_F(ChildCommandsTest, EachWindowHasItsOwnCommandsAndTheirEnablersDecide) {
  ASSERT_NO_FATAL_FAILURE(StartWithDemo());
  ASSERT_TRUE(FindDialogText().empty());
  const HasCase cases[] = {
      // The Command window: paste, page copy, find by the engine's keys.
      {window_kind::kCommand, kPaste, true, true},
      {window_kind::kCommand, command_id::kPageCopy, true, true},
      {window_kind::kCommand, kFind, true, true},
      {window_kind::kCommand, kFindNext, true, false},
      {window_kind::kCommand, kWatch, false, false},
      {window_kind::kCommand, kToggleView, false, false},
      // The Code window showing source: its popup's commands too, but no paste.
      {window_kind::kCode, kPaste, false, false},
      {window_kind::kCode, command_id::kPageCopy, true, true},
      {window_kind::kCode, kFind, true, true},
      {window_kind::kCode, kWatch, true, true},
      {window_kind::kCode, kInspect, true, true},
      {window_kind::kCode, kToggleView, true, true},
      {window_kind::kCode, kModules, true, true},
      // List windows: page copy, find, and the commands of their own menus.
      {window_kind::kRegister, kPaste, false, false},
      {window_kind::kRegister, command_id::kPageCopy, true, true},
      {window_kind::kRegister, kFind, true, true},
      {window_kind::kRegister, kFindNext, true, false},
      {window_kind::kRegister, kWatch, false, false},
      {window_kind::kRegister, kModules, false, false},
      // (The watch list is empty and there is no back trace before the program runs.)
      {window_kind::kWatch, kWatch, true, false},
      {window_kind::kBacktrace, kInspect, true, false},
      {window_kind::kBacktrace, kWatch, false, false},
      // The memo: its own find; no page copy of its cells, no paste of the frame's.
      {window_kind::kMemo, kFind, true, true},
      {window_kind::kMemo, kFindNext, true, false},
      {window_kind::kMemo, command_id::kPageCopy, false, false},
      {window_kind::kMemo, kPaste, false, false},
  };
  for (const HasCase& c : cases) {
    const auto [has, enabled] = Has(c.kind, c.id);
    EXPECT_EQ(has, c.has) << "kind " << c.kind << " command " << c.id;
    EXPECT_EQ(enabled, c.enabled) << "kind " << c.kind << " command " << c.id;
  }
  // A remembered find text enables find next wherever there is find.
  FindHistory().text = "main";
  for (int kind : {window_kind::kCommand, window_kind::kCode, window_kind::kRegister,
                   window_kind::kMemo})
    EXPECT_EQ(Has(kind, kFindNext), std::make_pair(true, true)) << "kind " << kind;
}

TEST_F(ChildCommandsTest, TheFramesItemsFollowTheActiveWindowAndReachIt) {
  ASSERT_NO_FATAL_FAILURE(StartWithDemo());
  // Page copy of the active window: its page on the clipboard, a CR LF behind every row (the
  // Code window's source without its line numbers, "0001|").
  for (int kind : {window_kind::kCommand, window_kind::kCode, window_kind::kRegister}) {
    ActivateChildWindow(kind);
    QApplication::processEvents();
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), ChildWindowTable[kind]);
    QGuiApplication::clipboard()->setText(QStringLiteral("nothing"));
    RunApplicationCommand(command_id::kPageCopy);
    std::string page = QGuiApplication::clipboard()->text().toStdString();
    std::string rows;
    size_t start = 0;
    for (size_t end; (end = page.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string row = page.substr(start, end - start);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows += row + "\n";
    }
    EXPECT_EQ(start, page.size()) << "kind " << kind << ": " << page;
    std::string shown = Rows(kind);
    if (kind == window_kind::kCode) {
      std::string text;
      for (size_t at = 0, end; (end = shown.find('\n', at)) != std::string::npos; at = end + 1) {
        const size_t number = std::min<size_t>(5, end - at);
        text += shown.substr(at + number, end - at - number) + "\n";
      }
      shown = text;
    }
    EXPECT_EQ(rows, shown) << "kind " << kind;
  }
  // Paste in the Command window: the clipboard's text becomes the engine's pending input, as
  // the window's own item makes it.
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  QGuiApplication::clipboard()->setText(QStringLiteral("? 20"));
  PendingInput = nullptr;
  RunApplicationCommand(kPaste);
  ASSERT_NE(PendingInput, nullptr);
  EXPECT_STREQ(PendingInput, "? 20");
  PendingInput = nullptr;
  // Find in the Command window: the engine's own find keys, typed at its next tick.
  RunApplicationCommand(kFind);
  ASSERT_NE(PendingInput, nullptr);
  EXPECT_STREQ(PendingInput, "\x11\x06");
  PendingInput = nullptr;
  // Find in a list window: its find dialog.
  EXPECT_EQ(DialogOf(window_kind::kRegister, kFind), "FindDialog");
  // Paste in a window without it does nothing.
  ActivateChildWindow(window_kind::kRegister);
  QApplication::processEvents();
  RunApplicationCommand(kPaste);
  EXPECT_EQ(PendingInput, nullptr);
}

}  // namespace
