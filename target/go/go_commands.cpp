// The go and step commands.
#include "target/go/go_commands.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/disasm/disasm_listing.h"
#include "target/disasm/disassembler.h"
#include "target/go/step_support.h"
#include "target/registers/register_engine.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/unwind_state.h"

uint16_t StepAbort = 0;

namespace {

constexpr uint32_t kBackgroundPollMs = 30;
constexpr int kBackgroundPollLimit = 100000;  // a clock that does not move cannot hang the poll

constexpr int kLinkRegisterNumber = 31;
constexpr int kRegisterReadItem = 2;  // RegisterOp's transfer item: read from the target

uint32_t& Pc() { return RegisterValues[kRegisterSlotPc]; }

bool EndsWithNoCase(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(text[text.size() - n + i])) != tail[i])
      return false;
  return true;
}

void TrimRight(std::string& text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
}

// A go started by a command: the trace-history sampling moves on, then the run control starts
// the target and waits for it unless the go is a background one.
void RunTargetFromCommand() {
  if (TraceSampleState == 1) TraceSampleState = 2;
  RunUntilStop(kRunGo);
}

// After a background start: the engine watches the run for a moment, so that a stop right
// away is reported at once (through the command loop), then returns to the prompt.
void WatchBackgroundStart() {
  uint32_t start = TickCount();
  for (int i = 0; i < kBackgroundPollLimit && TickCount() - start < kBackgroundPollMs; ++i)
    if (PollBackgroundRun(1)) AbortToRetmain();
}

// JMP [reg] (not [lp]) while lp holds the address behind it: the end of GCC's call sequence.
// During a source-line step only the PC comes back after each instruction, so lp is read.
bool IsRegisterCall(uint32_t pc, uint16_t h) {
  if ((h & 0xFFE0) != 0x0060 || (h & 0x1F) == kLinkRegisterNumber) return false;
  RegisterOp(0, kRegisterReadItem, kRegisterTransfer, kLinkRegisterNumber);
  return RegisterValues[kLinkRegisterNumber] == pc + 2;
}

// T and P: an optional count (default 1).
int ReadStepCount() {
  SkipBlanks();
  if (*CommandCursor == '\0') return 1;
  uint32_t count = ParseValueArg();
  SkipBlanks();
  if (CommandError || *CommandCursor) AbortWithError(kErrorBadValue);
  return static_cast<int>(count > 0x7FFFFFFF ? 0x7FFFFFFF : count);
}

}  // namespace

void ExecuteGoCommand(int flags) {
  AbortWhileRunning();
  if (!(flags & kGoFromKey)) ConsolePutChar('\n');
  std::string text = (flags & kGoFromKey) ? std::string() : std::string(CommandCursor);
  TrimRight(text);
  bool wait = false;
  if (EndsWithNoCase(text, ",/C")) {
    text.resize(text.size() - 3);
    TrimRight(text);
  }
  while (EndsWithNoCase(text, ",/W")) {
    wait = true;
    text.resize(text.size() - 3);
    TrimRight(text);
  }
  const char* p = SkipBlanksIn(text.c_str());
  if (*p == '=') {
    CommandCursor = p + 1;
    uint32_t start = ParseValueArg();
    if (CommandError) AbortWithError(kErrorBadAddress);
    Pc() = start;
    p = SkipBlanksIn(CommandCursor);
    if (*p == ',') p = SkipBlanksIn(p + 1);
  }
  bool have_target = false;
  bool return_go = false;
  uint32_t target = 0;
  if (flags == kReturnKey || *p == '@') {
    if (!CurrentReturnAddress(&target)) {
      if (flags == kReturnKey) {
        PostStatusMessage(kStatusNoReturnAddress, kStatusKindText);
        return;
      }
      AbortWithError(kErrorBadAddress);
    }
    have_target = true;
    return_go = true;
    flags = kGoKey;  // a return-address go shows no registers; text after "@" is ignored
  } else if (*p) {
    CommandCursor = p;
    target = ParseValueArg();
    if (CommandError) AbortWithError(kErrorBadAddress);
    have_target = true;
    p = SkipBlanksIn(CommandCursor);
  }
  if (*p && !(flags & kGoFromKey)) AbortWithError(kErrorBadCommandFormat);

  TemporaryBreakpoint temporary;
  if (have_target && temporary.Set(target, true) != 0) AbortToRetmain();

  CodePane.HideCodeCursor();
  Symbols.CloseSourceReaderFile();
  if (!have_target && !wait) {
    TargetRunState |= kRunStateStartTrace;
    CommandPhase = kCommandPhaseBackgroundGo;
    if (SyscallEntryPoint == 0) {
      BackgroundGoRequest = kBackgroundGo;
      RunWithPassCounts();
      if (TargetRunState & kRunStateRunning) {
        WatchBackgroundStart();
        return;
      }
    } else {
      RunWithPassCounts();
      if (Pc() != SyscallEntryPoint) {
        TargetRunState |= kRunStateRunning;
        WatchBackgroundStart();
        return;
      }
    }
  } else {
    TargetRunState &= static_cast<uint16_t>(~kRunStateStartTrace);
    RunWithPassCounts();
    temporary.Remove();
    // A return address inside a source line: in source mode one source-line step over calls
    // follows, so that the stop lands at the start of a line.
    if (return_go && CodePane.SourceModeActive() != 0 && Pc() == target && !PcAtLineStart())
      SourceLineStep(1);
  }
  ShowStopPosition(flags);
  ShowStopMessage(flags & kGoFromKey);
  CodePane.ShowCodeCursor();
}

void RunToAddress(uint32_t address) {
  AbortWhileRunning();
  TemporaryBreakpoint temporary;
  if (temporary.Set(address, true) != 0) return;
  CodePane.HideCodeCursor();
  RunWithPassCounts();
  temporary.Remove();
  ShowStopPosition(0);
  ShowStopMessage(0);
  CodePane.ShowCodeCursor();
}

void RunWithPassCounts() {
  uint16_t background = BackgroundGoRequest;
  StepAbort = 0;
  for (;;) {
    BackgroundGoRequest = background;
    int go_on = RunOnce();
    if (CommandPhase == kCommandPhaseBreakRequested) {
      ShowStopPosition(0);
      return;
    }
    if (!go_on || StepAbort || CheckBreakKey()) return;
  }
}

int RunOnce() {
  if (BackgroundGoRequest) {
    RunTargetFromCommand();
    BackgroundGoRequest = 0;
    if (TargetRunState & kRunStateRunning) return 0;
    ReportPendingBusError();
    EvaluateBreakpointHit();
    return 0;
  }
  RunTargetFromCommand();
  if (ReportPendingBusError()) {
    EvaluateBreakpointHit();
    return 0;
  }
  return EvaluateBreakpointHit();
}

int InstructionStep(int over) {
  uint32_t pc = Pc();
  uint16_t h = ReadTargetHalf(pc);
  // A call: JARL with a link register, or the JMP through a register that GCC's calls end with
  // (JARL to the next instruction, ADD 4 to lp, JMP [reg]), lp then holding the address behind
  // the JMP.
  uint32_t behind_call = 0;
  if (over && (h & 0x7C0) == 0x780 && (h & 0xF800) != 0) behind_call = pc + 4;
  if (over && IsRegisterCall(pc, h)) behind_call = pc + 2;
  if (behind_call) {
    // Step over the call: run to the instruction behind it.
    TemporaryBreakpoint behind;
    if (behind.Set(behind_call, false) != 0) {
      PostStatusMessage(kStatusCannotPlant, kStatusKindText);
      return 1;
    }
    RunUntilStop(kRunGo);
    behind.Remove();
  } else {
    RunUntilStop(kRunStep);
  }
  // Nothing ran (the look at the instruction or an earlier access failed): a stop.
  if (ReportPendingBusError()) return 1;
  if (CheckBreakpointsAfterStep()) return 1;
  return CommandPhase == kCommandPhaseClosing || CommandPhase == kCommandPhaseBreakRequested;
}

void RepeatStep(int count, int mode, int quiet) {
  if (count <= 0) return;
  AbortWhileRunning();
  CodePane.HideCodeCursor();
  if ((mode == kStepLineInto || mode == kStepLineOver) && !HaveLineInformation()) mode -= 2;
  StepAbort = 0;
  HitBreakpointNumber = 0;
  for (int done = 0; done < count; ++done) {
    int stopped;
    if (mode >= kStepLineInto) {
      stopped = SourceLineStep(mode == kStepLineOver);
      if (stopped < 0) {
        ShowErrorBox(kErrorCannotTrace, nullptr);
        break;
      }
      if (PcAtLineStart()) {
        CodeViewAddress = Pc() & ~1u;
        CodePane.ShowCodeAtPc(0);
        PrintStopSourceLine();
      } else {
        ShowStopPosition(0);
        break;
      }
    } else {
      stopped = InstructionStep(mode == kStepInstructionOver);
      ShowStopPosition(quiet * kStopQuiet + kStopAfterStep);
    }
    if (stopped || StepAbort || HitBreakpointNumber || CheckBreakKey()) break;
  }
  ShowStopMessage(quiet);
  CodePane.ShowCodeCursor();
}

void ShowStopPosition(int flags) {
  uint32_t pc = Pc();
  CodeViewAddress = pc & ~1u;
  CodePane.ShowCodeAtPc((flags & kStopAfterStep) ? 0 : kShowCodeRecentre);
  if (flags & kStopQuiet) {
    PrintStopSourceLine();
    return;
  }
  RegisterOp(0, 0, kRegisterPrint, kRegisterAllRows);
  // At a function's entry the current function line: its name and arguments.
  if (!UnwinderOff() && StepFromCurrentRegisters()) {
    PrintStopSourceLine();
    return;
  }
  if (!PrintAddressLabelLine(pc, true)) ConsolePutChar('\n');
  char text[kDisassemblyTextSize];
  ReportDisassemblyStatus(DisassembleAt(pc, text, sizeof text).status);
  ConsolePutChar('\t');
  ConsolePutString(text);
  PrintStopSourceLine();
}

void PrintStopSourceLine() {
  if (!CodePaneHidden) return;
  uint16_t module = 0;
  uint16_t line = 0;
  const char* file = nullptr;
  if (!Symbols.SourceLineAt(Pc(), &module, &file, &line) || file == nullptr) return;
  char name[256];
  CopyText(name, sizeof name, file);  // the lookup's text lasts only until the next one
  char text[1024];
  if (!Symbols.SourceLineText(name, line, text, sizeof text)) text[0] = '\0';
  // As the source listings print a line: the file highlighted, the number, the text.
  if (LastOutputChar != '\n') ConsolePutChar('\n');
  ConsolePutChar(kEscapeByte);
  ConsolePutString(name);
  ConsolePutChar(kResetByte);
  ConsolePutChar(':');
  ConsolePrintf("%04d", uint32_t{line});
  ConsolePutChar(':');
  ConsolePutString(text);
}

void GoCommand() { ExecuteGoCommand(kGoCommand); }

void TraceCommand() {
  int count = ReadStepCount();
  RepeatStep(count, CodePane.SourceModeActive(), 0);
}

void StepCommand() {
  int count = ReadStepCount();
  RepeatStep(count, CodePane.SourceModeActive() + 1, 0);
}

void InstallGoCommands() {
  // The run keys of the key functions.
  Hooks.ExecuteGoCommand = ExecuteGoCommand;
  Hooks.RepeatStep = RepeatStep;
  SetCommandHandler(0xA7, GoCommand);
  SetCommandHandler(0xB1, TraceCommand);
  SetCommandHandler(0xD5, StepCommand);
}

int CurrentStepMode() { return CodePane.SourceModeActive(); }

void AbortStepSeries() { StepAbort = 1; }

bool CurrentReturnAddress(uint32_t* address) {
  if (!StepToCaller()) return false;
  *address = GetFramePc();
  return true;
}
