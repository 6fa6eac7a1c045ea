// What a data inspector window does with an inspection: the checks it makes before it changes a
// value or a range, and the value it keeps, opaque to it, with the formatters of its lines. The
// inspection implements it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_records.h"

// --- The inspector's checks (symbols/ins_command.h) ---
// Errors of these checks become status messages, since they run on behalf of windows.

// Read-only in InspectScope: 0 when the value can be stored (an integer, character, bool or
// pointer object, or a float or double object), else 1.
int CheckScalarExpression(const char* text);
// With assignment allowed in InspectScope: 1 when it evaluated, else 0 with status message 1 of
// kind 0 (the inspector's change command performs its assignment through it).
int CheckExpression(const char* text);
// "start" or "start,end" (the ',' outside quotes and brackets), both scalars in InspectScope:
// pair {start, end + 1}, or {start, start} without an end. 0 with status message 1 of kind 0
// when a part does not evaluate to a scalar or the end lies below the start (signed), else 1.
int ParseAddressRangeText(const char* text, int32_t pair[2]);
// An inspector's element range, "first" or "first,last", read as ParseAddressRangeText reads
// it: 1 with a first index alone (`last` = `first`), 2 with both. A last index below the first is
// refused, the one just below it too (which ParseAddressRangeText takes for the first alone):
// 0 with status message 1 of kind 0.
int ParseIndexRangeText(const char* text, int32_t* first, int32_t* last);

// --- The value an inspector keeps (symbols/ins_value.h) ---
// Every formatter runs under a trap and a line capture of its own: an error ends only its line,
// which keeps what was captured, and nothing reaches the console. InspectedShape:
// engine/window_records.h.

struct InspectedValue;

// The value the last print call described, taken into a record the caller owns; null when none
// was described since the last capture began (a failed evaluation). Taken while the request that
// announced it is served (kGuiInspect), or right after InspectChildLine, before any other line
// is formatted.
InspectedValue* TakeInspectedValue();
void DeleteInspectedValue(InspectedValue* value);
InspectedShape InspectedValueShape(const InspectedValue* value);
// Where the value lives, "(register)" or "(@address)", as it was when it was taken.
const char* InspectedValueLocation(const InspectedValue* value);
// InspectScope becomes the scope the value was evaluated in: the checks of a value or range
// typed into an inspector see the same locals.
void UseInspectedScope(const InspectedValue* value);

// The header: " (type)expression = value" with the value as it is now. 1 when it was shown.
int FormatInspectedHeader(const InspectedValue* value, const char* expression, char* buffer,
                          size_t size);
// A struct's member `member` (0 the first shown): "  (type)name = value", no line break before.
int FormatInspectedMember(const InspectedValue* value, uint32_t member, char* buffer,
                          size_t size);
// A pointer's object `index` places on, or an array's element `index`: "  [index] = value".
int FormatInspectedElement(const InspectedValue* value, int32_t index, char* buffer, size_t size);
// The child of member or element line `line` (its text in `line`, which receives the child's
// header line) in the value's scope; `expression` holds the parent's expression and receives the
// child's. `index` is the element's index (unused for a member). The child becomes the value
// TakeInspectedValue takes. 1 when its value was shown.
int InspectChildLine(const InspectedValue* value, int32_t index, char* line, size_t line_size,
                     char* expression, size_t expression_size);
