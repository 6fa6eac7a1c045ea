// What the I/O register window reads and does of the database's storage: the item tree's
// visible lines and their expansion, the current item's body, the nodes, field records, value
// names and strings, the error record, the help lines and the display formatter. The
// definitions reader implements it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "iowin/defs/io_records.h"

// --- The visible lines (iowin/defs/io_tree.h) ---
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

// --- The current item's body (iowin/defs/io_parser.h) ---
// Body pass of the item on a visible line (item_switch 0) or of an item index (otherwise):
// field records, value names and their strings from index 0, after the string mark. Returns 0,
// or -1 with the error recorded (kIoErrorInternal for a line without an item or a group).
int LoadIoItemBody(uint16_t item_or_line, int item_switch);

// --- The records and strings (iowin/defs/io_store.h) ---
// The node of an existing item (1 to next_item - 1), else null.
IoItemNode* GetIoItemNode(uint16_t index);
// The current body's field records and value names (from index 0); null past the end.
IoFieldRecord* GetIoFieldRecord(uint16_t index);
IoValueName* GetIoValueName(uint16_t index);
// Copies the string into `buffer` (at most size - 1 bytes, always terminated); returns buffer.
char* GetIoString(IoStringId id, char* buffer, size_t size);
IoErrorRecord GetIoError();

// --- The help lines (iowin/defs/io_help.h) ---
// Positions the lexer on the help strings at `position`; its first token is then the first.
void SeekIoHelp(uint32_t position);
// Copies at most `max_length` bytes of the current help string (never half a double-byte
// character) and a terminator into `buffer`, which holds max_length + 1 bytes, and reads on.
// Returns 1 when it was the last line ("," missing: kIoErrorMissingPunctuation), else 0.
int NextIoHelpLine(char* buffer, size_t max_length);

// --- A value through a field's display format (iowin/defs/io_format.h) ---
// The database's own formatter, never printf. Formats `value` into `out` (at most size - 1 bytes
// and a terminator); returns the length.
size_t FormatIoValue(std::string_view format, uint32_t value, char* out, size_t size);
