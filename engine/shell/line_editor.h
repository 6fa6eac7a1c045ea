// The command-line editor: every line typed at the engine prompt is read here.
//
// The editor echoes straight into the console screen (and, for the time of the edit, the
// scroll-back ring), recalls earlier lines from the command history by prefix ("!!", "!text",
// ESC u / ESC n), copies from the previous line, and offers the history and the matching symbol
// names in a list dialog of the window side. The key functions reach it as ESC followed by a
// letter. When a line is accepted it is stored in the history, the echo is taken back out of the
// ring and the final line is printed through the console routing.
#pragma once
#include <cstdint>

#include "engine/screen.h"
#include "engine/shell_services.h"

// kMaxCommandLineLength, the longest line: engine/shell_services.h.
constexpr int kDialogLineSize = 256;

extern uint16_t LineEndFlag;  // 1 while the editor's cursor stands at the end of the line

// Reads one line into `buffer` (kMaxCommandLineLength + 1 bytes): sets LineEditActive, edits
// until the line is complete, prints it through ConsolePutString, clears LineEditActive and
// hides the block cursor.
void EditCommandLine(char* buffer);
// One step of the edit loop (redraw when needed, one key, its effect). Returns 1 when the line
// is complete and copied to `buffer`, else 0. `max_length` is at most kMaxCommandLineLength.
int RunLineEditor(char* buffer, int max_length);

// Places the caret or the block cursor for the coming key wait.
void SetLineEditorCursor();

// For the run keys: empties the line being edited (and its echo). After the run, when the
// console moved on, the line starts again behind a new prompt.
void ClearEditorLine();
void ResumeEditorLineAfterRun();
// After a window command wrote over the console line and printed a new prompt: the line being
// edited starts again at the console cursor and is drawn there at once.
void RestartEditorLineAtCursor();
// The console was drawn again with the line being edited on another row (a new layout): the
// line goes on at the console cursor's row, and the caret moves there when it stood on the line.
void FollowEditorLineToConsoleCursor();

// Puts the editor's state back to its start (a new engine, tests).
void ResetLineEditor();
// Fills the shell's slots of the line editor (Shell, InstallDefaultServices).
void InstallLineEditor();
