// The engine session over the hand-over record and the words the frame shares with the engine.
#include "frontend/window_side/engine_session.h"

#include <cstring>

#include "engine/settings/command_phase.h"
#include "engine/coroutine_facade.h"
#include "engine/gui_request.h"
#include "engine/messages_facade.h"
#include "engine/screen.h"
#include "engine/settings/settings_facade.h"
#include "engine/settings/shared_buffers_facade.h"
#include "engine/settings/version.h"
#include "engine/shell/engine_main_facade.h"
#include "engine/shell/window_command_facade.h"

// The type's values are the word's.
static_assert(static_cast<uint16_t>(EngineWait::kYielded) == kEngineWaitNone);
// State() translates by name and would survive a renumbered constant; the checks stop the build
// instead, because the header writes the numbers out without seeing the engine's constants.
static_assert(static_cast<uint16_t>(EngineWait::kKeyWait) == kEngineWaitKey);
static_assert(static_cast<uint16_t>(EngineWait::kFinished) == kEngineWaitFinished);
static_assert(static_cast<uint16_t>(EngineWait::kBusy) == kEngineWaitBusy);

// Switches instead of casting, so the result is one of the four named values whatever the word
// holds: a 3, for instance, comes back as kYielded, not as an unnamed enum value.
EngineWait EngineSession::State() {
  switch (EngineWaitState) {
    case kEngineWaitKey: return EngineWait::kKeyWait;
    case kEngineWaitFinished: return EngineWait::kFinished;
    case kEngineWaitBusy: return EngineWait::kBusy;
    default: return EngineWait::kYielded;
  }
}

// The leading :: reaches the engine's variable, since the bare name means this member here. The
// reference is to the engine's own word, so an assignment through it changes the engine's state at
// once.
uint16_t& EngineSession::ExitRequest() { return ::ExitRequest; }

uint16_t& EngineSession::RunSetupAtExit() { return ::RunSetupAtExit; }

uint16_t EngineSession::SetupOnExitOption() { return ::SetupOnExitOption; }

uint16_t& EngineSession::PendingErrorId() { return ::PendingErrorId; }

// A view into the engine's buffer, not a copy: it changes when the engine writes its next message,
// so copy it before resuming if the text must last. strnlen keeps the length within the buffer
// even when no terminator is there.
std::string_view EngineSession::MessageText() {
  return std::string_view(::MessageText, strnlen(::MessageText, kMessageTextSize));
}

std::string EngineSession::StringText(unsigned id) { return ::StringText(id); }

// The text is the string one past kErrorNoHelpFile, so the two ids must stay neighbours.
std::string EngineSession::NoHelpFileText() { return ::StringText(kErrorNoHelpFile + 1); }

uint16_t& EngineSession::DefaultRadix() { return ::DefaultRadix; }

bool EngineSession::AutoLoadProgram() { return ::AutoLoadProgram != 0; }

std::string EngineSession::ProgramDirectory() {
  return std::string(::ProgramDirectory, strnlen(::ProgramDirectory, kProgramDirectorySize));
}

std::string EngineSession::LoadNameBuffer() {
  return std::string(::LoadNameBuffer, strnlen(::LoadNameBuffer, kLoadNameBufferSize));
}

int16_t EngineSession::CodeViewMode() { return ::CodeViewMode; }

bool EngineSession::CodeViewIsSource() { return ::CodeViewMode == kCodeViewSource; }

uint16_t& EngineSession::ExecutionOptions() { return ::ExecutionOptions; }

uint16_t& EngineSession::CaseSensitiveSymbols() { return ::CaseSensitiveSymbols; }

bool EngineSession::JapaneseMessages() { return ::JapaneseMessages != 0; }

// sizeof yields the field's capacity only while the field is an array; with a pointer it would cut
// the text to the pointer's size.
std::string EngineSession::ProductName() {
  return std::string(VersionTexts.product_name,
                     strnlen(VersionTexts.product_name, sizeof VersionTexts.product_name));
}

std::string EngineSession::FileVersion() {
  return std::string(VersionTexts.file_version,
                     strnlen(VersionTexts.file_version, sizeof VersionTexts.file_version));
}

std::string EngineSession::Copyright() {
  return std::string(VersionTexts.copyright,
                     strnlen(VersionTexts.copyright, sizeof VersionTexts.copyright));
}

uint16_t& EngineSession::StatusMessageCode() { return ::StatusMessageCode; }

// The flag is tested first: a code carrying it stands for whatever the message buffer holds at
// this moment, so ask before the engine writes another message. Other codes are decoded by
// themselves.
std::string EngineSession::StatusMessageText(uint16_t code) {
  if (code & kStatusCodeMessageText) return std::string(MessageText());
  return DecodeStatusMessage(code).text;
}

bool EngineSession::ErrorBoxRequested() { return GuiRequest == kGuiErrorBox; }

bool EngineSession::Parked() { return GuiRequest == kGuiEngineFinished; }

void EngineSession::ClearGuiRequest() { GuiRequest = 0; }

// The old phase is read before it is overwritten. A second call without a restore between returns
// the closing phase, and the original is lost unless the first result was kept.
uint16_t EngineSession::EnterClosingPhase() {
  const uint16_t phase = CommandPhase;
  CommandPhase = kCommandPhaseClosing;
  return phase;
}

void EngineSession::RestoreCommandPhase(uint16_t phase) { CommandPhase = phase; }

// Acts only on a background run; a closing phase or any other stays as it is.
void EngineSession::RequestBreakOfBackgroundRun() {
  if (CommandPhase == kCommandPhaseBackgroundGo) CommandPhase = kCommandPhaseBreakRequested;
}

void EngineSession::GiveCloseKey() {
  KeyEventRecord.Character = 0;
  KeyEventRecord.KeyCode = kWindowShutDown;
}

// Key code and shift bits are zeroed so that nothing of an earlier GiveKeyCode goes along with the
// ESC.
void EngineSession::GiveBreakKey() {
  KeyEventRecord.Character = kEsc;
  KeyEventRecord.KeyCode = 0;
  KeyEventRecord.ShiftBits = 0;
}

void EngineSession::GiveKeyCode(uint16_t key_code, uint16_t shift_bits) {
  KeyEventRecord.KeyCode = key_code;
  KeyEventRecord.ShiftBits = shift_bits;
}

// Shift and Ctrl together give kShiftBit | kCtrlBit, no key gives 0; the result suits
// GiveKeyCode's shift_bits.
uint16_t EngineSession::ShiftBits(bool shift, bool alt, bool ctrl) {
  uint16_t bits = 0;
  if (shift) bits |= kShiftBit;
  if (alt) bits |= kAltBit;
  if (ctrl) bits |= kCtrlBit;
  return bits;
}

void EngineSession::ClearLinkCheckState() { KeyEventRecord.LinkCheckState = 0; }

void EngineSession::EngineShutdownHook() { ::EngineShutdownHook(); }

int EngineSession::RunLineRequest(const char* text, int kind) {
  return ::RunLineRequest(text, kind);
}

void EngineSession::NotifyProgramLoaded() {
  WindowSide.NotifyPluginStatus(static_cast<int>(PluginStatus::kProgramLoaded));
}
