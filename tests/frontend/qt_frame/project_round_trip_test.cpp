// The project file through the real windows: what a person changes (a window moved and sized,
// the frame maximised, a font, the bars, a saved user layout) is written back at exit in the
// file's line format, every other section as it was; a start from such a file shows it again,
// and restoring the user layout puts a moved window back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings/command_phase.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/window_side.h"
#include "frontend/project/project_file.h"
#include "frontend/qt/app/tmdi_app.h"
#include "frontend/qt/bridge/engine_host.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/frame_dialogs/font_chooser.h"
#include "frontend/qt/frame_dialogs/progress_dialog.h"
#include "frontend/qt/windows/sub_window.h"
#include "iowin/window/io_info.h"
#include "iowin/window/io_window.h"
#include "platform/clock.h"
#include "platform/driver/builtin_board.h"
#include "symbols/download_progress.h"
#include "symbols/readers/transfer_progress.h"
#include "system/system_initializer.h"
#include "target/access/target_environment.h"
#include "tests/frontend/qt_frame/frame_services_doubles.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace command_id;

std::string SectionOf(const std::string& file, int section) {
  std::string_view text = ProjectText(file);
  ProjectSectionSpan span = FindProjectSection(text, section);
  return span.found ? std::string(text.substr(span.header, span.end - span.header)) : "";
}

// `file` with the line of `key` in `section` given the values `values`.
void ReplaceLine(std::string& file, int section, const std::string& key,
                 const std::string& values) {
  ProjectSectionSpan span = FindProjectSection(ProjectText(file), section);
  size_t at = file.find("\r\n" + key + "=", span.header) + 2;
  ASSERT_LT(at, span.end);
  size_t end = file.find("\r\n", at);
  file.replace(at, end - at, key + "=" + values);
}

// The values of a line behind its key and "=".
std::string LineOf(const std::string& section, const std::string& key) {
  size_t at = section.find("\r\n" + key + "=");
  if (at == std::string::npos) return "";
  at += 3 + key.size();
  return section.substr(at, section.find("\r\n", at) - at);
}

class ProjectRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZVNDRV_COM1", "sim", 1);
    Fresh();
    directory_.CopyRunConfiguration();
    std::ifstream in(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.JPJ", std::ios::binary);
    shipped_ = std::string((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(shipped_.empty());
    directory_.WriteFile(kProjectFileName, shipped_);
    ShowMessageBoxEx = [this](const QString& title, const QString& text, int) {
      boxes_.push_back(title.toStdString() + ": " + text.toStdString());
      return kBoxAnswerOk;
    };
  }
  void TearDown() override {
    Stop();
    ShowMessageBoxEx = ShowLibraryMessageBox;
    ResetWindowManager();
    ResetProjectFile();
    ExitRequest = 0;
    ChildWindowsCreated = 0;
    unsetenv("ZVNDRV_COM1");
  }
  // A fresh process: the engine's and the window side's words at their start.
  void Fresh() {
    vplatform::ResetBuiltInBoard();
    TextExchangeBuffer[0] = '\0';
    InstallDefaultServices();
    ResetModuleState();
    ResetProjectFile();
    ResetWindowManager();
    ExitRequest = 0;
    CommandPhase = 0;
    // The last run's close key must not end the next engine.
    KeyEventRecord.KeyCode = 0;
    KeyEventRecord.Character = 0;
    GuiRequest = 0;
  }
  // The program's start as InitMainWindow makes it, up to its first paint.
  void Start() {
    auto* client = new TMDICltNEW(QtClientKeys());
    frame_ = std::make_unique<VN_Frame>(client, kProductTitle, ProgramEngineHost(), services_);
    InstallFrameCommands(frame_.get(), client);
    auto* status = new TVNStatusBar;
    frame_->set_status_bar(status);
    if (StatusBarVisible == 0) status->hide();
    QtWindowSide::Get().Install(frame_.get(), "");
    frame_->SetupWindow();
    frame_->show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(ChildWindowsCreated, 1) << "exit " << ExitRequest << " wait " << EngineWaitState << " alive " << EngineCoroutineAlive() << " " << (boxes_.empty() ? "" : boxes_.back());
  }
  // Exit with OK: the project file is saved.
  void Exit() {
    ASSERT_TRUE(frame_->close());
    Stop();
  }
  void Stop() {
    frame_.reset();
    QtWindowSide::Get().Uninstall();
    DestroyEngineCoroutine();
    Bars = {};
    ChildWindowsCreated = 0;
    ResetWindowManager();
  }
  TVNWindow* Window(int kind) { return dynamic_cast<TVNWindow*>(ChildWindowTable[kind]); }

  vtest::ScratchDirectory directory_{vtest::ScratchDirectory::kEnter, "vantrel_round_trip"};
  vplatform::VirtualClock clock_{1000};
  vplatform::ScopedClock scoped_{&clock_};
  std::string shipped_;
  std::vector<std::string> boxes_;
  frametest::TestQtFrameServices services_;
  std::unique_ptr<VN_Frame> frame_;
};

TEST_F(ProjectRoundTripTest, WhatThePersonChangedIsWrittenBackAtExitAndTheRestStaysAsItWas) {
  Start();
  ASSERT_TRUE(BarVisible(0));
  ASSERT_TRUE(BarVisible(1));
  ASSERT_EQ(LineOf(SectionOf(shipped_, kSectionSystem), "Tool Bar").substr(0, 2), "5,");
  TVNWindow* memory = Window(window_kind::kMemory);
  ASSERT_NE(memory, nullptr);
  memory->setGeometry(120, 90, 400, 240);
  QApplication::processEvents();
  ASSERT_EQ(WindowSettings[window_kind::kMemory].left, 120);
  QFont font(kDefaultCellFace);
  font.setPixelSize(20);
  Window(window_kind::kCode)->ChangeWindowFont(font);
  RunApplicationCommand(kToolBarSide);
  RunApplicationCommand(kWindowBarView);
  RunApplicationCommand(kSaveLayout1 + 1);
  frame_->showMaximized();
  QApplication::processEvents();
  Exit();

  const std::string saved = directory_.ReadFile(kProjectFileName);
  const std::string sys = SectionOf(saved, kSectionSystem);
  EXPECT_EQ(LineOf(sys, "Memory Window").substr(0, 30), "[120,90,520,330],0,7,[16777215");
  EXPECT_EQ(LineOf(SectionOf(saved, kSectionUser2), "Memory Window").substr(0, 17),
            "[120,90,520,330],");
  EXPECT_NE(LineOf(sys, "Code Window").find(",[-20,"), std::string::npos) << LineOf(sys, "Code Window");
  EXPECT_EQ(LineOf(sys, "Frame Window").substr(LineOf(sys, "Frame Window").find("],") + 2, 2), "2,");
  // Tool bar shown at the left, window bar hidden (saved without a side).
  EXPECT_EQ(LineOf(sys, "Tool Bar"), "3,406,407,-1,411,413,414,415,416,-1,422,423,-1,419,-1,420");
  for (int section : {kSectionUser1, kSectionUser3, kSectionOptions, kSectionProject, kSectionTrace}) {
    EXPECT_EQ(SectionOf(saved, section), SectionOf(shipped_, section)) << section;
  }
  // CR LF throughout and one ^Z at the end.
  EXPECT_EQ(saved.find_first_of('\x1A'), saved.size() - 1);
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i] == '\n') {
      ASSERT_EQ(saved[i - 1], '\r') << i;
    }
  }
}

// The file as the exit above writes it: the next start shows the placement, the bars and the
// font, and layout 2 puts a moved window back.
TEST_F(ProjectRoundTripTest, TheSavedPlacementBarsAndFontComeBackAndLayoutTwoPutsThemBack) {
  std::string file = shipped_;
  auto replace_line = [&file](int section, const std::string& key, const std::string& values) {
    ReplaceLine(file, section, key, values);
  };
  const std::string memory =
      "[120,90,520,330],0,7,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic";
  replace_line(kSectionSystem, "Memory Window", memory);
  replace_line(kSectionUser2, "Memory Window", memory);
  replace_line(kSectionSystem, "Code Window",
               "[0,0,760,540],0,13,[16777215,0,8421504],0,[-20,0,400,0,1,2,1,49,128],IPAGothic");
  replace_line(kSectionSystem, "Frame Window", "[0,0,1280,984],2,0,[0,1280,0],0,[0,0,0,0,0,0,0,0,0],");
  replace_line(kSectionSystem, "Tool Bar", "3,406,407,-1,411,413,414,415,416,-1,422,423,-1,419,-1,420");
  directory_.WriteFile(kProjectFileName, file);
  Start();
  const QRect moved(120, 90, 400, 240);
  EXPECT_EQ(Window(window_kind::kMemory)->geometry(), moved);
  EXPECT_TRUE(frame_->isMaximized());
  EXPECT_TRUE(BarVisible(0));
  EXPECT_FALSE(BarVisible(1));
  EXPECT_EQ(frame_->toolBarArea(Bars.tool_bar), Qt::LeftToolBarArea);
  EXPECT_EQ(Window(window_kind::kCode)->cell_font().pixelSize(), 20);

  // Moved away, then layout 2 again.
  Window(window_kind::kMemory)->setGeometry(300, 300, 200, 100);
  QApplication::processEvents();
  ASSERT_NE(Window(window_kind::kMemory)->geometry(), moved);
  RunApplicationCommand(kUserLayout1 + 1);
  QApplication::processEvents();
  EXPECT_EQ(Window(window_kind::kMemory)->geometry(), moved);
  EXPECT_EQ(ExitRequest, 0);
}


// Each user layout comes back from the Window menu's item, from the tool bar's button and from
// Ctrl+1 to Ctrl+3 in a child window alike: each puts a moved window where its own section
// (%USR1, %USR2, %USR3) has it.
TEST_F(ProjectRoundTripTest, EachUserLayoutComesBackFromTheMenuTheToolBarAndItsKey) {
  const QRect placed[3] = {QRect(100, 80, 400, 240), QRect(120, 90, 400, 240),
                           QRect(140, 100, 400, 240)};
  std::string file = shipped_;
  for (int layout = 0; layout < 3; ++layout) {
    const QRect& r = placed[layout];
    char line[160];
    std::snprintf(line, sizeof line,
                  "[%d,%d,%d,%d],0,7,[16777215,0,8421504],0,[-16,0,400,0,1,2,1,49,128],IPAGothic",
                  r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    ReplaceLine(file, kSectionUser1 + layout, "Memory Window", line);
  }
  // The tool bar as the customising dialog makes it with the three layout buttons at its end.
  ReplaceLine(file, kSectionSystem, "Tool Bar",
              "5,406,407,-1,411,413,414,415,416,-1,422,423,-1,419,-1,420,-1,424,425,426");
  directory_.WriteFile(kProjectFileName, file);
  Start();
  TVNWindow* memory = Window(window_kind::kMemory);
  ASSERT_NE(memory, nullptr);
  QMenu* window_menu = nullptr;
  for (QAction* entry : FrameCommands::Get()->menu_bar()->actions())
    if (entry->menu() && entry->menu()->title() == QStringLiteral("ｳｲﾝﾄﾞｳ(&W)"))
      window_menu = entry->menu();
  ASSERT_NE(window_menu, nullptr);

  struct Way {
    const char* name;
    std::function<void(int layout)> choose;  // layout 0 to 2
  };
  const Way ways[] = {
      {"the Window menu's item",
       [&](int layout) {
         window_menu->popup(QPoint(200, 100));
         QApplication::processEvents();
         ASSERT_TRUE(window_menu->isVisible());
         QTest::keyClick(window_menu, static_cast<Qt::Key>(Qt::Key_1 + layout));
       }},
      {"the tool bar's button",
       [&](int layout) {
         auto* button = Bars.tool_bar->findChild<QToolButton*>(
             QStringLiteral("button%1").arg(kUserLayout1 + layout));
         ASSERT_NE(button, nullptr);
         ASSERT_TRUE(button->isVisible() && button->isEnabled());
         QTest::mouseClick(button, Qt::LeftButton);
       }},
      {"Ctrl and the layout's number in a child window",
       [&](int layout) {
         QTest::keyClick(memory->view(), static_cast<Qt::Key>(Qt::Key_1 + layout),
                         Qt::ControlModifier);
       }},
  };
  for (int layout = 0; layout < 3; ++layout) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.name) + ", layout " + std::to_string(layout + 1));
      memory->setGeometry(300, 300, 200, 100);
      QApplication::processEvents();
      ASSERT_EQ(memory->geometry(), QRect(300, 300, 200, 100));
      way.choose(layout);
      QApplication::processEvents();
      EXPECT_EQ(memory->geometry(), placed[layout]);
      EXPECT_FALSE(window_menu->isVisible());
    }
  }
  EXPECT_EQ(ExitRequest, 0);
}

}  // namespace

namespace {

// The font command: the chooser offers the faces of fixed pitch by their advances only (IPAGothic,
// which the font database calls proportional, among them), and OK gives the active window the
// chosen font in its record; Cancel changes nothing.
TEST_F(ProjectRoundTripTest, TheFontCommandOffersFixedPitchFacesAndChangesTheActiveWindow) {
  Start();
  ActivateChildWindow(window_kind::kCode);
  QApplication::processEvents();
  ASSERT_EQ(ActiveWindowIndex, window_kind::kCode);
  ASSERT_EQ(WindowSettings[window_kind::kCode].font_height, -16);
  QStringList faces;
  bool accept = false;
  auto answer = [&] {
    auto* chooser = dynamic_cast<TFontChooser*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    for (int i = 0; i < chooser->faces()->count(); ++i) faces << chooser->faces()->itemText(i);
    chooser->size()->setValue(20);
    if (accept) {
      chooser->accept();
    } else {
      chooser->reject();
    }
  };
  // The answers go with the frame should the chooser never open.
  QTimer::singleShot(0, frame_.get(), answer);
  RunApplicationCommand(kFont);
  EXPECT_TRUE(faces.contains(kDefaultCellFace)) << faces.join(",").toStdString();
  EXPECT_FALSE(faces.contains("DejaVu Sans")) << faces.join(",").toStdString();
  EXPECT_EQ(WindowSettings[window_kind::kCode].font_height, -16);
  accept = true;
  QTimer::singleShot(0, frame_.get(), answer);
  RunApplicationCommand(kFont);
  EXPECT_EQ(WindowSettings[window_kind::kCode].font_height, -20);
  EXPECT_EQ(Window(window_kind::kCode)->cell_font().pixelSize(), 20);
  EXPECT_EQ(ActiveWindowIndex, window_kind::kCode);
}

// The font command in the I/O window gives its register pane the font as well: the pane's cells
// are then those of a pane made with the window's new font.
TEST_F(ProjectRoundTripTest, TheFontCommandInTheIoWindowReachesItsRegisterPane) {
  Start();
  auto* io = dynamic_cast<TIOWindow*>(Window(window_kind::kIo));
  ASSERT_NE(io, nullptr);
  ActivateChildWindow(window_kind::kIo);
  QApplication::processEvents();
  ASSERT_EQ(ActiveWindowIndex, window_kind::kIo);
  ASSERT_FALSE(io->isMinimized());
  // The cells of a pane given a font, measured by a pane of its own.
  auto cells_of = [](const QFont& font) {
    TIOInfo probe(nullptr);
    probe.SetIoInfoFont(font);
    return QSize(probe.cell_width(), probe.cell_height());
  };
  const QSize before(io->pane()->cell_width(), io->pane()->cell_height());
  ASSERT_EQ(before, cells_of(io->cell_font()));
  for (int size : {24, 12}) {
    SCOPED_TRACE(size);
    QTimer::singleShot(0, frame_.get(), [size] {
      auto* chooser = dynamic_cast<TFontChooser*>(QApplication::activeModalWidget());
      ASSERT_NE(chooser, nullptr);
      chooser->size()->setValue(size);
      chooser->accept();
    });
    RunApplicationCommand(kFont);
    QApplication::processEvents();
    ASSERT_EQ(io->cell_font().pixelSize(), size) << "the window took the font";
    EXPECT_EQ(WindowSettings[window_kind::kIo].font_height, -size);
    const QSize now(io->pane()->cell_width(), io->pane()->cell_height());
    EXPECT_NE(now, before);
    EXPECT_EQ(now, cells_of(io->cell_font()));
    EXPECT_EQ(ActiveWindowIndex, window_kind::kIo);
  }
}

}  // namespace

namespace {

// The composition's words and dialog hooks, as the program's main installs them.
void InstallLoadServices() {
  ProgressDialog = {OpenProgressDialog, ShowProgressPercent, CloseProgressDialog};
}

std::vector<int> g_percentages;
bool g_cancel_at_first = false;
bool g_dialog_was_modal = false;

bool RecordingShow(int p) {
  g_percentages.push_back(p);
  bool cancelled = ShowProgressPercent(p);
  TProgressDialog* dialog = CurrentProgressDialog();
  if (!dialog) return cancelled;
  g_dialog_was_modal = dialog->isVisible() && QApplication::activeModalWidget() == dialog &&
                       dialog->text()->text() == QStringLiteral("%1 %").arg(p) &&
                       dialog->bar()->value() == p;
  if (g_cancel_at_first) QTest::keyClick(dialog, Qt::Key_Escape);
  return cancelled || dialog->cancelled();
}

// A load from the menus shows its percentage in the dialog up to 100, and the dialog closes with
// the load's end; the console shows none of it.
TEST_F(ProjectRoundTripTest, ALoadFromTheMenusShowsItsProgressInTheDialog) {
  Start();
  InstallLoadServices();
  ProgressDialog.show = RecordingShow;
  g_percentages.clear();
  LoadProgramFromGui(VANTREL_SOURCE_DIR "/run/demo/demo.elf", false);
  ASSERT_FALSE(g_percentages.empty()) << (boxes_.empty() ? "" : boxes_.back());
  EXPECT_TRUE(g_dialog_was_modal);
  EXPECT_EQ(g_percentages.back(), 100);
  EXPECT_TRUE(std::is_sorted(g_percentages.begin(), g_percentages.end()));
  EXPECT_EQ(CurrentProgressDialog(), nullptr);
  EXPECT_EQ(Progress.mode, 0);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  EXPECT_STREQ(LoadNameBuffer, VANTREL_SOURCE_DIR "/run/demo/demo.elf");
  // Nothing of the percentage reached the console pane.
  std::string rows;
  for (const std::string& row : Window(window_kind::kCommand)->DumpEntry("", false).rows)
    rows += row + "\n";
  EXPECT_EQ(rows.find("Complete"), std::string::npos) << rows;
  EXPECT_EQ(rows.find('%'), std::string::npos) << rows;
  ProgressDialog = {};
}

// The heartbeat pauses while the dialog is up and afterwards runs again only as the Timer
// command left it: on when it ran, off when the command had stopped it.
TEST_F(ProjectRoundTripTest, AfterTheProgressDialogTheHeartbeatRunsOnlyWhenItRanBefore) {
  Start();
  InstallLoadServices();
  auto heartbeat_active = [] {
    const auto* timer = qobject_cast<const QTimer*>(QtWindowSide::Get().heartbeat_timer());
    return timer && timer->isActive();
  };
  static bool active_in_dialog;
  active_in_dialog = true;
  ASSERT_TRUE(heartbeat_active());
  ProgressDialog.show = [](int p) {
    const auto* timer = qobject_cast<const QTimer*>(QtWindowSide::Get().heartbeat_timer());
    if (timer && !timer->isActive()) active_in_dialog = false;
    return ShowProgressPercent(p);
  };
  LoadProgramFromGui(VANTREL_SOURCE_DIR "/run/demo/demo.elf", false);
  EXPECT_FALSE(active_in_dialog);
  EXPECT_TRUE(heartbeat_active());

  RunApplicationCommand(kTimer);
  ASSERT_FALSE(heartbeat_active());
  active_in_dialog = true;
  LoadProgramFromGui(VANTREL_SOURCE_DIR "/run/demo/demo.elf", false);
  EXPECT_FALSE(active_in_dialog);
  EXPECT_FALSE(heartbeat_active());
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  RunApplicationCommand(kTimer);
  EXPECT_TRUE(heartbeat_active());
  ProgressDialog = {};
}

// ESC in the dialog stops the load: no error box, the dialog closes, nothing on the console.
TEST_F(ProjectRoundTripTest, EscInTheProgressDialogStopsTheLoadWithoutAnError) {
  Start();
  InstallLoadServices();
  ProgressDialog.show = RecordingShow;
  g_percentages.clear();
  g_cancel_at_first = true;
  LoadProgramFromGui(VANTREL_SOURCE_DIR "/run/demo/demo.elf", false);
  g_cancel_at_first = false;
  ASSERT_FALSE(g_percentages.empty()) << (boxes_.empty() ? "" : boxes_.back());
  EXPECT_LT(g_percentages.back(), 100);
  EXPECT_EQ(CurrentProgressDialog(), nullptr);
  EXPECT_EQ(Progress.mode, 0);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  ProgressDialog = {};
}

}  // namespace

namespace {

// Exit and a second start in the same process: the engine reaches its prompt again, and the
// windows come back where the first run left them.
TEST_F(ProjectRoundTripTest, ASecondStartAfterTheExitShowsWhatTheFirstRunSaved) {
  Start();
  const QRect moved(140, 110, 360, 200);
  Window(window_kind::kMemory)->setGeometry(moved);
  QApplication::processEvents();
  ASSERT_EQ(WindowSettings[window_kind::kMemory].left, moved.left());
  RunApplicationCommand(kWindowBarView);
  ASSERT_FALSE(BarVisible(1));
  // The Register window's decimal values and system registers, from its own commands.
  auto* registers = dynamic_cast<TSubWindow*>(Window(window_kind::kRegister));
  ASSERT_NE(registers, nullptr);
  ASSERT_EQ(RegisterWindowOptions, 0);
  registers->RunCommand(458);
  registers->RunCommand(489);
  const uint32_t register_lines = registers->line_count;
  Exit();
  const std::string saved = SectionOf(directory_.ReadFile(kProjectFileName), kSectionSystem);
  ASSERT_EQ(LineOf(saved, "Memory Window").substr(0, 17), "[140,110,500,310]");
  EXPECT_EQ(LineOf(saved, "OptWin Status").substr(0, 6), "[257,0");

  Fresh();
  boxes_.clear();
  Start();
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  EXPECT_EQ(ExitRequest, 0);
  EXPECT_EQ(EngineWaitState, kEngineWaitKey);
  ASSERT_NE(Window(window_kind::kMemory), nullptr);
  EXPECT_EQ(Window(window_kind::kMemory)->geometry(), moved);
  EXPECT_TRUE(BarVisible(0));
  EXPECT_FALSE(BarVisible(1));
  EXPECT_EQ(RegisterWindowOptions, 257);
  ASSERT_NE(Window(window_kind::kRegister), nullptr);
  EXPECT_EQ(dynamic_cast<TSubWindow*>(Window(window_kind::kRegister))->line_count, register_lines);
}

}  // namespace

namespace {

// The client's record follows the client's area when the bars change it (the tool bar docked
// at the left, the window bar hidden) as it does when the frame's size changes, so that the
// exit saves the area the windows are placed in.
TEST_F(ProjectRoundTripTest, TheClientsRecordFollowsTheAreaTheBarsLeaveIt) {
  Start();
  auto usable = [this] {
    const QSize area = frame_->client()->viewport()->size();
    return std::vector<int32_t>{0, 0, area.width() - 2, area.height() - 2};
  };
  auto recorded = [] {
    const WindowSettingsRecord& client = WindowSettings[kClientRecord];
    return std::vector<int32_t>{client.left, client.top, client.right, client.bottom};
  };
  ASSERT_EQ(recorded(), usable());
  const std::vector<int32_t> at_start = recorded();
  const struct {
    int command;
    int changed;  // the index of the value the bar changes
  } kSteps[] = {{kToolBarSide, 2}, {kWindowBarView, 3}};
  for (const auto& step : kSteps) {
    const std::vector<int32_t> before = usable();
    RunApplicationCommand(step.command);
    QApplication::processEvents();
    ASSERT_NE(usable()[step.changed], before[step.changed]) << step.command;
    EXPECT_EQ(recorded(), usable()) << step.command;
  }
  ASSERT_TRUE(Bars.tool_bar_at_left);
  ASSERT_FALSE(BarVisible(1));
  EXPECT_NE(recorded(), at_start);
}

}  // namespace
