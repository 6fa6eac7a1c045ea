// Reading the help strings of an item or field, line by line.
#include "iowin/defs/io_help.h"

#include <cstring>

#include "iowin/defs/io_lexer.h"
#include "iowin/defs/io_store.h"

namespace {

// Reads help strings through the shared IoLexer: SeekIoHelp places it on the first string, and
// each NextIoHelpLine call copies the current one and steps over the comma. Nothing else may move
// the lexer between these calls.
bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

void SeekIoHelp(uint32_t position) {
  RestoreIoStringMark();
  ResetIoLexer(IoPreprocessedText(), position);
  NextIoToken();
}

int NextIoHelpLine(char* buffer, size_t max_length) {
  buffer[0] = '\0';
  if (IoFailed() || IoLexer.token != kIoTokenString) return 1;
  const size_t length = std::strlen(IoLexer.text);
  size_t n = 0;
  while (n < length) {
    // A lead byte with nothing after it counts as a single byte.
    const size_t step = IsLeadByte(static_cast<uint8_t>(IoLexer.text[n])) && n + 1 < length ? 2 : 1;
    if (n + step > max_length) break;
    n += step;
  }
  std::memcpy(buffer, IoLexer.text, n);
  buffer[n] = '\0';
  NextIoToken();
  if (IoLexer.token == ';') return 1;
  if (IoLexer.token != ',') {
    RecordIoError(kIoErrorMissingPunctuation, ',');
    return 1;
  }
  NextIoToken();
  return IoLexer.token == kIoTokenString ? 0 : 1;
}
