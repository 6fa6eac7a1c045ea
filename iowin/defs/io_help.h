// Help texts of the I/O definition file, read straight from the preprocessed text: an item's or
// field's help position is the offset of its first help string, and the help window reads the
// strings one line at a time.
#pragma once
#include <cstddef>
#include <cstdint>

// Positions the lexer on the help strings at `position`; its first token is then the first.
void SeekIoHelp(uint32_t position);
// Copies at most `max_length` bytes of the current help string (never half a double-byte
// character) and a terminator into `buffer`, which holds max_length + 1 bytes, and reads on.
// Returns 1 when it was the last line ("," missing: kIoErrorMissingPunctuation), else 0.
int NextIoHelpLine(char* buffer, size_t max_length);
