// The application object and the program's main function.
#pragma once
#include "frontend/qt/wrappers/wrappers.h"

class TMDICltNEW;
class VN_Frame;
class TVNStatusBar;
class QTranslator;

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

// Installs the widget library's own Japanese texts (standard buttons, the file dialog's labels)
// into the application, whatever the user's locale, so that no box or dialog mixes English into
// the program's Japanese. Returns the translator (owned by the application), or null when the
// translation is not installed on this machine: the library's English texts then stay.
QTranslator* InstallWidgetLibraryTranslation();

// The program: the single instance, "-D" and "@", the command tail for the engine, then the
// application's run. Returns its exit code, -1 when it refuses to start.
int ProgramMain(int argc, char** argv);
