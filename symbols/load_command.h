// The load commands L, LA and LS, and LP of the window side: they find the object file, reset or
// keep the symbol database, run the object reader of the tool chain (the ELF reader, or the
// reader that tells the file's format by its magic number), set the PC to the program's entry
// and report the outcome; then the breakpoints are cleared, the system-call entry moves to the
// new program's, the watches go, and main and the program's directory are found.
//
// The readers fail with a load result code; a nonzero code c is reported as engine error c + 42
// and the symbol database is emptied, as after a cancel with ESC (which is no error).
#pragma once
#include <cstdint>

#include "engine/settings/settings.h"

// 1 when the last full load produced source modules.
extern uint16_t LoadedWithSource;

// L, LA and LS (command token 0xAF): LoadProgramCommand with the console progress, then the
// window side's code-window locks are reset after a full load.
void LoadCommand();
// The body of every load command: the keyword's last letter stands before CommandCursor (A for
// LA, P for LP, S for LS), the file name after it (none: reload the last one, after asking).
void LoadProgramCommand();
// The same with the variant given (LoadVariant: kLoadFull, ...) and the file name at
// CommandCursor.
void LoadWithVariant(uint16_t variant);
// The window side's load (run-line kind 2): "L name" or "LP name".
void LoadProgramFromText(const char* text);
// The dispatch to the object reader and the work after it (selector 0 from the commands). The
// outcome is in LoadFailed.
void LoadObjectFile(const char* name, int selector);
// The last load failed (a reader's result, reported as an engine error).
extern uint16_t LoadFailed;
