// Defaults of the hooks into components built later: what the engine sees with them absent.
#include "engine/subsystem_hooks.h"

#include "engine/coroutine.h"
#include "engine/console_output.h"
#include "engine/keys.h"
#include "engine/messages.h"
#include "target/target_state.h"

namespace {

void Nothing() {}
void NothingInt(int) {}
bool NoStop() { return false; }
void PeekOnce() { PeekKey(); }
bool NoRegister(const char*) { return false; }
int NoSymbolStorage(const char*, uint32_t, bool) { return -1; }
void NoMonitor(const char*) { PrintErrorMessage(34); }
char* NoBreakpointCommand() { return nullptr; }
// Without the listing pager every line just starts on a new line.
int PlainListingLine() {
  ConsolePutChar('\n');
  return 0;
}
std::string SamePath(const std::string& name) { return name; }
bool NoValueRegister(int*, uint32_t* address) {
  *address = 0;
  return false;
}
const char* NoRegisterName(int) { return nullptr; }
bool NoModule(int, std::string*) { return false; }
bool NoPcContext(int, std::string*, uint32_t*, uint32_t*) { return false; }
uint16_t NoScrollPosition() { return 0; }
std::string NoBreakpointText() { return {}; }

// Run control and the code pane absent: nothing runs, no cursor, no words under it.
// A run in the background refuses the run keys with status message 5.
int NotRunning() {
  if ((TargetRunState & 1) == 0) return 0;
  PostStatusMessage(5, 1);
  return 1;
}
void NothingStep(int, int, int) {}
int Zero() { return 0; }
int ZeroInt(int) { return 0; }
bool NoCaret(uint16_t*, uint16_t*) { return false; }
bool NoText(char*, size_t) { return false; }
// No expression at the cursor: "ｲﾝｽﾍﾟｸﾄできません".
void CannotInspect(int) { PostStatusMessage(2, 1); }
// Nothing to watch: "ｳｫｯﾁ登録できません".
void CannotWatch() { PostStatusMessage(4, 1); }
// An empty jump history is at its end at once.
void JumpHistoryEnd(int) { RingBell(); }
int NoSymbols(const char*, char*, size_t, int, uint32_t*) { return 0; }
// A window side without a frame (the headless host) has its windows from the start.
bool WindowsExist() { return true; }

}  // namespace

EngineHooks Hooks;

void ResetEngineHooks() {
  Hooks.InitTargetEnvironment = NothingInt;
  Hooks.StopTarget = Nothing;
  Hooks.TargetReportsStop = NoStop;
  Hooks.ResetTarget = Nothing;
  Hooks.ShowMonitorIdentity = Nothing;
  Hooks.FinishBackgroundRun = Nothing;
  Hooks.PeekKey = PeekOnce;
  Hooks.InitSymbolStorage = Nothing;
  Hooks.CloseSourceReaderFile = Nothing;
  Hooks.RunDeferredRequest = Nothing;
  Hooks.ShowCodePaneDisassembly = Nothing;
  Hooks.BeginCommandLine = Nothing;
  Hooks.PollTargetStop = Nothing;
  Hooks.FinishBackgroundRunIfStopped = Nothing;
  Hooks.PauseBackgroundRun = Nothing;
  Hooks.ResumeBackgroundRun = Nothing;
  Hooks.AssignRegisterLine = NoRegister;
  Hooks.SetUserSymbol = NoSymbolStorage;
  Hooks.SendMonitorCommand = NoMonitor;
  Hooks.UpdateSymbolOrder = Nothing;
  Hooks.InvalidateTargetReadCache = Nothing;
  Hooks.EndOutputCapture = Nothing;
  Hooks.TakeBreakpointCommand = NoBreakpointCommand;
  Hooks.NextListingLine = PlainListingLine;
  Hooks.CompleteProjectPath = SamePath;
  Hooks.LastValueInRegister = NoValueRegister;
  Hooks.RegisterNameOf = NoRegisterName;
  Hooks.SourceModuleFileName = NoModule;
  Hooks.PcContextRange = NoPcContext;
  Hooks.CodePaneScrollPosition = NoScrollPosition;
  Hooks.BreakpointListText = NoBreakpointText;
  Hooks.SetStopRequest = Nothing;
  Hooks.RefuseWhileRunning = NotRunning;
  Hooks.ExecuteGoCommand = NothingInt;
  Hooks.RunToCodeCursor = Nothing;
  Hooks.RepeatStep = NothingStep;
  Hooks.SourceModeActive = Zero;
  Hooks.CancelBreakpointCommand = Nothing;
  Hooks.StopStepLoop = Nothing;
  Hooks.PollBackgroundRun = ZeroInt;
  Hooks.ReportTargetAccessError = Nothing;
  Hooks.ClearDumpContinuation = Nothing;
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
