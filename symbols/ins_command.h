// Inspection: a C expression evaluated in the scope of the PC or of the function under the code
// pane's cursor, shown in a data inspector window (GuiRequest 1) or as an inspect line on the
// console; a text that is no expression but names a function shows the source line that defines
// it. Also the small evaluations the inspector window makes before it changes a value or a range.
//
//   INS expression[,scope...]   the inspect line on the console, then an inspector for it
//
// The expression text lives in TextExchangeBuffer. Printing the value fills InspectRequest and
// LastInspectedItem, which the new inspector window copies. Errors of these helpers become status
// messages, since they run on behalf of windows; CommandError is cleared afterwards.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/ins_facade.h"

// InspectExpression modes.
constexpr int kInspectOpenWindow = 0;    // an inspector window (GuiRequest 1)
constexpr int kInspectPrintLine = 1;     // the inspect line on the console
constexpr int kInspectPrintAndOpen = 2;  // the inspect line, then an inspector window
// InspectWordAtCursor: the text is in TextExchangeBuffer already (the low bits are the mode).
constexpr int kInspectTextGiven = 0x8000;

// A definition line is searched from the line a reference gives and this many lines above it.
constexpr uint32_t kDefinitionLinesAbove = 19;

// The expression at the code pane's cursor (or, with kInspectTextGiven, the one in
// TextExchangeBuffer) inspected in the scope of the cursor line's function (the PC's when the
// line has no code). 0 when there is no expression at the cursor or the text could neither be
// inspected nor found as a function's definition (status message 2 either way), else 1. An
// inspection that changed DefaultRadix has it put back, the data windows refreshed and the
// input-mode hint posted again.
int InspectWordAtCursor(int mode);
// The code pane's word selection: an inspector on `text`, or with `print_line` its inspect line
// on the console. 0 when it was inspected.
int InspectSelection(const char* text, int print_line);
// The text in TextExchangeBuffer evaluated read-only with the locals visible at `scope`
// (InspectScope becomes it; kInspectScopeAtPc: the PC). An expression that names a variable
// of known scope is shown as `mode` says; any other text is taken as a line reference, and a
// function defined within kDefinitionLinesAbove lines above the referenced line has the code
// pane show that line. 1 shown, 0 neither (status message 2).
int InspectExpression(int mode, uint32_t scope);
// The inspect line of the last inspection: " (type)expression = value".
const char* InspectLineText();

// The inspector's checks (CheckScalarExpression, CheckExpression, ParseAddressRangeText,
// ParseIndexRangeText): symbols/ins_facade.h.

// The INS command (the expression, with an optional scope after ',' as "?" takes it): engine
// error 1 when it does not evaluate or names no variable of known scope.
void InspectCommand();
