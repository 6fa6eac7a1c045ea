// The I/O preprocessor's expression evaluator: operator precedence by binding levels, each
// right operand evaluated at its operator's level so that equal levels group from the left.
#include "iowin/defs/io_expression.h"

#include <cstring>

#include "iowin/defs/io_preprocessor.h"

// Evaluates the text in a single recursive pass, without building a tree. EvaluateIoExpression
// points the shared cursor at the text; Evaluate reads one operand through Operand and folds in
// the operators that follow, while Operand calls back into Evaluate for unary operators and
// parentheses. The cursor, the nesting count and the error flag are globals, so one evaluation
// must end before the next begins. The flag is sticky: once set, each open level leaves its loop
// and the recursion unwinds.
uint16_t IoExpressionError = 0;

namespace {

// Binding levels, loosest first.
constexpr int kLevelTop = 0;
// Above kLevelTop, so that Evaluate can tell an open "(" from the whole text, and below each
// operator, so that none ends the group early.
constexpr int kLevelParen = 10;
constexpr int kLevelLogicalOr = 20;
constexpr int kLevelLogicalAnd = 30;
constexpr int kLevelBitOr = 40;
constexpr int kLevelBitXor = 50;
constexpr int kLevelBitAnd = 60;
constexpr int kLevelEquality = 70;
constexpr int kLevelCompare = 80;
constexpr int kLevelShift = 90;
constexpr int kLevelAdd = 100;
constexpr int kLevelMultiply = 110;
constexpr int kLevelUnary = 120;

// Nesting deeper than a line of the preprocessor (1023 characters) can make is refused.
constexpr int kMaxNesting = 1024;

// The characters that end an identifier (besides a tab and the end of the text).
constexpr char kIdentifierEnd[] = "+-*/&|!^<>=:().[],% ";

const char* g_at = nullptr;
int g_nesting = 0;

void Fail() { IoExpressionError = 1; }

void SkipBlanks() {
  while (*g_at == ' ' || *g_at == '\t') ++g_at;
}

// Gives -1 for a character that is no digit in this base. The terminator is one of these, so digit
// loops stop at the end of the text.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v >= 0 && v < base ? v : -1;
}

// Larger values wrap modulo 2^32. The number ends at the first foreign character: "08" gives 0 and
// leaves the "8", which Evaluate then refuses as an operator.
uint32_t Number(int base) {
  uint32_t value = 0;
  int digits = 0;
  for (int d; (d = DigitValue(*g_at, base)) >= 0; ++g_at, ++digits)
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  if (digits == 0) Fail();
  return value;
}

// Packs the characters into one value, the first one highest: 'AB' gives 0x4142. With more than
// four, only the last four remain.
uint32_t CharacterConstant() {
  ++g_at;  // the opening quote
  uint32_t value = 0;
  bool read_any = false;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(*g_at);
    if (c < 0x20) break;  // a control character (or the end) ends it without a closing quote
    // Set before the closing quote is tested, so '' is 0 without an error.
    read_any = true;
    ++g_at;
    if (c == '\'') return value;
    uint32_t code = c;
    if (c == '\\') {
      const char e = *g_at;
      const char* escapes = "abtnvfr";
      // strchr also finds the terminator, hence the separate test for '\0'.
      if (e != '\0' && std::strchr(escapes, e)) {
        // The escapes are listed in code order from 7: "n" has index 3 and gives 10, "r" has index
        // 6 and gives 13.
        code = 7 + static_cast<uint32_t>(std::strchr(escapes, e) - escapes);
        ++g_at;
      } else if (DigitValue(e, 8) >= 0) {
        code = 0;
        for (int i = 0; i < 3 && DigitValue(*g_at, 8) >= 0; ++i)
          code = code * 8 + static_cast<uint32_t>(DigitValue(*g_at++, 8));
      } else if (e == 'x' || e == 'X') {
        ++g_at;
        code = 0;
        for (int d; (d = DigitValue(*g_at, 16)) >= 0; ++g_at)
          code = code * 16 + static_cast<uint32_t>(d);
      } else if (static_cast<unsigned char>(e) >= 0x20) {
        code = static_cast<unsigned char>(e);
        ++g_at;
      }
    }
    value = value << 8 | (code & 0xFF);
  }
  if (!read_any) Fail();
  return value;
}

uint32_t Evaluate(int level);

uint32_t Operand() {
  SkipBlanks();
  const char c = *g_at;
  switch (c) {
    // No binary operator binds tighter than kLevelUnary, so the sign takes just its operand: -2+3
    // is (-2)+3.
    case '!': ++g_at; return Evaluate(kLevelUnary) == 0 ? 1 : 0;
    case '-': ++g_at; return 0u - Evaluate(kLevelUnary);
    case '+': ++g_at; return Evaluate(kLevelUnary);
    case '~': ++g_at; return ~Evaluate(kLevelUnary);
    case '(': ++g_at; return Evaluate(kLevelParen);
    case '\'': return CharacterConstant();
    case '0':
      ++g_at;
      if (*g_at == 'x' || *g_at == 'X') {
        ++g_at;
        return Number(16);
      }
      // Steps back so that the "0" counts as a digit; otherwise a plain "0" would fail for having
      // none.
      --g_at;
      return Number(8);
    case '"':
    case '#':
    case '%':
    case '&':
    case ')':
    case '*':
    case ',': Fail(); return 0;
    default: break;
  }
  if (c >= '1' && c <= '9') return Number(10);
  // "$" and every other character start an identifier.
  const char* start = g_at;
  while (*g_at != '\0' && *g_at != '\t' && !std::strchr(kIdentifierEnd, *g_at)) ++g_at;
  return LookupIoSymbol(std::string_view(start, static_cast<size_t>(g_at - start)));
}

// Folds in only operators that bind tighter than `level`. In 2+3*4 the right side of "+" runs at
// 100, takes "*" at 110 and returns 12, giving 14. In 8-3-2 the right side stops at the second
// "-", since 100 is not above 100, giving 5 and then 3.
uint32_t Evaluate(int level) {
  if (IoExpressionError) return 0;
  if (++g_nesting > kMaxNesting) {
    Fail();
    --g_nesting;
    return 0;
  }
  uint32_t value = Operand();
  for (;;) {
    if (IoExpressionError) break;
    SkipBlanks();
    const char c = *g_at;
    if (c == '\0') {
      if (level > kLevelTop && level <= kLevelParen) Fail();  // a "(" is still open
      break;
    }
    if (c == ')') {
      // Only the level that opened the group consumes the ")"; tighter levels inside it leave it
      // in place.
      if (level == kLevelParen) ++g_at;
      break;
    }
    const char next = g_at[1];
    int op_level = -1;
    int length = 1;
    switch (c) {
      case '|': op_level = next == '|' ? kLevelLogicalOr : kLevelBitOr; break;
      case '&': op_level = next == '&' ? kLevelLogicalAnd : kLevelBitAnd; break;
      case '^': op_level = kLevelBitXor; break;
      case '=':
      case '!':
        if (next != '=') {
          Fail();
          break;
        }
        op_level = kLevelEquality;
        break;
      case '<':
      case '>': op_level = next == c ? kLevelShift : kLevelCompare; break;
      case '+':
      case '-': op_level = kLevelAdd; break;
      case '*':
      case '/':
      case '%': op_level = kLevelMultiply; break;
      default: Fail(); break;
    }
    if (IoExpressionError) break;
    // Tested before the cursor moves, so the caller finds the operator still unread.
    if (op_level <= level) break;  // the caller continues with it
    if ((c == '|' || c == '&') && next == c) length = 2;
    if (c == '=' || c == '!' || ((c == '<' || c == '>') && (next == c || next == '='))) length = 2;
    g_at += length;
    // The right side is evaluated even when the left decides the result: 0 && 1/0 sets the error.
    const uint32_t right = Evaluate(op_level);
    switch (c) {
      case '|': value = length == 2 ? (value != 0 || right != 0) : (value | right); break;
      case '&': value = length == 2 ? (value != 0 && right != 0) : (value & right); break;
      case '^': value ^= right; break;
      case '=': value = value == right; break;
      case '!': value = value != right; break;
      case '<':
        // The mask keeps the shift count below 32, as C++ requires: 1<<33 gives 2.
        value = next == '<' ? value << (right & 31) : next == '=' ? value <= right : value < right;
        break;
      case '>':
        value = next == '>' ? value >> (right & 31) : next == '=' ? value >= right : value > right;
        break;
      case '+': value += right; break;
      case '-': value -= right; break;
      case '*': value *= right; break;
      case '/':
      case '%':
        if (right == 0) {
          Fail();
          break;
        }
        value = c == '/' ? value / right : value % right;
        break;
    }
  }
  --g_nesting;
  return value;
}

}  // namespace

uint32_t EvaluateIoExpression(const char* text) {
  // A flag left from an earlier text would make Evaluate return 0 at once.
  IoExpressionError = 0;
  g_at = text;
  g_nesting = 0;
  return Evaluate(kLevelTop);
}
