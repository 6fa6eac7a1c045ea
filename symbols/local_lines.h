// The Local window's lines: one line per variable of the function at the PC, from the innermost
// scope outward, each expandable like a watch ("  name = value", the second column the
// expansion mark). For the last five functions shown, what was expanded and where the window
// stood is kept, so that coming back to a function shows it as it was left.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/data_facade.h"
#include "symbols/data_lines.h"

// LocalWindowOptions and its bit kLocalShowPlace: symbols/data_facade.h.

constexpr int kLocalHistoryFunctions = 5;
constexpr int kLocalHistoryItems = 10;

extern DataLineList LocalLines;

// The Local window's refresh, line texts and expansion toggle (RefreshLocalLines,
// GetLocalLineText, SetLocalItemExpand): symbols/data_facade.h.
