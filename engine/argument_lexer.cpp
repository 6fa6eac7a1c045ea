// The argument readers of the command language.
#include "engine/argument_lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/messages.h"
#include "engine/settings.h"

const char* CommandCursor = "";
uint16_t SizeLetter = 'B';
ArgumentEvaluator EvaluateArgumentText = EvaluateNumberExpression;

namespace {

bool IsBlankOrControl(unsigned char c) { return c >= 1 && c <= 32; }

// Reads one literal: '$' hexadecimal, '@' binary, '\' octal, '_' before a digit (or '!')
// decimal, "0x" hexadecimal, else a number in DefaultRadix. '_' may stand between digits of
// hexadecimal and binary numbers. Returns false when there is no digit.
bool ReadLiteral(const char*& p, uint32_t& value) {
  unsigned radix = DefaultRadix == 10 ? 10u : 16u;
  bool allow_underscore = false;
  if (*p == '$') {
    radix = 16;
    allow_underscore = true;
    ++p;
  } else if (*p == '@') {
    radix = 2;
    allow_underscore = true;
    ++p;
  } else if (*p == '\\') {
    radix = 8;
    ++p;
  } else if ((*p == '_' || *p == '!') && std::isdigit(static_cast<unsigned char>(p[1]))) {
    radix = 10;
    ++p;
  } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
             std::isxdigit(static_cast<unsigned char>(p[2]))) {
    radix = 16;
    allow_underscore = true;
    p += 2;
  } else if (radix == 16) {
    allow_underscore = true;
  }
  bool any = false;
  uint32_t v = 0;
  for (;; ++p) {
    unsigned c = static_cast<unsigned char>(*p);
    if (c == '_' && allow_underscore && any) continue;
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    if (digit >= radix) break;
    v = v * radix + digit;
    any = true;
  }
  value = v;
  return any;
}

}  // namespace

uint32_t EvaluateNumberExpression(const char* text, const char** stop) {
  const char* p = text;
  uint32_t total = 0;
  bool negate = false;
  if (*p == '-') {
    negate = true;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  for (;;) {
    uint32_t term = 0;
    if (!ReadLiteral(p, term)) {
      CommandError = 1;
      break;
    }
    total = negate ? total - term : total + term;
    if (*p == '+' || *p == '-') {
      negate = *p == '-';
      ++p;
      continue;
    }
    break;
  }
  if (stop) *stop = p;
  return total;
}

void SkipBlanks() {
  while (IsBlankOrControl(static_cast<unsigned char>(*CommandCursor))) ++CommandCursor;
}

const char* SkipBlanksIn(const char* text) {
  while (IsBlankOrControl(static_cast<unsigned char>(*text))) ++text;
  return text;
}

uint32_t ParseValueArg() {
  if (CommandError) return 0;
  SkipBlanks();
  const char* start = CommandCursor;
  const char* p = start;
  int nesting = 0;
  bool quoted = false;
  for (;;) {
    char c = *p;
    if (c == '\0') {
      if (quoted || nesting > 0) {
        CommandError = 1;
        CommandCursor = p;
        return 0;
      }
      break;
    }
    if (!quoted && nesting == 0) {
      if (c == ' ' || c == '\t' || c == ',' || c == ';') break;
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
  // Evaluate the isolated text; the cursor is left where the evaluator stopped.
  size_t length = static_cast<size_t>(p - start);
  char text[1024];
  if (length >= sizeof text) {
    CommandError = 1;
    return 0;
  }
  std::memcpy(text, start, length);
  text[length] = '\0';
  const char* stop = text;
  uint32_t value = EvaluateArgumentText(text, &stop);
  CommandCursor = start + (stop - text);
  // The evaluator must take the whole argument; what it left over is a bad argument.
  if (stop != text + length) CommandError = 1;
  if (CommandError) return 0;
  return value;
}

uint32_t ParseAddressArg() { return ParseValueArg(); }
uint32_t ParseDataArg() { return ParseValueArg(); }

uint32_t ParseNextValueArg() {
  if (CommandError) return 0;
  SkipBlanks();
  if (*CommandCursor == ',') ++CommandCursor;
  return ParseValueArg();
}

uint32_t ParseNextDataArg() { return ParseNextValueArg(); }

uint32_t ParseDecimalArg() {
  if (CommandError) return 0;
  SkipBlanks();
  char c = *CommandCursor;
  if (c == '!' || c == '$' || c == '@') return ParseValueArg();
  uint16_t saved = DefaultRadix;
  DefaultRadix = 10;
  uint32_t value = ParseValueArg();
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
  if (end != text + length) {
    CommandError = 1;
    *out = 0;
    return;
  }
  CommandCursor = p;
}

void ParseSizeLetter() {
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*CommandCursor)));
  if (c == 'B' || c == 'D' || c == 'L' || c == 'S' || c == 'W') {
    SizeLetter = static_cast<uint16_t>(c);
    ++CommandCursor;
  } else {
    SizeLetter = 'B';
  }
}

int MatchKeyword(const char* word) {
  const char* after = MatchPrefix(word, CommandCursor);
  if (!after) return 1;
  CommandCursor = after;
  return 0;
}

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
  uint32_t la = (a >> 16) * 16u + (a & 0xFFFF);
  uint32_t lb = (b >> 16) * 16u + (b & 0xFFFF);
  return la == lb ? 0 : la > lb ? 1 : -1;
}
