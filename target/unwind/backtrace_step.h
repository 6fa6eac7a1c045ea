// The walk up the call chain, one frame at a time: the function that holds the frame PC, the
// frame's line (label and arguments) and the move to its caller, which the prologue reading
// finds (prologue_decode.h). On it build the back-trace, the return address of the current
// function, the stop report's function line and the frame whose locals the scope searches see.
#pragma once
#include <cstdint>

#include "symbols/storage/name_pool.h"

// Modes of BacktraceStep.
inline constexpr int kStepPrintWithPc = 0;    // print the frame PC, then the label and arguments
inline constexpr int kStepPrintAtEntry = 1;   // only at a function's entry: print, end with CR
inline constexpr int kStepQuiet = 2;          // no print, only step
inline constexpr int kStepPrintNewLine = 3;   // only at a function's entry: print on a new line
inline constexpr int kStepPrintLabel = 4;     // print the label and arguments
inline constexpr int kStepFindFunction = 5;   // only find the function and step
inline constexpr int kStepWithFile = 0x1000;  // the label has the file, line and address first

// The back-trace's walk.
inline constexpr int kMaxCallerSearchWords = 32;  // stack words tried for a caller PC
inline constexpr int kMaxFrameSearchSteps = 100;  // frames FindFrameForFunction passes
inline constexpr int kMaxPrintedWords = 10;       // argument words of a frame without a printer
inline constexpr int kMaxInlinedPieces = 64;      // pieces of inlined code passed for a function

// The name handle of the function that holds `address`, 0 when none; CurrentScope gets its start
// and type. Code inlined into a function belongs to that function.
NameHandle LookupFunctionBounds(uint32_t address);
// One frame: 0 when no function holds the frame PC (or, for modes 1 and 3, when the frame PC is
// not the function's first instruction), else the function's parameter count + 1. The frame
// state then stands at the caller; BacktraceStop is set when the frame was main's or the walk
// cannot go on.
int BacktraceStep(int mode);
// The scope record (1-based) of the function holding `address` when that function is on the
// call chain: the nested block holding the address, or else the block of that frame's PC.
// CurrentScope.frame_base is that frame's argument base and RegisterVariableTables hold that
// frame's registers. 0 when it is not, when the unwinder is off, or when it is not among the
// first 100 frames.
uint32_t FindFrameForFunction(uint32_t address);
// One quiet step from the current registers (the shared text buffers kept): 0 when no function
// holds the PC; afterwards GetFramePc gives the return address of the current function.
int StepToCaller();
// The set-up, then the mode-1 step: the current function's line when the PC stands at its entry.
int StepFromCurrentRegisters();
// A new console line, indented by the call-nesting depth (which nothing deepens here).
void PrintNestingIndent();
