// The visible lines of the I/O register tree: the items the list shows (the top-level items and
// the children of every expanded group whose ancestors are all expanded), numbered from 1 in a
// depth-first walk, and the operations that expand, collapse and reveal items.
//
// While the database holds an error every line count is 0 and no line has an item, so the list
// empties at its next recount.
#pragma once
#include <cstdint>

#include "iowin/defs/io_records.h"

// Groups nest at most this deep (the parser refuses deeper nesting), so the walks need no more
// than this many parents.
constexpr uint16_t kIoMaxGroupDepth = 100;

// The number of visible lines.
uint16_t CountIoLines();
// The number of items the database holds (indexes 1 to the count), shown or not; 0 while an
// error is recorded.
uint16_t CountIoItems();
// The item on a visible line (1-based) and its index; null (index 0) when the line has none.
IoItemNode* IoItemAtLine(uint16_t line, uint16_t* index);
// Expands every group above `item`; returns the visible line count and puts the item's line
// into *line (both 0 when the item does not exist or an error is recorded).
uint16_t RevealIoItem(uint16_t item, uint16_t* line);
// Sets the collapsed word of the item on a visible line (any item); returns the line count.
uint16_t ExpandIoItem(uint16_t line);
uint16_t CollapseIoItem(uint16_t line);
