// The one place where the extension tables are filled and the module state is reset.
#include "engine/services.h"

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/engine_printf.h"
#include "engine/gui_request.h"
#include "engine/history.h"
#include "engine/interpreter.h"
#include "engine/key_replay.h"
#include "engine/keys.h"
#include "engine/line_editor.h"
#include "engine/macro_language.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "symbols/codepane/code_pane_install.h"
#include "symbols/define_macros.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/ins_services.h"
#include "symbols/load_services.h"
#include "symbols/query_command.h"
#include "symbols/symbol_services.h"
#include "symbols/watch_services.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/disasm/disasm_services.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_map.h"
#include "target/registers/register_engine.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/target_state.h"
#include "target/trace/trace_display.h"
#include "target/unwind/unwind_services.h"
#include "target/unwind/unwind_state.h"

void InstallDefaultServices() {
  CodePane = kNoCodePane;
  Symbols = kNoSymbols;
  Hooks = kDefaultEngineHooks;
  DisasmServices = kTargetDisasmServices;
  ResetRegisterDriver();
  PrintfReadTargetByte = PrintfTargetByte;
  InstallDefaultHandlers();
  // The components that fill their own slots and commands.
  InstallTraceDisplay();
  InstallSymbolServices();
  InstallCodePane();
  InstallEvaluator();
  InstallUnwinder();  // after the symbol tables: it takes over their frame slots
  InstallLoadCommands();
  InstallValuePrinting();
  InstallInspect();
  InstallWatchList();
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
