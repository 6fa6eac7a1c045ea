// The macro language: user macros with parameters, control blocks, macro commands, output
// redirection into a file and input from a file.
#pragma once
#include <cstdint>

constexpr int kMaxMacroDepth = 16;

extern uint8_t MacroDepth;     // nesting of running bodies, 0 at the prompt
extern uint8_t BreakFlag;      // 1 BREAK (innermost body), 2 ESC (every body)
extern uint8_t MacroLineEcho;  // macro lines are shown as they run

// The '<' input file: 0 when none. Its characters are typed through PollInputKey.
extern int32_t MacroInputFile;
// Next character of the input file: a lone line feed becomes a carriage return; ^Z or the end
// of the file closes it and gives 0.
int ReadMacroInputChar();
void CloseMacroInputFile();

// The '>' / '>>' output file receives console bytes 8 to 253 while it is open.
extern int32_t RedirectOutputFile;
void RedirectWriteChar(uint8_t c);
// Closes the output file as it is (no ^Z end mark): the error path.
void CloseRedirectOutputFile();

// 1 with a line in InputLineBuffer, 0 when there is none.
int FetchInputLine();
// After every abort, before the next prompt.
void ResetCommandState();
// Paging prompt of long listings: 1 when the user wants to stop.
int AskContinue();
// Loads the built-in keyword table through the definition reader (start-up and KILL *).
void QueueBuiltinKeywords();

// A '{' line: defines (or replaces) a user macro, reading its body.
void DefineMacro(const char* line);
// Calls a user macro: the arguments of the current line become its parameters.
void CallMacro(const char* body);
// Runs the lines of the current block frame until its body ends.
void RunBlock();
// A line that is exactly "}": the end of an IF block.
void EndIfBlock();
// Runs a control word (tokens 0x82 to 0x9F); a failure leaves CommandError set.
void RunControlWord(uint8_t token);
