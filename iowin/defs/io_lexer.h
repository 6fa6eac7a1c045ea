// The lexer of the I/O definition format, over the preprocessed text in memory.
//
// Characters are bytes or Shift-JIS pairs (lead byte x 256 + trail byte). A line end (CR LF, CR
// or LF) produces no character: two words on either side of it join unless blanks or
// punctuation stand between them. Tabs, and everything inside a "//" comment, read as blanks;
// "/*" skips up to "*/". Tokens are punctuation characters (their own code), keywords,
// identifiers (letters, digits, "_" and "/": A/D is one), numbers (decimal, or hexadecimal after
// "0x"), strings in double quotes and texts in square brackets with C-like escapes.
//
// The lexer is one module-level record (IoLexer); the parser and the help reader drive it.
// Errors go to the database's error record, with the line number while the line switch is on.
#pragma once
#include <cstdint>
#include <span>

#include "iowin/defs/io_records.h"
#include "support/byte_cursor.h"

// Token codes: a punctuation character is its own code (a double-byte one its 16-bit code).
enum IoToken : uint16_t {
  kIoTokenDefault = 0x81,
  kIoTokenRead = 0x82,
  kIoTokenWrite = 0x83,
  kIoTokenString = 0x84,  // "..."
  kIoTokenFlag = 0x85,
  kIoTokenValue = 0x86,
  kIoTokenNumber = 0x87,
  kIoTokenIdentifier = 0x88,
  kIoTokenSize = 0x89,
  kIoTokenByte = 0x8A,
  kIoTokenWord = 0x8B,
  kIoTokenLong = 0x8C,
  kIoTokenValid = 0x8D,
  kIoTokenHelp = 0x8F,
  kIoTokenTitle = 0x90,
  kIoTokenText = 0x91,  // [...]
  kIoTokenPut = 0x92,
  kIoTokenGet = 0x93,
  kIoTokenAddress = 0x94,
  kIoTokenStr = 0x95,
  kIoTokenStrd = 0x96,
  kIoTokenCr = 0x97,
  kIoTokenOffset = 0x98,
  kIoTokenEnd = 0xFFFF,  // the end of the text: no character has this code
};

struct IoKeyword {
  const char* text;
  uint16_t token;
};
// The nineteen keywords, matched case-sensitively against the whole identifier, and an end entry
// whose token is 0xFFFF.
extern const IoKeyword kIoKeywordTable[20];

constexpr int kIoPushBackDepth = 128;
constexpr size_t kIoIdentifierChars = 128;  // stored; the rest of a longer one is skipped
constexpr uint16_t kIoEndCharacter = 0xFFFF;

struct IoLexerState {
  vsupport::ByteCursor input;  // the whole preprocessed text; its offset is the read position
  struct Pushed {
    uint16_t character;
    uint32_t offset;
  } pushed[kIoPushBackDepth];
  uint16_t pushed_count;
  uint16_t line;
  bool line_comment;
  bool line_switch;  // errors carry the line number
  bool at_end;       // a read found no byte
  uint16_t token;
  uint32_t number;
  char text[kIoTokenTextBytes + 1];  // strings, texts and identifiers, NUL-terminated
  uint16_t text_length;
  uint32_t identifier_start;  // offset where the last identifier began
  uint32_t scan_start;        // offset where the scan of the current token began
};
extern IoLexerState IoLexer;

// Starts reading `text` at `position`: line 1, nothing pushed back, no comment, line switch off.
void ResetIoLexer(std::span<const uint8_t> text, uint32_t position);
// Scans the next token into IoLexer. Does nothing once an error is recorded (the token is then
// kIoTokenEnd).
void NextIoToken();
// When the token is `character` the next token is read; otherwise error
// kIoErrorMissingPunctuation with the character as its value.
void ExpectIoPunctuation(uint16_t character);
// Records an error with the lexer's line when the line switch is on.
void RecordIoError(uint16_t code, uint16_t value = 0);
