// The argument readers of the command language.
#include "engine/argument_lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"

// Reads typed arguments off a command line through one shared cursor. The integer readers all end
// in ParseValueArg, which cuts out one argument, has the symbol evaluator compute it and moves the
// cursor on. CommandError is shared too: once it is set, the value and float readers give 0
// without reading further, so a caller can read several arguments and test it once at the end.
const char* CommandCursor = "";
uint16_t SizeLetter = 'B';

namespace {

// NUL is left out, so the skipping loops stop at the end of the text.
bool IsBlankOrControl(unsigned char c) { return c >= 1 && c <= 32; }

}  // namespace

void SkipBlanks() {
  while (IsBlankOrControl(static_cast<unsigned char>(*CommandCursor))) ++CommandCursor;
}

const char* SkipBlanksIn(const char* text) {
  while (IsBlankOrControl(static_cast<unsigned char>(*text))) ++text;
  return text;
}

// Returns the length of the argument at `start`, without moving the cursor. Separators count only
// outside quotes and brackets: "f(1,2),3" gives 6. Text that ends inside either one sets
// CommandError.
size_t IsolateArgument(const char* start) {
  const char* p = start;
  int nesting = 0;
  bool quoted = false;
  for (;;) {
    char c = *p;
    if (c == '\0') {
      if (quoted || nesting > 0) CommandError = 1;
      break;
    }
    if (!quoted && nesting == 0) {
      if (c == ' ' || c == '\t' || c == ',' || c == ';') break;
      // A slash and one of these letters end the argument only before a comma or the end, so
      // "10/H,5" gives 2. The test of p[1] is needed because strchr also finds the terminating
      // NUL.
      if (c == '/' && std::strchr("DdHhNnOo", p[1]) && p[1] && (p[2] == '\0' || p[2] == ',')) break;
      if (c == '<') {
        // An angle group closed before the next blank belongs to the argument.
        int depth = 0;
        const char* q = p;
        for (; *q && *q != ' ' && *q != '\t'; ++q) {
          if (*q == '<') ++depth;
          if (*q == '>' && --depth == 0) break;
        }
        if (*q == '>' && depth == 0) {
          // Jumping past the group keeps its commas from splitting the argument: "<1,2>+3" is one
          // argument. An unclosed '<' is treated as an ordinary character.
          p = q + 1;
          continue;
        }
      }
    }
    if (c == '\'') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == '(' || c == '[') ++nesting;
      if ((c == ')' || c == ']') && nesting > 0) --nesting;
    }
    ++p;
  }
  return static_cast<size_t>(p - start);
}

uint32_t ParseValueArg() {
  if (CommandError) return 0;
  SkipBlanks();
  const char* start = CommandCursor;
  const size_t length = IsolateArgument(start);
  if (CommandError) {
    CommandCursor = start + length;
    return 0;
  }
  // The argument is evaluated on its own; the cursor is left where the evaluator stopped.
  char text[kCommandLineBufferSize];
  if (length >= sizeof text) {
    CommandError = 1;
    return 0;
  }
  std::memcpy(text, start, length);
  text[length] = '\0';
  const char* stop = text;
  uint32_t value = Symbols.EvaluateAtCursor(&stop);
  // The evaluator worked on the copy, so its stopping offset is carried over to the real command
  // line.
  CommandCursor = start + (stop - text);
  // The evaluator must take the whole argument; what it left over is a bad argument.
  if (stop != text + length && !CommandError) CommandError = 1;
  if (CommandError) return 0;
  return value;
}

uint32_t ParseAddressArg() { return ParseValueArg(); }
uint32_t ParseDataArg() { return ParseValueArg(); }

uint32_t ParseNextValueArg() {
  if (CommandError) return 0;
  SkipBlanks();
  // The comma is optional and only one is taken, so both "1,2" and "1 2" work.
  if (*CommandCursor == ',') ++CommandCursor;
  return ParseValueArg();
}

uint32_t ParseNextDataArg() { return ParseNextValueArg(); }

uint32_t ParseDecimalArg() {
  if (CommandError) return 0;
  SkipBlanks();
  char c = *CommandCursor;
  // Arguments with these first characters are evaluated under the current radix instead of
  // decimal.
  if (c == '!' || c == '$' || c == '@') return ParseValueArg();
  uint16_t saved = DefaultRadix;
  DefaultRadix = 10;
  uint32_t value = ParseValueArg();
  // ParseValueArg reports failure through CommandError and returns normally, so the radix is
  // restored after a bad argument too.
  DefaultRadix = saved;
  return value;
}

void ParseFloatArg(double* out) {
  *out = 0;
  if (CommandError) return;
  SkipBlanks();
  if (*CommandCursor == '+') ++CommandCursor;
  const char* start = CommandCursor;
  const char* p = start;
  while (*p && *p != ' ' && *p != '\t' && *p != ')' && *p != ',') {
    char c = *p;
    // The character check keeps out forms strtod would accept, such as "inf", "nan" or "0x10".
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
          c == 'E' || c == 'e')) {
      CommandError = 1;
      return;
    }
    ++p;
  }
  char text[128];
  size_t length = static_cast<size_t>(p - start);
  if (length == 0 || length >= sizeof text) {
    CommandError = 1;
    return;
  }
  std::memcpy(text, start, length);
  text[length] = '\0';
  char* end = nullptr;
  *out = std::strtod(text, &end);
  // "1.2.3" passes the character check, but strtod stops after "1.2", so it is refused here.
  if (end != text + length) {
    CommandError = 1;
    *out = 0;
    return;
  }
  CommandCursor = p;
}

// Blanks are not skipped: the letter must stand right at the cursor. Otherwise the size falls back
// to 'B' and the cursor stays.
void ParseSizeLetter() {
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*CommandCursor)));
  if (c == 'B' || c == 'D' || c == 'L' || c == 'S' || c == 'W') {
    SizeLetter = static_cast<uint16_t>(c);
    ++CommandCursor;
  } else {
    SizeLetter = 'B';
  }
}

// Returns 0 on a match and 1 otherwise, moving the cursor only on a match.
int MatchKeyword(const char* word) {
  const char* after = MatchPrefix(word, CommandCursor);
  if (!after) return 1;
  CommandCursor = after;
  return 0;
}

// `word` must be in upper case, as only `text` is folded. What follows the prefix is not checked,
// so "GO" also matches "gone".
const char* MatchPrefix(const char* word, const char* text) {
  while (*word) {
    if (std::toupper(static_cast<unsigned char>(*text)) != static_cast<unsigned char>(*word))
      return nullptr;
    ++word;
    ++text;
  }
  return text;
}

bool AtEndOfArguments() { return *CommandCursor == '\0' || *CommandCursor == '.'; }
bool AtDotOrEnd() { return *CommandCursor == '.' || *CommandCursor == '\0'; }
bool IsDecimalDigit(int c) { return c >= '0' && c <= '9'; }

int CompareFarAddresses(uint32_t a, uint32_t b) {
  // The high half is a segment of 16-byte steps, so different pairs can be equal: 0x12340005 and
  // 0x12300045 both give 0x12345.
  uint32_t la = (a >> 16) * 16u + (a & 0xFFFF);
  uint32_t lb = (b >> 16) * 16u + (b & 0xFFFF);
  return la == lb ? 0 : la > lb ? 1 : -1;
}
