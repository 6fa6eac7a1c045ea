// The "?" and "VAL" commands and the variable listings.
//
//   ? expression[,scope...]     the value of a C expression with its type (read-only)
//   VAL expression[,scope...]   the same, assignments allowed
//   ? [pattern][,scope...]      a text that is no expression lists the variables whose names
//                               match the pattern: the locals of the function at the scope,
//                               then (with a pattern, at the PC) its module's statics and the
//                               program's globals
//
// The listing machinery (ListScopeVariables and ListVariableLine over NextListingLine) also
// serves the back-trace's argument lists (compact style) and the Local window's lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "symbols/value_record.h"

// Listing styles.
constexpr uint16_t kListingLines = 0;    // one variable per line
constexpr uint16_t kListingCompact = 2;  // name=value separated by ',' on one line
extern uint16_t ListingStyle;

// ListVariableLine results.
constexpr int kVariableNoMatch = 0;
constexpr int kVariableStop = 1;
constexpr int kVariableListed = 2;

// While the screen context is switched to the data-window region (PushScreenContext) and this
// is set, each listed variable becomes a Local window line through it instead of being printed.
extern void (*LocalWindowLine)(const ValueRecord& value, const char* name);

void QuerySymbolCommand();
// Cuts `text` at its first ',' outside quotes and brackets (the expression ends there) and
// evaluates the text after each ',' as a data argument; the last one is the scope address,
// the PC without a ','. CommandError is set when an argument is bad.
uint32_t ParseScopeSuffix(char* text);
// The position of the first ',' outside quotes and brackets, or npos.
size_t TopLevelComma(const std::string& text);
// The text with the blanks at both ends cut.
std::string TrimmedArgument(const char* text);
// The locals of the function at `scope`, then with a non-empty pattern and the scope at the PC
// the statics of the PC's module and the typed globals. Returns the number of lines written.
uint32_t ListMatchingVariables(const char* pattern, uint32_t scope);
// The variables of one scope level (1-based scope record). 1 when the listing must stop.
int ListScopeVariables(uint32_t scope_index, const char* pattern);
int ListVariableLine(ValueRecord* value, const char* pattern, const char* name);

// The printer's and the query command's slots and the "?" and "VAL" keywords.
void InstallValuePrinting();
void ResetQueryCommand();
