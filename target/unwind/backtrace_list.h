// The back-trace as lines: the list the K command prints and the Back-trace window shows, one
// line per frame from the current function out to main.
#pragma once
#include <cstddef>

#include "target/unwind/unwind_facade.h"

// K: the back-trace from the outermost caller down to the current function.
void BacktraceCommand();
