// vantrel: the debugger's window program.
#include "frontend/qt/app/tmdi_app.h"

// Under the leak checker of the sanitizer builds: the system's message-bus and font libraries
// keep blocks for the process's life that the checker would report at every exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
