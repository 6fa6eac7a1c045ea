// The application object and the program's main function.
#include "frontend/qt/app/tmdi_app.h"

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontend/qt/app/program_start.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/cells/window_dump.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/frame/vn_frame.h"

TMDIApp::TMDIApp(int& argc, char** argv) : JWinApp(argc, argv) {
  setApplicationName("VN_WIN");
  // Closing a child window never ends the program: only the frame's close does.
  setQuitOnLastWindowClosed(false);
}

TMDIApp::~TMDIApp() {
  QtWindowSide::Get().Uninstall();
  delete frame_;
}

void TMDIApp::InitMainWindow() {
  client_ = new TMDICltNEW;
  frame_ = new VN_Frame(client_, kProductTitle);
  status_bar_ = new TVNStatusBar;
  frame_->set_status_bar(status_bar_);
  QtWindowSide::Get().Install(frame_, WindowDumpWriter::PathFromEnvironment());
  frame_->SetupWindow();
  frame_->show();
}

int ProgramMain(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  SetProgramDirectoryFromExecutable();
  // A write past the file-size limit fails as the engine's file error instead of ending the
  // program.
  signal(SIGXFSZ, SIG_IGN);
  TMDIApp app(argc, argv);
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
