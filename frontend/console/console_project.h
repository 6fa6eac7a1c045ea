// The project file under the console program.
//
// A text console has no windows, so of the project file it takes what the engine uses: the
// extra engine options ("%OPT", put in front of the command tail before the engine starts),
// the breakpoint list ("%BRK", read once the engine waits at its prompt, so that BL restores it,
// and saved at exit) and the project directory ("%DIR"). The layout sections and the free
// project text are left in the file as they are. The console connects to the target itself
// when it starts the engine. Without a project file in the current directory the console runs
// without one; it never creates the file.
#pragma once
#include <functional>
#include <string>

#include "frontend/project/project_file.h"

class ConsoleProject : public ProjectWindowSide {
 public:
  // `show` receives each message box as "title: text" would read (title, text).
  explicit ConsoleProject(std::function<void(const std::string&, const std::string&)> show)
      : show_(std::move(show)) {}

  // Before the engine starts, with the command tail in TextExchangeBuffer: reads "%OPT" when
  // the file is there. False when the file is there but cannot be read (the program ends).
  bool ReadBeforeStart();
  // Once the engine waits at its prompt: "%BRK" and "%DIR".
  void ReadAfterStart();
  // At exit: the breakpoint list. 0 done (or no project file); -1 after "Can't Write".
  int SaveAtExit();

  bool present() const { return present_; }

  void ShowMessage(const char* title, const char* text, int style) override;
  int OpenTarget() override { return 0; }

 private:
  std::function<void(const std::string&, const std::string&)> show_;
  bool present_ = false;
};
