// The engine's entry: start-up in the agreed order, then the command loop for ever.
#include "engine/shell/engine_main.h"

#include <cstring>
#include <string>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/shell/interpreter.h"
#include "engine/key_replay.h"
#include "engine/shell/keys.h"
#include "engine/shell/macro_language.h"
#include "engine/shell/macro_table.h"
#include "engine/messages.h"
#include "engine/shell/options.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/state_file.h"
#include "engine/symbol_services.h"
#include "engine/settings/version.h"
#include "engine/shell/history.h"
#include "engine/shell/line_editor.h"
#include "symbols/storage/define_macros.h"
#include "target/access/target_environment.h"

namespace {

// Brings the engine up step by step and then hands control to the command loop for good. The
// option text arrives in TextExchangeBuffer, is copied out and parsed, and the same buffer then
// carries the source path back. Target, macro table, screen and symbol storage are set up after
// parsing, when the option-driven settings are final. The banner and the state file come last.
constexpr uint32_t kSymbolPageBytes = 64000;
constexpr uint32_t kMinimumSymbolPages = 4;

}  // namespace

void PrintBanner() {
  ConsolePrintf("\n\n%s Ver.%s  %s\n", VersionTexts.product_name, VersionTexts.file_version,
                VersionTexts.copyright);
  ShowMonitorIdentity();
}

void EngineShutdownHook() {}

void EngineMain() {
  // The window side's start (SystemEngineMain) has installed the tables and reset the state of
  // every module.
  InstallEngineHostServices();
  CommandError = 0;
  TextAttribute = 7;
  StartScreenLayout(0);
  SetTimeoutInterval(1000);
  JapaneseMessages = 1;

  // The option text: taken out of the exchange buffer, which then collects the -SD text.
  std::string options(TextExchangeBuffer, strnlen(TextExchangeBuffer, sizeof TextExchangeBuffer));
  TextExchangeBuffer[0] = '\0';
  // Has to run before the parsing, or the defaults would overwrite what the options set.
  ResetEngineSettings();
  if (VersionTexts.product_name[0] == '\0') LoadVersionTexts();

  std::string source_path;
  EngineOptionResult parsed = ParseEngineOptions(options, source_path);
  // From here on the word counts pages, not bytes: the default 65536 gives 1 and is raised to 4,
  // while 640000 gives 10.
  SymbolAreaSize /= kSymbolPageBytes;
  if (SymbolAreaSize < kMinimumSymbolPages) SymbolAreaSize = kMinimumSymbolPages;
  if (!parsed.ok) {
    std::string text = IllegalOptionText(options, parsed.error_offset);
    ShowErrorBox(kErrorBoxText, text.c_str());
  }
  if (!source_path.empty()) {
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, source_path.c_str());
    // This second copy stays in the settings when the exchange buffer is used for other texts.
    CopyText(SourcePathText, sizeof SourcePathText, source_path.c_str());
  }

  InitTargetEnvironment(0);
  InitMacroTable();
  QueueBuiltinKeywords();
  InitScreen();
  Symbols.InitSymbolStorage();
  OpenKeyFiles();

  PendingInputBuffer[0] = '\0';
  StartConsoleLayout();

  ConsoleEcho = 1;
  PostInputModeStatus();
  PrintBanner();
  CodePane.ShowDisassembly();
  ConsoleEcho = 0;

  // Must stand before RunCommandLoop, which does not return.
  LoadStateFile();
  RunCommandLoop();
}
