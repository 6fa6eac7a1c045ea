// The heartbeat's tick.
#include "frontend/qt/bridge/heartbeat.h"

#include <QAbstractEventDispatcher>
#include <QMdiArea>
#include <string>

#include "engine/window_side.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/text/cp932_text.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/command_window.h"
#include "frontend/qt/windows/main_window.h"
#include "frontend/window_side/engine_session.h"

uint16_t HeartbeatGate = 0;
uint16_t HeartbeatStopped = 0;
uint16_t DisplayedStatus = 0;

// The Code window's timer is the heartbeat's.
void TCODEWindow::HandleTimer(bool engine_in_use, bool dialog_open) {
  QtWindowSide::Get().heartbeat().HandleTimer(this, engine_in_use, dialog_open);
}

namespace {

constexpr uint16_t kReinitQuestion = 802;
constexpr uint16_t kLinkErrorBit = 0x8000;
constexpr int kHintCountdown = 2;
constexpr int32_t kHintModeTicks = 20;
constexpr int32_t kReturnTicks = 10;
constexpr uint16_t kHintIndexMask = 0xFF;
constexpr uint16_t kStatusHintBit = 0x8000;
constexpr uint16_t kStatusMessageTextBit = 0x4000;
constexpr uint16_t kStatusAlertCode = 0x2000;

TMainWindow* EngineWindowOf(int kind) {
  return kind >= 0 && kind < window_kind::kCount ? dynamic_cast<TMainWindow*>(ChildWindowTable[kind])
                                                 : nullptr;
}

}  // namespace

void THeartbeat::Reset() {
  bool connected = gate_connected_;
  *this = THeartbeat(*services_);
  gate_connected_ = connected;
  HeartbeatGate = 0;
  HeartbeatStopped = 0;
  DisplayedStatus = 0;
}

void THeartbeat::ConnectIdleGate() {
  if (gate_connected_) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { HeartbeatGate = 1; });
  gate_connected_ = true;
}

void THeartbeat::HandleTimer(TMainWindow* owner, bool engine_in_use, bool dialog_open) {
  if (HeartbeatStopped) return;
  ++ticks_;
  // A tick inside a tick (a box of the heartbeat is open, or the resume runs a nested loop)
  // does nothing more: no second box, no resume of an engine already in use.
  if (in_tick_ || !HeartbeatGate) return;
  in_tick_ = true;
  bool tick_ends = false;
  if (PendingErrorId != 0 && !engine_in_use) {
    uint16_t id = PendingErrorId;
    tick_ends = id == 808 || id == 809;
    ShowPendingError();
  }
  if (!tick_ends && !HeartbeatStopped) {
    uint16_t busy = EngineSession::Busy() ? 1 : 0;
    if (busy != last_busy_) {
      last_busy_ = busy;
      HeartbeatGate = 0;  // until the event loop next goes idle
    }
    if (!engine_in_use) {
      services_->StepTextSelection();
      ResumeOnce(owner);
    }
  }
  if (!tick_ends && !HeartbeatStopped) {
    UpdateStatusLine();
    if ((TargetRunState & kRunStateRunning) || WasRunning) {
      // While the target runs a menu or button hint stays at most 20 ticks over the status bar:
      // the bar then leaves hint mode and shows the run's messages again. Without a hint the
      // counter rests.
      TVNStatusBar* bar = services_->StatusBar();
      if (bar && bar->hint_shown()) {
        if (++hint_mode_ticks_ > kHintModeTicks) {
          bar->clearMessage();
          hint_mode_ticks_ = 0;
        }
      } else {
        hint_mode_ticks_ = 0;
      }
      WasRunning = (TargetRunState & kRunStateRunning) ? 1 : 0;
    }
    uint32_t pc = 0;
    if (services_->ReadPc(&pc) && (!pc_shown_ || pc != last_pc_)) {
      last_pc_ = pc;
      pc_shown_ = true;
      if (TVNStatusBar* bar = services_->StatusBar())
        bar->SetPcText(QString::asprintf("%08X", pc));
    }
    QMdiSubWindow* active = ChildWindowClient ? ChildWindowClient->activeSubWindow() : nullptr;
    if (auto* cell = dynamic_cast<TVNWindow*>(active);
        cell && (cell->selection_state & kJustActivated) &&
        static_cast<int32_t>(ticks_) != cell->activation_tick)
      cell->selection_state &= static_cast<uint16_t>(~kJustActivated);
    FreeTypedPasteBlock();
    if (ReturnWindowIndex != 0 && (engine_in_use || dialog_open)) {
      // The return waits for the dialog: its countdown goes on once the dialog has closed.
    } else if (ReturnWindowIndex != 0) {
      if (!return_counting_) {
        return_counting_ = true;
        return_countdown_ = kReturnTicks;
      } else if (--return_countdown_ <= 0) {
        int kind = ReturnWindowIndex - 1;
        QMdiSubWindow* window = kind < window_kind::kCount ? ChildWindowTable[kind] : nullptr;
        if (window && window != active) ActivateChildWindow(kind);
        ReturnWindowIndex = 0;
        return_counting_ = false;
      }
    } else {
      return_counting_ = false;
    }
  }
  in_tick_ = false;
}

void THeartbeat::ShowPendingError() {
  uint16_t id = PendingErrorId;
  error_shown_ = id;
  std::string text = StringText(id & 0x7FFF) + "\n" + StringText(kReinitQuestion);
  bool exited = ShowErrorBoxes(id, text);
  if (!exited && error_shown_ != 0) {
    // After a Yes: the windows take their sizes again and the data windows are refreshed; a
    // link error instead lets the engine check the link at its next poll.
    if (error_shown_ & kLinkErrorBit) {
      KeyEventRecord.LinkCheckState = 1;
    } else {
      for (int kind : {CurrentCodeWindowKind, int{window_kind::kCommand}}) {
        TMainWindow* window = EngineWindowOf(kind);
        if (window && !window->isMinimized())
          window->HandleSize(kSizeRecompute, window->view()->size());
      }
      services_->RefreshDataWindows();
    }
  }
  error_shown_ = 0;
}

// The boxes of one pending error; true when the frame was closed. error_shown_ stays set only
// when a re-initialisation was answered Yes.
bool THeartbeat::ShowErrorBoxes(uint16_t first_id, const std::string& first_text) {
  bool yes = false;
  for (uint16_t id = first_id; id != 0; id = PendingErrorId) {
    if (id == 808 || id == 809) {
      PendingErrorId = 0;
      error_shown_ = 0;
      ShowBox(FromCp932(StringText(id)), kHeartbeatBoxOk);
      return false;
    }
    PendingErrorId = 0;
    if (ShowBox(FromCp932(first_text), kHeartbeatBoxYesNo) != kHeartbeatAnswerYes) break;
    yes = true;
    services_->Reinitialize();
    if (ExitRequest != 0) {
      services_->CloseFrame();
      error_shown_ = 0;
      return true;
    }
  }
  if (!yes) error_shown_ = 0;
  return false;
}

int THeartbeat::ShowBox(const QString& text, int style) {
  return services_->ShowBox(QString::fromLatin1(kSystemErrorTitle), text, style);
}

void THeartbeat::ShowStatusText(const QString& text, int style) {
  if (TVNStatusBar* bar = services_->StatusBar())
    bar->SetStatusText(text, style);
}

void THeartbeat::UpdateStatusLine() {
  if (StatusMessageCode != 0) {
    uint16_t code = StatusMessageCode;
    DecodedStatusMessage message = DecodeStatusMessage(code);
    if (code & kStatusMessageTextBit) code = kStatusAlertCode;
    ShowStatusText(FromCp932(message.text),
                   message.alert ? TVNStatusBar::kAlert : TVNStatusBar::kMessage);
    status_countdown_ = kStatusMessageTicks;
    DisplayedStatus = pending_hint_ = shown_hint_ = code;
    StatusMessageCode = 0;
    return;
  }
  if (DisplayedStatus != 0) {
    if (DisplayedStatus == shown_hint_ && --status_countdown_ < 1) DisplayedStatus = 0;
    return;
  }
  if (HintCode == shown_hint_ && (HintCode & kHintIndexMask) == kWindowKeyHint && !services_->CtrlAltHeld())
    HintCode = static_cast<uint16_t>(kHintCodeBit | (ActiveWindowIndex > 10 ? 11 : ActiveWindowIndex));
  if (HintCode == shown_hint_) return;
  if (HintCode == pending_hint_) {
    if (--status_countdown_ < 1) {
      shown_hint_ = HintCode;
      ShowStatusText(FromCp932(StringText((HintCode & kHintIndexMask) + 700)), TVNStatusBar::kPlain);
    }
  } else {
    pending_hint_ = HintCode;
    status_countdown_ = kHintCountdown;
  }
}

void THeartbeat::ResumeOnce(TMainWindow* owner) {
  TMainWindow* command = EngineWindowOf(window_kind::kCommand);
  TMainWindow* code = EngineWindowOf(CurrentCodeWindowKind);
  if (command && FocusedEngineWindow == command) command->ProcessKey();
  else if (code && FocusedEngineWindow == code) code->ProcessKey();
  else if (owner) owner->TMainWindow::ProcessKey();
}
