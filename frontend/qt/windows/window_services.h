// What the list windows and the engine screen windows need of the window side, beyond what
// every cell window needs (CellWindowServices). The window side implements it and hands it to
// every window's constructor; there are no default answers, so an implementation that leaves
// one out does not compile.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/qt/cells/cell_window_services.h"

class QWidget;
class TVNWindow;
struct ListDialogRequest;

class WindowServices : public CellWindowServices {
 public:
  // The text search of a list window's lines: again 0 asks for the text, 1 repeats the last
  // one; it sets the window's hit line (1 + line), hit column and hit length and returns 1 on a
  // hit (the window side's is the window's own TVNWindow::SearchWindowLines).
  virtual int SearchListLines(TVNWindow* window, int again, uint32_t start,
                              uint32_t line_count) = 0;
  // After a window ran engine code itself (an edit, a dialog), the engine may have asked for
  // something (GuiRequest): the window side serves it.
  virtual void ServeRequests() = 0;

  // Resumes the engine with KeyEventRecord as it stands until it waits again, serving its
  // requests and painting after every yield; nothing while an error or a request is pending.
  virtual void ResumeUntilWait() = 0;
  // An engine screen window has a new grid: the engine's pane takes it (rows and columns are
  // already within the engine's caps).
  virtual void PaneResized(int kind, int rows, int columns) = 0;
  // The current code window takes the engine's pending title, if there is one (the code
  // windows set it).
  virtual void UpdateCodeTitle() = 0;

  // The modal dialogs the windows open over the frame; true, or the answer, on OK.
  // The Break window's new breakpoint.
  virtual bool RunBreakPointDialog() = 0;
  // The code window's line or address dialog.
  virtual bool RunCodeLineDialog() = 0;
  // The History window's frame number to jump to.
  virtual std::optional<int32_t> AskHistoryFrame() = 0;
  // The Watch window's new watch expression, over `parent`.
  virtual bool AskWatchString(QWidget* parent, std::string* text) = 0;
  // The Command window's history and symbol-extension lists: the entry chosen.
  virtual std::optional<std::string> ChooseFromList(ListDialogRequest& request) = 0;

 protected:
  ~WindowServices() = default;
};
