// vantrel: the debugger's window program.
#include "engine/window_side.h"
#include "frontend/qt/app/tmdi_app.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/frame_dialogs/progress_dialog.h"

// Under the leak checker of the sanitizer builds: the system's message-bus and font libraries
// keep blocks for the process's life that the checker would report at every exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

// The program's composition, through the window side's surface: a load's progress shows in the
// frame's dialog. (The frame connects to the board and the menu commands read the engine's
// words through the Qt window side's services.)
int main(int argc, char** argv) {
  ProgressDialog = {OpenProgressDialog, ShowProgressPercent, CloseProgressDialog};
  return ProgramMain(argc, argv);
}
