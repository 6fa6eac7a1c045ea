// The line formatters of the data windows: a value line (" (type)expression = value"), an
// array-element line, a member line, and the expression texts of child lines, as the Watch,
// Local and inspector windows show them. Each line is captured from the value printer's console
// output under a restart trap of its own, so an error ends only that line: the line keeps what
// was captured up to the error and PendingErrorId stays as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "symbols/value_printing.h"
#include "symbols/value_record.h"

// Flags of the line formatters.
constexpr uint16_t kLineKindMask = 0x000F;     // FormatArrayElementLine: kInspectPointer/Array
constexpr uint16_t kLineValueGiven = 0x0010;   // the value is evaluated already
constexpr uint16_t kLinePlaceholder = 0x0080;  // no value: a placeholder with the child's name
constexpr uint16_t kLineLevelShift = 12;       // bits 12 to 15: the nesting level
constexpr size_t kChildNameSize = 256;         // the longest remembered child name

// The address whose locals the value lines see; kInspectScopeAtPc: the PC.
constexpr uint32_t kInspectScopeAtPc = 0xFFFFFFFF;
extern uint32_t InspectScope;
// InspectScope as an address: the PC for kInspectScopeAtPc.
uint32_t InspectScopeAddress();

// Runs `work` capturing its console output into `line`, under a restart trap of its own: an
// abort inside ends only the line, which keeps what was captured. The caller's capture, trap,
// command error and pending error are put back. True when `work` finished.
bool CaptureLineUnderTrap(CaptureLine& line, const std::function<void()>& work);

// " " "(type)" expression " = " value into `buffer` (at most size - 1 characters, never more
// than a captured line); with kLineValueGiven `value` is shown as it is, else the expression
// is evaluated read-only into it. With kLinePlaceholder: four blanks, two more per nesting level
// and the remembered child name. Returns 1 when a value was shown.
int FormatValueLine(uint16_t flags, ValueRecord* value, char* buffer, size_t size,
                    const char* expression);
// "  [index] = " and the element's value: for a pointer (kind kInspectPointer) the object
// `index` places on from where it points, for an array the element `index`; elements are
// `element_size` bytes apart. Returns 1 when the value was shown.
int FormatArrayElementLine(uint16_t flags, const ValueRecord& value, char* buffer, size_t size,
                           int32_t index, uint32_t element_size);
// Member `member` (0-based, as the one-line form counts them) of the struct `value` from the
// member-list position: two blanks, "(type)", the name (inherited ones behind their base tag
// and "::"), " = " and the value. Returns 1 when the value was shown.
int FormatAggregateLine(const ValueRecord& value, char* buffer, size_t size, uint32_t member,
                        const MemberListPosition& position);
// The child expression of an element or pointed-to line: `line` is the child's line (its
// index is read from it) and receives the child's value line; `expression` holds the parent's
// expression and receives the child's. `element`: the line is an indexed element.
int FormatPointerChildLine(uint16_t flags, ValueRecord* value, char* line, size_t line_size,
                           char* expression, size_t expression_size, bool element);
// The same for a member line: the member's name is read from `line`.
int FormatMemberChildLine(uint16_t flags, ValueRecord* value, char* line, size_t line_size,
                          char* expression, size_t expression_size);

// The decimal digits of n without leading zeros (NUL-terminated, bounded by size).
void FormatDecimal16(char* buffer, size_t size, uint16_t n);

void ResetValueLines();
