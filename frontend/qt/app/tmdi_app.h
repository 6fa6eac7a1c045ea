// The application object and the program's main function.
#pragma once
#include "frontend/qt/app/wrappers.h"

class TMDICltNEW;
class VN_Frame;
class TVNStatusBar;

class TMDIApp : public JWinApp {
 public:
  TMDIApp(int& argc, char** argv);
  ~TMDIApp() override;

  // Builds the main window: the MDI client, the frame (which reads the project file and opens
  // the target connection), the status bar; then the engine starts.
  void InitMainWindow();
  VN_Frame* frame() const { return frame_; }

 private:
  TMDICltNEW* client_ = nullptr;
  VN_Frame* frame_ = nullptr;
  TVNStatusBar* status_bar_ = nullptr;
};

// The frame's menus, bars and commands as InitMainWindow installs them (tests build a frame
// the same way).
void InstallFrameCommands(VN_Frame* frame, TMDICltNEW* client);

// The program: the single instance, "-D" and "@", the command tail for the engine, then the
// application's run. Returns its exit code, -1 when it refuses to start.
int ProgramMain(int argc, char** argv);
