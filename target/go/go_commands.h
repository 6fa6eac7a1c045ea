// The commands that run the target and show where it stopped: G with the Go and Return keys,
// T and P with the Trace and Step keys, the repetition of a go while a breakpoint's pass count
// lets the target pass, and the display after a stop.
//
// The return address of the current function comes from the stack unwinder and source-line
// steps from the line tables (SymbolServices), and the code pane shows the PC
// (CodePaneServices). Without them there is no return address ("G @" and the Return key say
// so), steps are instruction steps, and the stop is shown on the console only.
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
void ShowStopPosition(int flags);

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
