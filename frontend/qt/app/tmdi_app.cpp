// The application object and the program's main function.
#include "frontend/qt/app/tmdi_app.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontend/qt/start/program_start.h"
#include "frontend/qt/bridge/engine_host.h"
#include "frontend/qt/bridge/engine_windows.h"
#include "frontend/qt/bridge/qt_frame_services.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include <QFileDialog>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "frontend/qt/icons/program_icons.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/frame_dialogs/dialog_hooks.h"
#include "frontend/qt/frame_dialogs/font_chooser.h"
#include "frontend/qt/frame_dialogs/progress_dialog.h"
#include "frontend/qt/frame_dialogs/settings_dialogs.h"
#include "frontend/qt/plugin/plugin_host.h"

TMDIApp::TMDIApp(int& argc, char** argv) : JWinApp(argc, argv) {
  setApplicationName("VN_WIN");
  // The program's icon on every top-level window (the frame's and the dialogs').
  setWindowIcon(ProgramIcon("vantrel"));
  // Closing a child window never ends the program: only the frame's close does.
  setQuitOnLastWindowClosed(false);
}

TMDIApp::~TMDIApp() {
  QtWindowSide::Get().Uninstall();
  delete frame_;
}

// The load dialog: the executable files (GCC's output often has no extension, so every file
// too), from the project's directory.
std::string ChooseProgramToLoad(const std::string& directory) {
  TFileLoadVNDialog dialog(QApplication::activeWindow(), QString::fromUtf8("ﾛｰﾄﾞ"),
                           QString::fromStdString(directory));
  dialog.setObjectName("loadDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QString::fromUtf8("実行ﾌｧｲﾙ (*.ELF *.OUT *.elf *.out)"),
                         QString::fromUtf8("すべてのﾌｧｲﾙ (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

// The font command on the active window: the window takes the chosen font into its record and
// is measured again; an engine screen window or the Memo window then brings the window saved
// twelfth in the z-order forward, and itself again, so that the panes are laid out anew.
bool ChangeActiveWindowFont(int kind) {
  if (kind < 0 || kind >= window_kind::kCount) return false;
  auto* window = dynamic_cast<TVNWindow*>(ChildWindowTable[kind]);
  if (!window) return false;
  QFont font;
  QWidget* frame = ChildWindowClient ? ChildWindowClient->window() : nullptr;
  if (!RunFontDialog(frame, window->cell_font(), HasFixedAdvances, &font)) return false;
  window->ChangeWindowFont(font);
  if (kind == window_kind::kMemo || kind >= window_kind::kCommand) {
    int twelfth = window_kind::kCode1;
    for (int k = 0; k <= window_kind::kCode; ++k) {
      if (WindowSettings[k].z_order == 12) {
        twelfth = k;
        break;
      }
    }
    if (QMdiSubWindow* other = ChildWindowTable[twelfth]; other && ChildWindowClient)
      ChildWindowClient->setActiveSubWindow(other);
    if (ChildWindowClient) ChildWindowClient->setActiveSubWindow(window);
    window->selection_state = kSelectionIdle;
  }
  return true;
}

namespace {

// The commands' services of the program: the Qt window side's, and the load and font choosers,
// the frame's dialogs and the frame's own commands over `frame`.
class ProgramCommandServices final : public QtCommandServices {
 public:
  explicit ProgramCommandServices(VN_Frame* frame) : frame_(frame) {}
  std::string ChooseLoadFile(const std::string& directory) override {
    return ChooseProgramToLoad(directory);
  }
  bool ChooseFont(int kind) override { return ChangeActiveWindowFont(kind); }
  void RunDialog(int id) override { RunFrameDialog(frame_, id); }
  void FrameCommand(int id) override { frame_->HandleCommand(id); }

 private:
  VN_Frame* frame_;
};

// What the frame's commands need of the program while they live: their services, and the
// heartbeat the progress dialog of a load pauses (the engine is busy with the load on this
// side), installed for that time.
struct ProgramCommandParts {
  explicit ProgramCommandParts(VN_Frame* frame) : services(frame), heartbeat(*frame) {}
  ProgramCommandServices services;
  QtProgressHeartbeat heartbeat;
  ProgressHeartbeatInstall heartbeat_install{heartbeat};
};

}  // namespace

void InstallFrameCommands(VN_Frame* frame, TMDICltNEW* client) {
  // The parts live as long as the frame's commands (the frame owns both).
  auto* parts = new ProgramCommandParts(frame);
  auto* commands = new FrameCommands(frame, parts->services);
  QObject::connect(commands, &QObject::destroyed, [parts] { delete parts; });
  CreateFrameBars(frame);
  QObject::connect(client, &QMdiArea::subWindowActivated, frame, [](QMdiSubWindow* window) {
    if (FrameCommands* commands = FrameCommands::Get()) commands->ChildActivated(window);
  });
}

namespace {

// The frame's services of the program: the Qt window side's, and the plug-in's end.
class ProgramFrameServices final : public QtFrameServices {
 public:
  void UnloadPlugin() override { ::UnloadPlugin(); }
};

}  // namespace

void TMDIApp::InitMainWindow() {
  client_ = new TMDICltNEW(QtClientKeys());
  static ProgramFrameServices services;
  frame_ = new VN_Frame(client_, kProductTitle, ProgramEngineHost(), services);
  InstallFrameCommands(frame_, client_);
  status_bar_ = new TVNStatusBar;
  frame_->set_status_bar(status_bar_);
  if (StatusBarVisible == 0) status_bar_->hide();
  if (FrameCommands* commands = FrameCommands::Get())
    commands->SetViewChecked(command_id::kStatusBarView, StatusBarVisible != 0);
  QtWindowSide::Get().Install(frame_, WindowDumpWriter::PathFromEnvironment());
  frame_->SetupWindow();
  frame_->show();
  // The optional plug-in, given the program's own handle; it ends with the frame.
  LoadPlugin(dlopen(nullptr, RTLD_NOW), 0);
}

QTranslator* InstallWidgetLibraryTranslation() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  auto* translator = new QTranslator(app);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

int ProgramMain(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  SetProgramDirectoryFromExecutable();
  // A write past the file-size limit fails as the engine's file error instead of ending the
  // program.
  signal(SIGXFSZ, SIG_IGN);
  TMDIApp app(argc, argv);
  InstallWidgetLibraryTranslation();
  // Every box from here on is the window side's, listed in the window dump while it is open.
  QtWindowSide::Get().InstallBoxes(WindowDumpWriter::PathFromEnvironment());
  SingleInstanceLock lock;
  if (!lock.Acquire()) {
    ShowMessageBoxEx(kErrorTitle, QString::fromUtf8("すでにVANTRELが起動しています"), kBoxStopOk);
    return -1;
  }
  std::string tail = JoinCommandTail(arguments);
  ParsedCommandTail parsed = ParseCommandTail(tail);
  if (parsed.missing_quote) {
    ShowMessageBoxEx("OPTION ERROR", QString::fromStdString(tail), kBoxStopOk);
    return -1;
  }
  // A directory that cannot be entered is passed over silently.
  if (!parsed.directory.empty() && chdir(parsed.directory.c_str()) != 0) {
  }
  SetEngineCommandText(parsed);
  if (!parsed.argument_file.empty() && !AppendArgumentFile(parsed.argument_file))
    ShowMessageBoxEx(kErrorTitle, QString::fromStdString("Can't Open " + parsed.argument_file),
                     kBoxStopOk);
  app.InitMainWindow();
  return app.exec();
}
