// The engine's entry: start-up in the agreed order, then the command loop for ever.
#include "engine/engine_main.h"

#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/options.h"
#include "engine/settings.h"
#include "engine/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "engine/version.h"

namespace {

constexpr uint32_t kSymbolPageBytes = 64000;
constexpr uint32_t kMinimumSymbolPages = 4;

// The command loop used while no interpreter is installed: it reads a line with a plain
// editor and reports every non-empty line as a command the engine cannot run yet.
void ReadPlainLine(std::string& line) {
  line.clear();
  for (;;) {
    if (!GetGuiEvent(1)) continue;
    uint8_t ch = EngineKeyEvent.character;
    if (ch == 13) return;
    if (ch == 8) {
      if (!line.empty()) {
        line.pop_back();
        ConsolePutString("\b \b");
      }
    } else if (ch >= 32 && line.size() < kCommandLineBufferSize - 1) {
      line.push_back(static_cast<char>(ch));
      ConsolePutChar(ch);
    }
  }
}

void RunPlainCommandLoop() {
  SetRetmainPoint([] {
    Hooks.FinishBackgroundRun();
    Hooks.ResetMacroState();
    ConsoleEcho = 1;
    std::string line;
    for (;;) {
      if (LastOutputChar != '\n') ConsolePutChar('\n');
      ConsolePutChar(static_cast<uint8_t>(PromptChar));
      ReadPlainLine(line);
      ArmRetmainPoint();
      CopyText(InputLineBuffer, sizeof InputLineBuffer, line.c_str());
      if (!line.empty()) {
        PrintErrorMessage(34);
        AbortToRetmain();
      }
    }
  });
}

}  // namespace

void PrintBanner() {
  ConsolePrintf("\n\n%s Ver.%s  %s\n", VersionTexts.product_name, VersionTexts.file_version,
                VersionTexts.copyright);
  Hooks.ShowMonitorIdentity();
}

void EngineShutdownHook() {}

void EngineMain() {
  CommandError = 0;
  TextAttribute = 7;
  Hooks.SetScreenLayout(0);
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
    ShowErrorBox(0, text.c_str());
  }
  if (!source_path.empty()) {
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, source_path.c_str());
    CopyText(SourcePathText, sizeof SourcePathText, source_path.c_str());
  }

  Hooks.InitTargetEnvironment(0);
  Hooks.InitMacroTable();
  Hooks.InitScreen();
  Hooks.InitSymbolStorage();
  Hooks.OpenKeyFiles();

  PendingInputBuffer[0] = '\0';
  Hooks.StartConsoleLayout();

  ConsoleEcho = 1;
  Hooks.PostInputModeStatus();
  PrintBanner();
  Hooks.ShowCodePaneDisassembly();
  ConsoleEcho = 0;

  Hooks.LoadStateFile();

  if (Hooks.RunCommandLoop) {
    Hooks.RunCommandLoop();
  } else {
    RunPlainCommandLoop();
  }
  EngineParkLoop();
}
