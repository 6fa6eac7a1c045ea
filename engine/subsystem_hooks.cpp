// Defaults of the hooks into components built later: what the engine sees with them absent.
#include "engine/subsystem_hooks.h"

#include "engine/coroutine.h"
#include "engine/messages.h"

namespace {

void Nothing() {}
void NothingInt(int) {}
bool NoStop() { return false; }
void PeekOnce() { GetGuiEvent(9); }

}  // namespace

EngineHooks Hooks;

void ResetEngineHooks() {
  Hooks.InitTargetEnvironment = NothingInt;
  Hooks.StopTarget = Nothing;
  Hooks.TargetReportsStop = NoStop;
  Hooks.ResetTarget = Nothing;
  Hooks.ShowMonitorIdentity = Nothing;
  Hooks.FinishBackgroundRun = Nothing;
  Hooks.SetScreenLayout = NothingInt;
  Hooks.InitScreen = Nothing;
  Hooks.SelectConsoleRegion = Nothing;
  Hooks.StartConsoleLayout = Nothing;
  Hooks.InitMacroTable = Nothing;
  Hooks.ResetMacroState = Nothing;
  Hooks.RunCommandLoop = nullptr;  // EngineMain falls back to its own minimal loop
  Hooks.PeekKey = PeekOnce;
  Hooks.OpenKeyFiles = Nothing;
  Hooks.LoadStateFile = Nothing;
  Hooks.InitSymbolStorage = Nothing;
  Hooks.CloseSourceReaderFile = Nothing;
  Hooks.RunDeferredRequest = Nothing;
  Hooks.ShowCodePaneDisassembly = Nothing;
  Hooks.PostInputModeStatus = Nothing;
}

namespace {
struct InstallDefaults {
  InstallDefaults() { ResetEngineHooks(); }
} g_install_defaults;
}  // namespace
