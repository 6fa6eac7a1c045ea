// The macro language: user macros with parameters, control blocks, macro commands, output
// redirection into a file and input from a file.
#pragma once
#include <cstdint>

#include "engine/listing.h"
#include "engine/macro_state.h"

// 1 with a line in InputLineBuffer, 0 when there is none.
int FetchInputLine();
// Fills the shell's slot of the input lines (Shell, InstallDefaultServices).
void InstallMacroLanguage();
// After every abort, before the next prompt.
void ResetCommandState();
// Closes the '<' and '>' files and puts the whole record back to its start (ResetModuleState).
void ResetMacroLanguage();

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
