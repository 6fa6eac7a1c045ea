// The heartbeat: one tick every 55 ms, run by the Code window's timer. Each tick resumes the
// engine once through the engine window that owns the caret, shows a pending engine error in a
// box titled "System Error" (808 and 809 with OK; any other with the question whether to
// re-initialise), shows status messages for 50 ticks and the window hints two ticks after they
// were wanted, shows the PC in the status bar, frees a typed paste and gives the focus back to
// a window that asked for it (ReturnWindowIndex).
//
// The gate: after the engine's busy state changes, ticks pause until the event loop next goes
// idle (HeartbeatGate is armed from the loop's about-to-wait signal, whatever the tool bar
// shows). A tick that arrives while a tick is still running (a box of the heartbeat is open, or
// the resume opened a nested loop) counts and does nothing else: no second box, no resume.
#pragma once
#include <QString>
#include <cstdint>

class TMainWindow;
class TVNStatusBar;

inline constexpr int kHeartbeatPeriodMs = 55;
inline constexpr int32_t kStatusMessageTicks = 50;

extern uint16_t HeartbeatGate;     // set when the event loop went idle; cleared on a busy change
extern uint16_t HeartbeatStopped;  // set when the first fixed window is destroyed
extern uint16_t DisplayedStatus;   // the status message on show, 0 none

// Box styles and answers of the heartbeat's boxes.
inline constexpr int kHeartbeatBoxOk = 0x2030;     // task-modal, exclamation, OK
inline constexpr int kHeartbeatBoxYesNo = 0x2034;  // task-modal, exclamation, Yes and No
inline constexpr int kHeartbeatAnswerYes = 6;
inline constexpr char kSystemErrorTitle[] = "System Error";

// What the heartbeat asks of the window side around it. Every answer is the implementer's:
// there is no default, so a side that leaves one out does not compile.
class HeartbeatServices {
 public:
  // A modal box (UTF-8 texts); the answer (kHeartbeatAnswerYes for Yes).
  virtual int ShowBox(const QString& title, const QString& text, int style) = 0;
  // The frame closes (after a re-initialisation that set ExitRequest).
  virtual void CloseFrame() = 0;
  // RefreshDataWindows and the first inspector's redraw after a re-initialisation.
  virtual void RefreshDataWindows() = 0;
  // StepTextSelection of the selection window (a drag outside a window keeps scrolling).
  virtual void StepTextSelection() = 0;
  // The target's PC; false when there is none to show.
  virtual bool ReadPc(uint32_t* pc) = 0;
  // ReinitializeEnvironment.
  virtual void Reinitialize() = 0;
  // The status bar, null when there is none.
  virtual TVNStatusBar* StatusBar() = 0;
  // True while Ctrl and Alt are both held.
  virtual bool CtrlAltHeld() = 0;

 protected:
  ~HeartbeatServices() = default;
};

class THeartbeat {
 public:
  explicit THeartbeat(HeartbeatServices& services) : services_(&services) {}

  // One tick; `owner` is the window whose timer fired (its plain ProcessKey is the fall-back
  // resume). While engine code is in use and waits (`engine_in_use`: a request being carried
  // out, a line request, a dialog opened from inside engine code) the tick does the window
  // side's part only: the status line (so that the engine message that keeps a dialog open is
  // seen), the PC and the hints; the engine is not resumed and no error box opens. Behind any
  // other dialog the engine goes on; only a window return (`dialog_open`) waits for the dialog.
  void HandleTimer(TMainWindow* owner, bool engine_in_use = false, bool dialog_open = false);
  // Arms HeartbeatGate whenever the event loop is about to wait.
  void ConnectIdleGate();
  // Back to the first state (the frame's start, tests).
  void Reset();

  uint32_t ticks() const { return ticks_; }
  // A tick that only counts (a search or a selection holds the timer's messages back).
  void CountTick() { ++ticks_; }
  bool in_tick() const { return in_tick_; }
  uint16_t shown_hint() const { return shown_hint_; }

 private:
  void ShowPendingError();
  bool ShowErrorBoxes(uint16_t first_id, const std::string& first_text);
  void UpdateStatusLine();
  int ShowBox(const QString& text, int style);
  void ShowStatusText(const QString& text, int style);
  void ResumeOnce(TMainWindow* owner);

  HeartbeatServices* services_;  // never null
  uint32_t ticks_ = 0;
  uint16_t error_shown_ = 0;
  uint16_t last_busy_ = 0;
  int32_t status_countdown_ = 0;
  uint16_t shown_hint_ = 0;
  uint16_t pending_hint_ = 0;
  int32_t hint_mode_ticks_ = 0;
  uint32_t last_pc_ = 0;
  bool pc_shown_ = false;
  int32_t return_countdown_ = 0;
  bool return_counting_ = false;
  bool in_tick_ = false;
  bool gate_connected_ = false;
};
