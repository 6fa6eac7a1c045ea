// The composition root (system/system_initializer.h).
#include "system/system_initializer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/shell/engine_main.h"
#include "engine/engine_printf.h"
#include "engine/gui_request.h"
#include "engine/shell/history.h"
#include "engine/shell/interpreter.h"
#include "engine/key_replay.h"
#include "engine/shell/keys.h"
#include "engine/shell/line_editor.h"
#include "engine/shell/macro_language.h"
#include "engine/shell/shell_points.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "engine/shell/window_commands.h"
#include "symbols/codepane/code_pane_install.h"
#include "symbols/storage/define_macros.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/ins_services.h"
#include "symbols/load_services.h"
#include "symbols/query_command.h"
#include "symbols/readers/download_sink.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/symbol_install.h"
#include "symbols/watch_services.h"
#include "system/slot_ledger.h"
#include "target/access/target_access.h"
#include "target/access/target_environment.h"
#include "target/asm/assemble_command.h"
#include "target/breakpoints/breakpoints.h"
#include "target/disasm/disasm_services.h"
#include "target/go/go_commands.h"
#include "target/link/link_primitives.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_map.h"
#include "target/registers/register_engine.h"
#include "target/registers/register_table.h"
#include "target/run/run_commands.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/state/target_state.h"
#include "target/trace/trace_display.h"
#include "target/unwind/unwind_services.h"
#include "target/unwind/unwind_state.h"

namespace {

// The formatter's %s reads target memory through the target access layer.
void InstallPrintfTargetReads() { PrintfReadTargetByte = PrintfTargetByte; }
// The link's waits for the board let the window side run as a busy command's polls do.
void InstallLinkWaitTurn() { LinkWaitTurn = KeepKeysWhileLinkWaits; }
void InstallDisassemblerServices() { DisasmServices = kTargetDisasmServices; }

// The target layer's part in the command shell's cycle, at its points and in this order. The
// name is the function's own, so that the install's test can tell each subscriber.
#define VANTREL_SUBSCRIBE(point, function) \
  SubscribeShellPoint(ShellCalls.point, #function, [] { function(); })
void SubscribeShellPoints() {
  // A background run whose stop was seen ends before the prompt comes back.
  VANTREL_SUBSCRIBE(AtRestart, FinishBackgroundRun);
  // A new command line ends the continuation of the last listing by the next-line key.
  VANTREL_SUBSCRIBE(BeforeCommandLine, ClearDumpContinuation);
  // A stop of the running target is seen before the line runs.
  VANTREL_SUBSCRIBE(AtClassification, PollTargetStop);
  // What one command read of the target is read afresh by the next.
  VANTREL_SUBSCRIBE(AfterHandler, InvalidateTargetReadCache);
  VANTREL_SUBSCRIBE(OnStepLoopStop, AbortStepSeries);
  // A function key's command drops the breakpoint command still pending.
  VANTREL_SUBSCRIBE(BeforeFunctionKeyCommand, CancelBreakpointCommand);
  // Typing at the command line ends that continuation as well.
  VANTREL_SUBSCRIBE(OnTypedKey, ClearDumpContinuation);
}
#undef VANTREL_SUBSCRIBE

// Every table at the answers of its owner's absence.
void ResetServiceTables() {
  CodePane = kNoCodePane;
  Symbols = kNoSymbols;
  SymbolReset = {};
  Hooks = kDefaultEngineHooks;
  Shell = kNoShell;
  ShellCalls = {};
  ResetFrameScopeServices();
  ResetObjectFileServices();
  ResetDownloadSink();
  ResetProgressDisplay();
  DisasmServices = {};
  RegisterDriver = {};
  PrintfReadTargetByte = nullptr;
  LinkWaitTurn = nullptr;
  for (CommandHandler& handler : CommandHandlerTable) handler = CommandNotSupported;
}

struct Installer {
  const char* name;
  void (*install)();
};

// The components' installers, in the order they are installed. The order does not decide who
// owns a slot: each slot has one installer.
constexpr Installer kInstallers[] = {
    {"InstallDefaultHandlers", InstallDefaultHandlers},
    {"InstallKeyInput", InstallKeyInput},
    {"InstallKeyFunctions", InstallKeyFunctions},
    {"InstallLineEditor", InstallLineEditor},
    {"InstallMacroLanguage", InstallMacroLanguage},
    {"InstallWindowCommands", InstallWindowCommands},
    {"InstallPrintfTargetReads", InstallPrintfTargetReads},
    {"InstallLinkWaitTurn", InstallLinkWaitTurn},
    {"InstallDisassemblerServices", InstallDisassemblerServices},
    {"ResetRegisterDriver", ResetRegisterDriver},
    {"InstallTargetCommands", InstallTargetCommands},
    {"InstallRunCommands", InstallRunCommands},
    {"InstallBreakpointCommands", InstallBreakpointCommands},
    {"InstallSyscallCommands", InstallSyscallCommands},
    {"InstallGoCommands", InstallGoCommands},
    {"InstallAssemblerCommands", InstallAssemblerCommands},
    {"InstallTraceDisplay", InstallTraceDisplay},
    {"InstallSymbolServices", InstallSymbolServices},
    {"InstallCodePane", InstallCodePane},
    {"InstallEvaluator", InstallEvaluator},
    {"InstallUnwinder", InstallUnwinder},
    {"InstallLoadCommands", InstallLoadCommands},
    {"InstallValuePrinting", InstallValuePrinting},
    {"InstallInspect", InstallInspect},
    {"InstallWatchList", InstallWatchList},
    {"SubscribeShellPoints", SubscribeShellPoints},
};

}  // namespace

std::string InstallComponentServices() {
  ResetServiceTables();
  const ServiceTable tables[] = {
      ServiceTableOf("CodePane", CodePane),
      ServiceTableOf("Symbols", Symbols),
      ServiceTableOf("SymbolReset", SymbolReset),
      ServiceTableOf("Hooks", Hooks),
      ServiceTableOf("Shell", Shell),
      ServiceTableOf("ShellCalls", ShellCalls),
      ServiceTableOf("FrameScopes", FrameScopes),
      ServiceTableOf("ObjectFiles", ObjectFiles),
      ServiceTableOf("DownloadSink", DownloadSink),
      ServiceTableOf("ProgressDisplay", ProgressDisplay),
      ServiceTableOf("DisasmServices", DisasmServices),
      ServiceTableOf("RegisterDriver", RegisterDriver),
      ServiceTableOf("PrintfReadTargetByte", PrintfReadTargetByte),
      ServiceTableOf("LinkWaitTurn", LinkWaitTurn),
      ServiceTableOf("CommandHandlerTable", CommandHandlerTable),
  };
  SlotLedger ledger(tables);
  for (const Installer& installer : kInstallers) ledger.Run(installer.name, installer.install);
  return ledger.Report();
}

void InstallDefaultServices() {
  const std::string twice = InstallComponentServices();
  if (twice.empty()) return;
  // A slot with two owners is a fault of the build, not of a session: nothing can be trusted.
  std::fprintf(stderr, "extension table slots filled by two installers:\n%s", twice.c_str());
  std::abort();
}

void ResetModuleState() {
  // The engine.
  ResetEngineSettings();
  ResetKeyInput();
  ResetKeyReplay();
  ResetLineEditor();
  ResetScreenState();
  ResetHistory();
  ResetMacroLanguage();
  ClearDefineMacros();
  ResetEvaluatorState();
  ResetTraceDisplay();
  // The code pane, the source reader and the listing commands.
  ResetCodePaneState();
  ResetLoadCommands();
  ResetQueryCommand();
  ResetInspect();
  ResetWatchList();
  ResetLocalLines();
  PendingInput = nullptr;
  GuiRequest = 0;
  RefreshAfterLineRequest = 0;
  CodeCursorMode = 0;  // a new engine has its input cursor on the command line
  CommandPhase = kCommandPhaseIdle;
  StatusMessageCode = 0;
  LastOutputChar = 0;

  // The target layer (the connection itself is the window side's).
  ResetRunControl();
  ResetBreakpoints();
  ResetSystemCalls();
  ResetUnwinder();
  ResetMemoryMap();
  TargetRunState = 0;
  TargetAccessError = 0;
  TargetReadFailed = 0;
  TargetMessage[0] = '\0';
  InvalidateTargetReadCache();
  ClearDumpContinuation();
  for (uint32_t& value : RegisterValues) value = 0;
  for (uint32_t& value : RegisterPreviousValues) value = 0;
}

void SystemEngineMain() {
  // A new engine starts from its installed tables and the program-start state of every module.
  InstallDefaultServices();
  ResetModuleState();
  EngineMain();
}
