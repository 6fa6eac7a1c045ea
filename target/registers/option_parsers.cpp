// Option keywords and the 64-bit value parsers.
#include "target/registers/option_parsers.h"

#include <cctype>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/messages.h"
#include "target/memory_commands/masked_values.h"

namespace {

// Reads keywords and numbers at the shared CommandCursor and reports bad values in the shared
// CommandError. Both value parsers return at once when CommandError is already set, so in a chain
// of calls the first error survives. ParseMaskedWord64 splits its text in two and hands each half
// to ParseMaskedPart, which needs a length below this size to leave room for the terminator.
constexpr size_t kMaskedPartSize = 64;

bool EndsKeyword(unsigned char c) {
  return c == '\0' || c < '!' || c == ',' || c == '=' || c >= 0x80;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One part of a 64-bit masked value, parsed as its own text.
uint32_t ParseMaskedPart(const char* text, size_t length, uint32_t* mask) {
  char part[kMaskedPartSize];
  std::memcpy(part, text, length);
  part[length] = '\0';
  // ParseMaskedWord reads at CommandCursor, so the cursor points into the local copy for a while
  // and must be put back before that copy goes out of scope.
  const char* saved = CommandCursor;
  CommandCursor = part;
  uint32_t value = ParseMaskedWord(mask);
  if (*CommandCursor != '\0') CommandError = 1;
  CommandCursor = saved;
  return value;
}

}  // namespace

int MatchOptionKeyword(const char* keyword) {
  if (!keyword || !*keyword) return 1;
  const char* p = CommandCursor;
  if (*p == ',') ++p;
  size_t n = std::strlen(keyword);
  // The text's terminator differs from every keyword character, so the comparison stops there and
  // never reads past the end.
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(p[i])) !=
        std::toupper(static_cast<unsigned char>(keyword[i])))
      return 1;
  p += n;
  char last = static_cast<char>(std::toupper(static_cast<unsigned char>(keyword[n - 1])));
  if (last == 'P' && *p == ':') {
    CommandCursor = p + 1;
    return 0;
  }
  // Without this test a keyword would match a longer name: R1 would be found in R10, where the
  // next character is '0'.
  if (!EndsKeyword(static_cast<unsigned char>(*p))) return 1;
  CommandCursor = p;
  return 0;
}

int ParseHex64Argument(uint32_t* high, uint32_t* low) {
  if (CommandError) return CommandError;
  if (!high) {
    *low = ParseValueArg();
    return CommandError;
  }
  const char* p = CommandCursor;
  size_t length = 0;
  while (p[length] && p[length] != ',' && p[length] != ' ') {
    if (HexDigit(p[length]) < 0) {
      CommandError = 1;
      return CommandError;
    }
    ++length;
  }
  if (length == 0) {
    CommandError = 1;
    return CommandError;
  }
  uint32_t lo = 0;
  uint32_t hi = 0;
  // With 123456789 the split is 1: hi becomes 1 and lo 23456789. Up to 8 digits the split is 0 and
  // hi stays 0.
  size_t split = length > 8 ? length - 8 : 0;
  for (size_t i = 0; i < split; ++i) hi = (hi << 4) | static_cast<uint32_t>(HexDigit(p[i]));
  for (size_t i = split; i < length; ++i) lo = (lo << 4) | static_cast<uint32_t>(HexDigit(p[i]));
  *high = hi;
  *low = lo;
  CommandCursor = p + length;
  return 0;
}

int ParseMaskedWord64(uint32_t* value, uint32_t* mask) {
  if (CommandError) return CommandError;
  const char* p = SkipBlanksIn(CommandCursor);
  size_t length = 0;
  while (p[length] && p[length] != ' ' && p[length] != ',' && p[length] != '=') ++length;
  size_t high_length = length > 8 ? length - 8 : 0;
  if (high_length > 8) high_length = 8;
  size_t low_length = length - high_length;
  if (low_length + 1 > kMaskedPartSize) {
    CommandError = 1;
    return CommandError;
  }
  value[1] = 0;
  mask[1] = 0xFFFFFFFFu;
  if (high_length > 0) value[1] = ParseMaskedPart(p, high_length, &mask[1]);
  value[0] = ParseMaskedPart(p + high_length, low_length, &mask[0]);
  if (CommandError == 0) CommandCursor = p + length;
  return CommandError;
}
