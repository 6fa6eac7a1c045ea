// The visible lines of the I/O register tree: the items the list shows (the top-level items and
// the children of every expanded group whose ancestors are all expanded), numbered from 1 in a
// depth-first walk, and the operations that expand, collapse and reveal items.
//
// While the database holds an error every line count is 0 and no line has an item, so the list
// empties at its next recount.
#pragma once
#include <cstdint>

#include "iowin/defs/io_definitions_facade.h"
#include "iowin/defs/io_records.h"

// Groups nest at most this deep (the parser refuses deeper nesting), so the walks need no more
// than this many parents.
constexpr uint16_t kIoMaxGroupDepth = 100;

// The line and item counts, the item on a line, and the expansion (CountIoLines, CountIoItems,
// IoItemAtLine, RevealIoItem, ExpandIoItem, CollapseIoItem): iowin/defs/io_definitions_facade.h.
