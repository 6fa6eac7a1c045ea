// vantrel: the debugger's window program.
#include "frontend/qt/app/tmdi_app.h"
#include "frontend/qt/frame/vn_frame.h"
#include "target/access/target_environment.h"

// Under the leak checker of the sanitizer builds: the system's message-bus and font libraries
// keep blocks for the process's life that the checker would report at every exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

// The program's composition: the frame connects to the board through the target layer.
int main(int argc, char** argv) {
  FrameTargetConnection = {OpenTarget, CloseTarget};
  return ProgramMain(argc, argv);
}
