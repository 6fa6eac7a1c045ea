// The two-pass parser of the I/O definition format, over the preprocessed text that the
// database holds (IoPreprocessedText).
//
// The whole-file pass builds the item tree (groups "$", layouts "%" and registers, each with
// its name, title, attributes and help position) and checks the syntax of every body. The body
// pass reads one register's fields and value names, or one layout's elements, again from the
// item's name on, when the item becomes the current item of the I/O window; each body load
// replaces the previous body.
//
// The parser stops at the first error, which goes to the database's error record: syntax
// (kIoErrorSyntax), a string longer than 128 bytes, a missing punctuation character, a file
// without items, a full table (kIoErrorNoMemory). Groups nest at most kIoMaxGroupDepth deep.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "iowin/defs/io_definitions_facade.h"

// Whole-file pass. `io_base` is the board's peripheral I/O base, or'ed into the first address
// of an "offset" attribute. Returns 0, or -1 with the error recorded.
int ParseIoDefinitionFile(uint32_t io_base);

// LoadIoItemBody, the body pass of one item: iowin/defs/io_definitions_facade.h.

// The stored form of a display format: at its first "%", after any digits, an "l" is inserted,
// and an "x" that follows becomes "X" (%4x becomes %4lX). False when the result would be longer
// than kIoDisplayFormatBytes; `out` holds at least kIoDisplayFormatBytes + 1 bytes.
bool RewriteIoDisplayFormat(std::string_view format, char* out, size_t size);
