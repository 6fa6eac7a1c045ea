// What a window side asks of the OS half of the host services: the working directory (the
// project file's folder when no project names one). The OS half implements it; the window side
// includes it through engine/window_side.h.
#pragma once

// Fills a 256-byte buffer; -1 (and an empty buffer) when the path does not fit.
int GetWorkingDirectory(char* buffer);
