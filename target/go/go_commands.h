// The commands that run the target and show where it stopped: G with the Go and Return keys,
// T and P with the Trace and Step keys, the repetition of a go while a breakpoint's pass count
// lets the target pass, and the display after a stop.
//
// The return address of the current function and the current function line come from the stack
// unwinder (target/unwind), source-line steps walk the line tables, and the code pane shows the
// PC (CodePaneServices). Without a program with lines the steps are instruction steps; without
// a function around the PC there is no return address ("G @" and the Return key say so).
#pragma once
#include <cstdint>

extern uint16_t StepAbort;  // set by a key function to end a series of steps or restarts

// Flags of ExecuteGoCommand.
inline constexpr int kGoCommand = 0;
inline constexpr int kGoKey = 128;
inline constexpr int kReturnKey = 129;
// Bit 7, set for both keys: no line feed first, text after the address is ignored, and the stop
// shows no registers.
inline constexpr int kGoFromKey = 0x80;

// Flags of ShowStopPosition.
inline constexpr int kStopAfterStep = 1;  // the code pane is not asked to re-centre
inline constexpr int kStopQuiet = 0x80;   // no registers and no instruction line
// What ShowStopPosition passes to ShowCodeAtPc without kStopAfterStep.
inline constexpr int kShowCodeRecentre = 0x1000;
// A go passes its own flags on: from a key, its stop is shown quietly.
static_assert(kGoFromKey == kStopQuiet);

// Modes of RepeatStep.
inline constexpr int kStepInstructionInto = 0;
inline constexpr int kStepInstructionOver = 1;
inline constexpr int kStepLineInto = 2;
inline constexpr int kStepLineOver = 3;

void ExecuteGoCommand(int flags);
void RepeatStep(int count, int mode, int quiet);
// A foreground go to `address` (run to the code-pane cursor).
void RunToAddress(uint32_t address);
void RunWithPassCounts();
// 1 when the run should go on (a breakpoint's pass count let it pass), 0 stop.
int RunOnce();
// 1 when the step reported a stop.
int InstructionStep(int over);

// --- Source-line steps (source_step.cpp) ---
// A program with line information is loaded.
bool HaveLineInformation();
// The PC stands at the start of a source line.
bool PcAtLineStart();
// One source-line step, over calls with `over`: the first one after a load runs to main and ends
// there when main has a line. 1 when it reported a stop, -1 when there is no line information.
int SourceLineStep(int over);
// The return address of the current function (the unwinder's caller PC); false when none.
bool CurrentReturnAddress(uint32_t* address);
void ShowStopPosition(int flags);
// While the window side shows no code pane (CodePaneHidden): a stop at the start of a source
// line prints that line with its file and number.
void PrintStopSourceLine();

// Commands G, T and P.
void GoCommand();
void TraceCommand();
void StepCommand();
// Installs the command handlers of G, T and P.
void InstallGoCommands();
// The step level of T and the Trace key: 0 instruction, 2 source line.
int CurrentStepMode();
// A key function ends a series of steps or pass-count restarts.
void AbortStepSeries();
