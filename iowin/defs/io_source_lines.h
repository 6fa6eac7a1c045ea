// The lines of a definition file in memory, read through a bounded cursor. This is the one
// place that splits the file into lines (the source reader of the code pane can take it over):
// CR LF, a lone CR and a lone LF each end a line, a last line without a line end is read, and
// the byte 0x1A (an old end-of-file mark) ends the input after the line in progress.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/byte_cursor.h"

struct IoSourceLines {
  vsupport::ByteCursor cursor;
  bool ended;  // 0x1A seen
};

enum IoLineStatus : int {
  kIoLineRead = 0,
  kIoLineEnd = 1,      // no line left
  kIoLineTooLong = 2,  // the line does not fit the buffer (it is skipped)
};

IoSourceLines OpenIoSourceLines(std::span<const uint8_t> bytes);
// The next line without its line end into `line` (capacity bytes: at most capacity - 1 of the
// line and a terminator), its length into *length.
int ReadIoSourceLine(IoSourceLines* source, char* line, size_t capacity, size_t* length);
