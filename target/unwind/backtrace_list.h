// The back-trace as lines: the list the K command prints and the Back-trace window shows, one
// line per frame from the current function out to main.
#pragma once
#include <cstddef>

// Walks the call chain into BacktraceLineBuffer (at most 159 frames); the number of lines. 0
// while the target runs in the background and at assembler level.
int RebuildBacktrace();
// Line n of the last RebuildBacktrace into buffer (at most size - 1 characters); an empty text
// past the end.
void GetBacktraceLine(char* buffer, size_t size, int n);
// K: the back-trace from the outermost caller down to the current function.
void BacktraceCommand();
