// The simulated board behind the driver's built-in back end (ZVNDRV_COM<n>=sim): one board for
// the whole process, created at first use. Tests reach it here to load programs, set faults
// and read the transcript; opening the driver keeps its state (as a powered board would) and
// only drops what was half-sent.
#pragma once
#include "board/board.h"

namespace vplatform {

vboard::Board& BuiltInBoard();
// Replaces the built-in board with a freshly powered-on one (default faults, no transcript).
void ResetBuiltInBoard();

}  // namespace vplatform
