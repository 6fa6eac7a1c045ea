// Source-line references: "file:line", a line number of the code pane's file, or a function
// or symbol name with an optional "+n" or "-n", as the V command, the '.' operand of
// expressions, the inspector and the code jumps write them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/source/source_files.h"

// The file of the last line reference.
extern char LineReferenceFile[kSourcePathSize];

// Parses the reference at `*cursor` (which moves behind it): the file goes to
// LineReferenceFile and the line to `line`. 0 success, 1 error.
int ParseLineReference(const char** cursor, uint32_t* line);
// Reads `file` quietly backwards from `line` over at most `count` lines (not above line 1) for
// the definition line of `name`: one of the line's leading words (each after blanks and '*',
// for as long as they begin with a character not below 'A') equals the name and is followed,
// after blanks, by '('. The line, or 0 when none qualifies.
uint32_t FindDefinitionLine(const char* file, uint32_t line, uint32_t count, const char* name);
