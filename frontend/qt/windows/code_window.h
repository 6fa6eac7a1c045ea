// The code windows (kind 12, Code, and kind 13, Code-1): twins that show the engine's code pane.
// Only the current one shows the live pane; the other paints a snapshot of the pane as it was
// when it stopped being current, and each keeps its own view state of the pane to swap in when
// it becomes current again. A lock keeps a source file or a function in one window while
// positions outside it go to the twin; flip mode alternates every new position between the two.
//
// The Code window's timer runs the heartbeat (frontend/qt/bridge/heartbeat.h).
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/main_window.h"
#include "frontend/window_side/gui_requests.h"

struct CodeViewState;

// Lock modes; a window whose twin holds a file or function lock has the mode with bit 15 set.
inline constexpr uint16_t kLockNone = 0;
inline constexpr uint16_t kLockFile = 1;
inline constexpr uint16_t kLockFunction = 2;
inline constexpr uint16_t kLockFlip = 3;
inline constexpr uint16_t kLockPassive = 0x8000;

class TCODEWindow : public TMainWindow {
 public:
  // Kind 12 (Code) or 13 (Code-1), as the child-window table has it; the title "Code" also
  // switches the engine's messages to English.
  TCODEWindow(QWidget* client, const QString& title, WindowServices& services, int window_kind);
  ~TCODEWindow() override;

  bool is_current() const { return CurrentCodeWindowKind == kind; }

  // ProcessKey, then the Command window comes forward when the engine's input cursor went back
  // to the command line.
  void ProcessKey() override;
  void HandleSetFocus() override;
  void HandleSize(int size_type, QSize client) override;
  int FormatLine(int row) override;
  void Redraw() override;

  // The caption from `title` (CP932; null: the last title the engine gave), with the lock's
  // suffix while a lock or flip mode is on, and "-1" for Code-1.
  void UpdateTitle(const char* title = nullptr);
  // The pane as this window shows it goes into its snapshot.
  void TakeSnapshot();

  // The lock commands (451, 452, 453) and their enablers.
  void CmFileLock();
  void CmFunctionLock();
  void CmFlipMode();
  struct Enable {
    bool enabled = false;
    bool checked = false;
  };
  Enable CeFileLock() const;
  Enable CeFunctionLock() const;
  Enable CeFlipMode() const;

  // Command 450 and request 26: the pane shows the PC (while the target is stopped).
  void CmShowPc();
  // The vertical thumb where the pane's scroll position puts it.
  void TakeScrollPosition();
  // 445: source and disassembly swap; 447: the module dialog; 448 and 449: the pane's top and
  // bottom; 422 and 423: the word at the code cursor watched or inspected (the engine's own
  // keys, Ctrl+W and Ctrl+I), or, when the engine found no word there, the expression the
  // inspect-or-watch dialog asks for.
  void CmToggleView();
  void CmModules();
  // 446 and request 23: the line or address dialog (the services' RunCodeLineDialog); on OK the window is
  // repainted.
  void CmCodeLine();
  void CmTop();
  void CmBottom();
  void CmWatchWord();
  void CmInspectWord();
  // An item of the window's popup ("childMenu"), and whether it is enabled (and checked).
  void RunMenuCommand(int id);
  Enable MenuEnable(int id) const;

  // The heartbeat's tick (while engine code is in use: its window side only, see THeartbeat);
  // defined with the heartbeat in the bridge.
  void HandleTimer(bool engine_in_use = false, bool dialog_open = false);

  TCODEWindow* twin = nullptr;
  uint16_t lock_mode = kLockNone;
  uint32_t lock_start = 0;
  uint32_t lock_size = 0;
  std::string lock_suffix;  // CP932
  std::string saved_title;  // CP932
  CodeViewState* view_state = nullptr;
  bool view_saved = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Lock(int context, uint16_t mode);
  void BuildMenu();
  void EngineWordKey(uint8_t character, bool inspect);
  bool HandleMouse(QEvent* event);
  QPoint press_at_;
  bool press_taken_ = false;  // the left press was a Shift+click
};


// The current code window, null before the code windows exist.
TCODEWindow* CurrentCodeWindow();
// Makes `window` the current code window: the old one keeps its view state and a snapshot, the
// engine's pane takes the new one's size and view state and is drawn again.
void MakeCurrentCodeWindow(TCODEWindow* window);
// Links the two code windows of the child-window table as twins; the first to exist is current.
void LinkCodeWindows();

// Request 8: the twin comes forward (made current, or brought to the top when the current
// window owns the caret).
void BringTwinCodeWindowForward();
// Request 9: whether a new position belongs in the twin.
bool ChooseTwinCodeWindow(const CodeWindowChoiceRequest& request);
// Request 21: the locks are reset, the twin forgets its view state and is repainted.
void ResetCodeWindowLocks();
