// The composition root: every slot of every extension table has one owner, and the install puts
// back what a test or an earlier session swapped.
#include "system/system_initializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/shell/interpreter.h"
#include "engine/shell/macro_language.h"
#include "engine/shell/shell_points.h"
#include "engine/shell_services.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "symbols/address_labels.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/source/source_files.h"
#include "target/access/target_access.h"
#include "target/disasm/disasm_services.h"

namespace {

TEST(SystemInitializerTest, EverySlotIsFilledByOneInstaller) {
  EXPECT_EQ(InstallComponentServices(), "");
}

// The slot run before every command line has one owner, which puts both modes a command may
// leave behind back: the evaluator's and the source reader's.
TEST(SystemInitializerTest, TheCommandLineStartResetsTheEvaluatorAndTheSourceReader) {
  InstallDefaultServices();
  EvalMode = kEvalAssign;
  SourceLineMode = kSourceLineCopy;
  ASSERT_NE(EvalMode, kEvalCommandArgument);
  ASSERT_NE(SourceLineMode, kSourceLinePrint);
  Symbols.BeginCommandLine();
  EXPECT_EQ(EvalMode, kEvalCommandArgument);
  EXPECT_EQ(SourceLineMode, kSourceLinePrint);
}

void FakeCommand() {}
void FakeLoad(const char*) {}
void FakeFind() {}

TEST(SystemInitializerTest, TheInstallPutsSwappedSlotsBackToTheirOwners) {
  InstallDefaultServices();
  const CommandHandler go = CommandHandlerTable[0xA7 - 0xA0];
  const auto load = Symbols.LoadProgram;
  const auto find = CodePane.FindText;
  ASSERT_NE(go, CommandNotSupported);
  ASSERT_NE(load, kNoSymbols.LoadProgram);
  ASSERT_NE(find, kNoCodePane.FindText);

  SetCommandHandler(0xA7, FakeCommand);
  Symbols.LoadProgram = FakeLoad;
  CodePane.FindText = FakeFind;
  InstallDefaultServices();
  EXPECT_EQ(CommandHandlerTable[0xA7 - 0xA0], go);
  EXPECT_EQ(Symbols.LoadProgram, load);
  EXPECT_EQ(CodePane.FindText, find);
}

// The engine's hook slots start at the answers of their owners' absence and the install gives
// each one with an owner its owner's function; only the unowned report keeps its default.
TEST(SystemInitializerTest, TheInstallFillsEveryOwnedEngineHook) {
  struct Slot {
    const char* name;
    bool owned;
  };
  // In the order of EngineHooks.
  const Slot kSlots[] = {
      {"StopTarget", true},          {"TargetReportsStop", true},
      {"ResetTarget", true},         {"PeekKey", true},
      {"PauseBackgroundRun", true},  {"ResumeBackgroundRun", true},
      {"PollBackgroundRun", true},   {"PollTargetStop", true},
      {"SetStopRequest", true},
      {"ExecuteGoCommand", true},    {"RepeatStep", true},
      {"BreakpointListText", true},  {"BreakpointCount", true},
      {"ToggleBreakpoint", true},    {"DeleteBreakpoint", true},
      {"RemoveAllBreakpoints", true}, {"ReportTargetAccessError", false},
      {"EnterMemoryValues", true},   {"TraceOnOff", true},
      {"TraceStoppedStatus", true},  {"InitTargetEnvironment", true},
      {"RunDeferredRequest", true},
  };
  constexpr size_t kSlotCount = sizeof(EngineHooks) / sizeof(void*);
  ASSERT_EQ(std::size(kSlots), kSlotCount);
  InstallDefaultServices();
  void* installed[kSlotCount];
  void* defaults[kSlotCount];
  std::memcpy(installed, &Hooks, sizeof Hooks);
  std::memcpy(defaults, &kDefaultEngineHooks, sizeof kDefaultEngineHooks);
  for (size_t i = 0; i < kSlotCount; ++i) {
    EXPECT_NE(defaults[i], nullptr) << kSlots[i].name << " has no default";
    if (kSlots[i].owned)
      EXPECT_NE(installed[i], defaults[i]) << kSlots[i].name << " left at its default";
    else
      EXPECT_EQ(installed[i], defaults[i]) << kSlots[i].name << " filled";
  }
}

// The commands below the shell and the symbol side (the assembler, the back-trace, the Stack
// window's lines, the disassembler) reach their services through the tables; the install gives
// each slot its owner's own function, never a look-alike.
TEST(SystemInitializerTest, TheInstallGivesTheCommandsTheOwnersFunctions) {
  struct Case {
    const char* slot;
    const void* (*installed)();
    const void* owner;
  };
  const Case kCases[] = {
      {"Symbols.FrameLabel", [] { return reinterpret_cast<const void*>(Symbols.FrameLabel); },
       reinterpret_cast<const void*>(&FormatAddressLabel)},
      {"Symbols.SymbolLabelForAddress",
       [] { return reinterpret_cast<const void*>(Symbols.SymbolLabelForAddress); },
       reinterpret_cast<const void*>(&SymbolLabelForAddress)},
      {"Shell.FetchInputLine", [] { return reinterpret_cast<const void*>(Shell.FetchInputLine); },
       reinterpret_cast<const void*>(&FetchInputLine)},
      {"Symbols.EvaluateAtCursor",
       [] { return reinterpret_cast<const void*>(Symbols.EvaluateAtCursor); },
       reinterpret_cast<const void*>(&EvaluateAtCursor)},
      {"Symbols.EvaluateWholeText",
       [] { return reinterpret_cast<const void*>(Symbols.EvaluateWholeText); },
       reinterpret_cast<const void*>(&EvaluateWholeText)},
      {"DisasmServices.begin_target_read",
       [] { return reinterpret_cast<const void*>(DisasmServices.begin_target_read); },
       reinterpret_cast<const void*>(&BeginTargetReadHook)},
  };
  // Without the install the slots hold the answers of an absent owner.
  Symbols = kNoSymbols;
  Shell = kNoShell;
  DisasmServices = {};
  for (const Case& c : kCases) ASSERT_NE(c.installed(), c.owner) << c.slot << " before the install";
  InstallDefaultServices();
  for (const Case& c : kCases) EXPECT_EQ(c.installed(), c.owner) << c.slot;
}

// The shell's points call the target layer's functions at the places and in the order the
// command cycle needs them: a point with a subscriber left out, an extra one, or two swapped
// (within a point or between points) fails.
TEST(SystemInitializerTest, TheShellPointsCallTheLayersBelowInTheirOrder) {
  struct Case {
    const char* point;
    const ShellPoint* subscribers;
    std::vector<std::string> expected;
  };
  const Case kCases[] = {
      {"AtRestart", &ShellCalls.AtRestart, {"FinishBackgroundRun"}},
      {"BeforeCommandLine", &ShellCalls.BeforeCommandLine, {"ClearDumpContinuation"}},
      {"AtClassification", &ShellCalls.AtClassification, {"PollTargetStop"}},
      {"AfterHandler", &ShellCalls.AfterHandler, {"InvalidateTargetReadCache"}},
      {"OnStepLoopStop", &ShellCalls.OnStepLoopStop, {"AbortStepSeries"}},
      {"BeforeFunctionKeyCommand", &ShellCalls.BeforeFunctionKeyCommand,
       {"CancelBreakpointCommand"}},
      {"OnTypedKey", &ShellCalls.OnTypedKey, {"ClearDumpContinuation"}},
  };
  auto names = [](const ShellPoint& point) {
    std::vector<std::string> found;
    for (const ShellSubscriber& entry : point.subscriber)
      if (entry.run) found.push_back(entry.name ? entry.name : "(no name)");
    return found;
  };
  // Every point of the shell is in the table.
  static_assert(sizeof(ShellPoints) == std::size(kCases) * sizeof(ShellPoint));
  // A subscriber of a test's left over is gone after the install.
  ShellCalls = {};
  ASSERT_TRUE(SubscribeShellPoint(ShellCalls.AtRestart, "LeftOver", [] {}));
  InstallDefaultServices();
  for (const Case& c : kCases) EXPECT_EQ(names(*c.subscribers), c.expected) << c.point;
}

}  // namespace
