// Defaults of the hooks into components built later: what the engine sees with them absent.
#include "engine/subsystem_hooks.h"

#include "engine/coroutine.h"
#include "engine/console_output.h"
#include "engine/keys.h"
#include "target/go/go_commands.h"
#include "engine/messages.h"
#include "target/access/target_environment.h"
#include "target/memory_commands/dump_command.h"
#include "target/breakpoints/breakpoints.h"
#include "target/run/run_control.h"
#include "target/target_state.h"

namespace {

void Nothing() {}
void NothingInt(int) {}
void PeekOnce() { PeekKey(); }
int NoSymbolStorage(const char*, uint32_t, bool) { return -1; }
// Without the listing pager every line just starts on a new line.
int PlainListingLine() {
  ConsolePutChar('\n');
  return 0;
}
bool NoValueRegister(int*, uint32_t* address) {
  *address = 0;
  return false;
}
const char* NoRegisterName(int) { return nullptr; }
bool NoModule(int, std::string*) { return false; }
bool NoPcContext(int, std::string*, uint32_t*, uint32_t*) { return false; }
uint16_t NoScrollPosition() { return 0; }

// The code pane absent: no cursor, no words under it.
// The hang check stops the target through run control (StopTarget's answer is not needed).
void StopTargetNow() { StopTarget(); }
bool NoCaret(uint16_t*, uint16_t*) { return false; }
bool NoText(char*, size_t) { return false; }
// No expression at the cursor: "ｲﾝｽﾍﾟｸﾄできません".
void CannotInspect(int) { PostStatusMessage(kStatusCannotInspect, kStatusKindText); }
// Nothing to watch: "ｳｫｯﾁ登録できません".
void CannotWatch() { PostStatusMessage(kStatusCannotWatch, kStatusKindText); }
// An empty jump history is at its end at once.
void JumpHistoryEnd(int) { RingBell(); }
int NoSymbols(const char*, char*, size_t, int, uint32_t*) { return 0; }
// A window side without a frame (the headless host) has its windows from the start.
bool WindowsExist() { return true; }

}  // namespace

EngineHooks Hooks;

void ResetEngineHooks() {
  Hooks.InitTargetEnvironment = InitTargetEnvironment;
  Hooks.StopTarget = StopTargetNow;
  Hooks.TargetReportsStop = TargetReportsStop;
  Hooks.ResetTarget = ResetTarget;
  Hooks.PeekKey = PeekOnce;
  Hooks.InitSymbolStorage = Nothing;
  Hooks.ResetSymbolDatabase = Nothing;
  Hooks.CloseSourceReaderFile = Nothing;
  Hooks.ShowCodePaneDisassembly = Nothing;
  Hooks.BeginCommandLine = Nothing;
  Hooks.PauseBackgroundRun = PauseBackgroundRun;
  Hooks.ResumeBackgroundRun = ResumeBackgroundRun;
  Hooks.SetUserSymbol = NoSymbolStorage;
  Hooks.UpdateSymbolOrder = Nothing;
  Hooks.EndOutputCapture = Nothing;
  Hooks.NextListingLine = PlainListingLine;
  Hooks.LastValueInRegister = NoValueRegister;
  Hooks.RegisterNameOf = NoRegisterName;
  Hooks.SourceModuleFileName = NoModule;
  Hooks.PcContextRange = NoPcContext;
  Hooks.CodePaneScrollPosition = NoScrollPosition;
  Hooks.BreakpointListText = BreakpointListText;
  Hooks.SetStopRequest = SetStopRequest;
  Hooks.ExecuteGoCommand = ExecuteGoCommand;
  Hooks.RunToCodeCursor = Nothing;
  Hooks.RepeatStep = RepeatStep;
  Hooks.SourceModeActive = CurrentStepMode;
  Hooks.StopStepLoop = AbortStepSeries;
  Hooks.PollBackgroundRun = PollBackgroundRun;
  Hooks.ReportTargetAccessError = Nothing;
  Hooks.ClearDumpContinuation = ClearDumpContinuation;
  Hooks.PlaceCodeCursor = NothingInt;
  Hooks.ScrollCodePane = NothingInt;
  Hooks.MoveCodeCursor = NothingInt;
  Hooks.KeepSourceColumnVisible = Nothing;
  Hooks.CodeCursorCaret = NoCaret;
  Hooks.CodePaneTextAtCursor = NoText;
  Hooks.InspectWordAtCursor = CannotInspect;
  Hooks.AddWatchAtCursor = CannotWatch;
  Hooks.FindText = Nothing;
  Hooks.FindNext = Nothing;
  Hooks.CycleListDisplaySize = Nothing;
  Hooks.NextSourceFile = Nothing;
  Hooks.ChooseSourceFile = Nothing;
  Hooks.SwitchSourceView = Nothing;
  Hooks.ToggleBreakpointAtCursor = Nothing;
  Hooks.StepCodeJumpHistory = JumpHistoryEnd;
  Hooks.DrawPaneSeparator = Nothing;
  Hooks.SearchSymbolNames = NoSymbols;
  Hooks.ChildWindowsCreated = WindowsExist;
}

namespace {
struct InstallDefaults {
  InstallDefaults() { ResetEngineHooks(); }
} g_install_defaults;
}  // namespace
