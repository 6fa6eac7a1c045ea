// The one place where the extension tables are filled.
#include "engine/services.h"

#include "engine/code_pane_services.h"
#include "engine/engine_printf.h"
#include "engine/interpreter.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "target/access/target_access.h"
#include "target/disasm/disasm_services.h"
#include "target/registers/register_engine.h"

void InstallDefaultServices() {
  CodePane = kNoCodePane;
  Symbols = kNoSymbols;
  Hooks = kDefaultEngineHooks;
  DisasmServices = kTargetDisasmServices;
  ResetRegisterDriver();
  PrintfReadTargetByte = PrintfTargetByte;
  InstallDefaultHandlers();
}
