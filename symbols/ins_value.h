// The value a data inspector window shows: a copy of what the last inspection printed
// (InspectRequest, LastInspectedItem and the scope it was evaluated in), kept by the window and
// opaque to it, with the formatters of the inspector's lines over it.
//
// Every formatter runs under a trap and a line capture of its own (symbols/value_lines.h): an
// error ends only its line, which keeps what was captured, and nothing reaches the console.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_records.h"

struct InspectedValue;

// The value the last print call described, taken into a record the caller owns; null when none
// was described since the last capture began (a failed evaluation). Taken while the request that
// announced it is served, before any other line is formatted.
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
