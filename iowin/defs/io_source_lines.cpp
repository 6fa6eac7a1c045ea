// Splitting a definition file held in memory into lines.
#include "iowin/defs/io_source_lines.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kEndOfFileMark = 0x1A;
// A line end is searched for in stretches of this many bytes, so that in a file of lone CRs the
// search for an LF does not run to the file's end for every line.
constexpr size_t kSearchBytes = 256;

// The offset in `bytes` of the first line end or end mark (the size when there is none).
size_t FirstStop(std::span<const uint8_t> bytes) {
  size_t stop = bytes.size();
  for (const uint8_t mark : {uint8_t{'\n'}, uint8_t{'\r'}, kEndOfFileMark}) {
    const void* found = std::memchr(bytes.data(), mark, stop);
    if (found) stop = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes.data());
  }
  return stop;
}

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
  uint8_t end = 0;  // the byte that ended the line; 0 at the end of the input
  while (!in.AtEnd()) {
    const size_t start = in.Offset();
    const std::span<const uint8_t> stretch = in.Bytes(std::min(in.Remaining(), kSearchBytes));
    const size_t stop = FirstStop(stretch);
    // As much of the line as the buffer holds besides the terminator.
    const size_t room = capacity > n + 1 ? capacity - 1 - n : 0;
    const size_t taken = std::min(stop, room);
    if (taken > 0) std::memcpy(line + n, stretch.data(), taken);
    n += taken;
    if (stop > room) too_long = true;
    if (stop < stretch.size()) {
      end = stretch[stop];
      in.Seek(start + stop + 1);
      break;
    }
  }
  if (end == kEndOfFileMark) {
    source->ended = true;
    if (n == 0 && !too_long) return kIoLineEnd;
  } else if (end == '\r' && !in.AtEnd()) {
    const size_t after = in.Offset();
    if (in.U8() != '\n') in.Seek(after);
  }
  if (capacity > 0) line[n] = '\0';
  *length = n;
  return too_long ? kIoLineTooLong : kIoLineRead;
}
