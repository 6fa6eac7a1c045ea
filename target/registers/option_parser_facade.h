// The keyword matcher and value parsers that the option dialogs and the register engine share:
// register names are matched like option keywords, register values are read like the dialogs'
// hexadecimal fields. The register engine implements them; the option dialogs include them
// through engine/window_side.h. They read at CommandCursor (engine/argument_lexer.h) and report
// through CommandError (engine/messages.h).
#pragma once
#include <cstdint>

// 0 when `keyword` (case-insensitive, a leading ',' of the text skipped) stands at
// CommandCursor, ended by the end of the text, a byte below '!', ',', '=' or a byte of 0x80 or
// more (a keyword ending in P may be followed by ':', which is taken); the cursor then stands
// behind it. 1 otherwise (the cursor stays). An empty keyword never matches.
int MatchOptionKeyword(const char* keyword);
// With `high`: the text up to ',', a blank or the end as hexadecimal digits, the last 8 the low
// word and the ones before them the high word; any other character (or no digit) sets
// CommandError := 1 and leaves the cursor. Without `high`: the low word is an expression.
// Returns CommandError.
int ParseHex64Argument(uint32_t* high, uint32_t* low);
// A 64-bit masked value (two words each, low word first): the text up to a blank, ',', '=' or the
// end; up to 8 characters are the low word (high word 0 with a full mask), else the characters
// before the last 8 (at most 8) the high word. Each part as by ParseMaskedWord. Returns
// CommandError.
int ParseMaskedWord64(uint32_t* value, uint32_t* mask);
