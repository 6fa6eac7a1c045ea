// Splitting a definition file held in memory into lines.
#include "iowin/defs/io_source_lines.h"

namespace {

constexpr uint8_t kEndOfFileMark = 0x1A;

}  // namespace

IoSourceLines OpenIoSourceLines(std::span<const uint8_t> bytes) {
  return IoSourceLines{vsupport::ByteCursor(bytes), false};
}

int ReadIoSourceLine(IoSourceLines* source, char* line, size_t capacity, size_t* length) {
  *length = 0;
  if (capacity > 0) line[0] = '\0';
  vsupport::ByteCursor& in = source->cursor;
  if (source->ended || in.AtEnd()) return kIoLineEnd;
  size_t n = 0;
  bool too_long = false;
  while (!in.AtEnd()) {
    const uint8_t byte = in.U8();
    if (byte == kEndOfFileMark) {
      source->ended = true;
      if (n == 0 && !too_long) return kIoLineEnd;
      break;
    }
    if (byte == '\n') break;
    if (byte == '\r') {
      if (!in.AtEnd()) {
        const size_t after = in.Offset();
        if (in.U8() != '\n') in.Seek(after);
      }
      break;
    }
    if (n + 1 < capacity)
      line[n++] = static_cast<char>(byte);
    else
      too_long = true;
  }
  if (capacity > 0) line[n] = '\0';
  *length = n;
  return too_long ? kIoLineTooLong : kIoLineRead;
}
