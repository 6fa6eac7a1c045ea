// Escaping of the socket transports' byte stream.
#include "board/socket_codec.h"

namespace vboard {

size_t EscapeSocketBytes(const uint8_t* data, size_t size, uint8_t* out) {
  size_t n = 0;
  for (size_t i = 0; i < size; ++i) {
    out[n++] = data[i];
    if (data[i] == kSocketEscape) out[n++] = kSocketEscape;
  }
  return n;
}

SocketDecoder::Result SocketDecoder::Feed(uint8_t byte, uint8_t* data) {
  if (!escape_) {
    if (byte == kSocketEscape) {
      escape_ = true;
      return Result::kNothing;
    }
    *data = byte;
    return Result::kData;
  }
  escape_ = false;
  if (byte == kSocketEscape) {
    *data = kSocketEscape;
    return Result::kData;
  }
  if (byte == kSocketBreak) return Result::kBreak;
  // Any other pair means nothing in this stream; both bytes are dropped.
  return Result::kNothing;
}

}  // namespace vboard
