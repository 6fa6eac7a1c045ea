// The engine's entry: start-up in the agreed order, then the command loop for ever.
#include "engine/engine_main.h"

#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_replay.h"
#include "engine/keys.h"
#include "engine/macro_language.h"
#include "engine/macro_table.h"
#include "engine/messages.h"
#include "engine/options.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shared_buffers.h"
#include "engine/state_file.h"
#include "engine/subsystem_hooks.h"
#include "engine/version.h"
#include "engine/history.h"
#include "engine/line_editor.h"
#include "symbols/define_macros.h"
#include "symbols/load_services.h"
#include "symbols/symbol_services.h"
#include "target/access/target_environment.h"
#include "target/trace/trace_display.h"

namespace {

constexpr uint32_t kSymbolPageBytes = 64000;
constexpr uint32_t kMinimumSymbolPages = 4;

// A new engine starts from the program-start state of every engine module.
void ResetEngineModules() {
  ResetKeyInput();
  ResetKeyReplay();
  ResetLineEditor();
  ResetScreenState();
  ResetHistory();
  ClearFunctionKeyTexts();
  ClearDefineMacros();
  ResetLoadCommands();
  CloseMacroInputFile();
  CloseRedirectOutputFile();
  PendingInput = nullptr;
  GuiRequest = 0;
  CommandPhase = kCommandPhaseIdle;
  StatusMessageCode = 0;
  MacroLineEcho = 1;
  LastOutputChar = 0;
}

}  // namespace

void PrintBanner() {
  ConsolePrintf("\n\n%s Ver.%s  %s\n", VersionTexts.product_name, VersionTexts.file_version,
                VersionTexts.copyright);
  ShowMonitorIdentity();
}

void EngineShutdownHook() {}

void EngineMain() {
  InstallEngineHostServices();
  ResetEngineModules();
  CommandError = 0;
  TextAttribute = 7;
  StartScreenLayout(0);
  SetTimeoutInterval(1000);
  JapaneseMessages = 1;

  // The option text: taken out of the exchange buffer, which then collects the -SD text.
  std::string options(TextExchangeBuffer, strnlen(TextExchangeBuffer, sizeof TextExchangeBuffer));
  TextExchangeBuffer[0] = '\0';
  ResetEngineSettings();
  if (VersionTexts.product_name[0] == '\0') LoadVersionTexts();

  std::string source_path;
  EngineOptionResult parsed = ParseEngineOptions(options, source_path);
  SymbolAreaSize /= kSymbolPageBytes;
  if (SymbolAreaSize < kMinimumSymbolPages) SymbolAreaSize = kMinimumSymbolPages;
  if (!parsed.ok) {
    std::string text = IllegalOptionText(options, parsed.error_offset);
    ShowErrorBox(kErrorBoxText, text.c_str());
  }
  if (!source_path.empty()) {
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, source_path.c_str());
    CopyText(SourcePathText, sizeof SourcePathText, source_path.c_str());
  }

  ResetTraceDisplay();
  InstallTraceDisplay();
  InitTargetEnvironment(0);
  InitMacroTable();
  QueueBuiltinKeywords();
  InitScreen();
  // The symbol tables and the load commands fill their slots here, at the engine's start; a
  // test that wants its own stand-in sets it after the engine has started.
  InstallSymbolServices();
  InstallLoadCommands();
  Hooks.InitSymbolStorage();
  OpenKeyFiles();

  PendingInputBuffer[0] = '\0';
  StartConsoleLayout();

  ConsoleEcho = 1;
  PostInputModeStatus();
  PrintBanner();
  Hooks.ShowCodePaneDisassembly();
  ConsoleEcho = 0;

  LoadStateFile();
  RunCommandLoop();
}
