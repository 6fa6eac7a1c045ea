// The value a data inspector window shows: a copy of what the last inspection printed
// (InspectRequest, LastInspectedItem and the scope it was evaluated in), kept by the window and
// opaque to it, with the formatters of the inspector's lines over it.
//
// Every formatter runs under a trap and a line capture of its own (symbols/value_lines.h): an
// error ends only its line, which keeps what was captured, and nothing reaches the console.
#pragma once
// The value record and its formatters: symbols/ins_facade.h.
#include "symbols/ins_facade.h"
