// The lexer of the I/O definition format: characters with their offsets, comments, and the
// tokens of the format.
#include "iowin/defs/io_lexer.h"

#include <cstring>

#include "iowin/defs/io_store.h"

// Turns the definition text into one token per NextIoToken call and leaves the result in the
// shared IoLexer, so a caller must take text or number before asking for the next. ResetIoLexer
// comes first. Characters come through ReadCharacter, which handles line ends, comments and
// double-byte pairs; the scanners for names, numbers and escapes read one character too far and
// hand it back through PushBack. Once an error is recorded, each further call yields kIoTokenEnd.
IoLexerState IoLexer = {};

// The search stops at the 0xFFFF entry, so new keywords go before it. The comparison is exact:
// "CR" is a keyword, "cr" an identifier.
const IoKeyword kIoKeywordTable[20] = {
    {"default", kIoTokenDefault}, {"read", kIoTokenRead},   {"write", kIoTokenWrite},
    {"flag", kIoTokenFlag},       {"value", kIoTokenValue}, {"size", kIoTokenSize},
    {"byte", kIoTokenByte},       {"word", kIoTokenWord},   {"long", kIoTokenLong},
    {"valid", kIoTokenValid},     {"help", kIoTokenHelp},   {"title", kIoTokenTitle},
    {"put", kIoTokenPut},         {"get", kIoTokenGet},     {"address", kIoTokenAddress},
    {"str", kIoTokenStr},         {"strd", kIoTokenStrd},   {"CR", kIoTokenCr},
    {"offset", kIoTokenOffset},   {nullptr, 0xFFFF},
};

namespace {

constexpr size_t kStringLimit = 128;  // bytes stored before the closing character

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsLetter(uint16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }
bool IsOctal(uint16_t c) { return c >= '0' && c <= '7'; }
int HexValue(uint16_t c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The offset of the next character to be read.
uint32_t NextOffset() {
  if (IoLexer.pushed_count > 0) return IoLexer.pushed[IoLexer.pushed_count - 1].offset;
  return static_cast<uint32_t>(IoLexer.input.Offset());
}

// The offset is kept with the character, so positions stay right when it is read again. The last
// one pushed is the first one read.
void PushBack(uint16_t character, uint32_t offset) {
  if (IoLexer.pushed_count < kIoPushBackDepth)
    IoLexer.pushed[IoLexer.pushed_count++] = {character, offset};
}

// Peeks: the cursor is put back after the byte is read.
bool NextByteIs(uint8_t byte) {
  vsupport::ByteCursor& in = IoLexer.input;
  if (in.AtEnd()) return false;
  const size_t at = in.Offset();
  const bool is = in.U8() == byte;
  in.Seek(at);
  return is;
}

// The next character; kIoEndCharacter (and the end flag) when no byte is left.
uint16_t ReadCharacter(uint32_t* offset) {
  // Pushed characters have already been through the steps below and are returned unchanged.
  if (IoLexer.pushed_count > 0) {
    const IoLexerState::Pushed pushed = IoLexer.pushed[--IoLexer.pushed_count];
    *offset = pushed.offset;
    return pushed.character;
  }
  vsupport::ByteCursor& in = IoLexer.input;
  for (;;) {
    *offset = static_cast<uint32_t>(in.Offset());
    if (in.AtEnd()) {
      IoLexer.at_end = true;
      return kIoEndCharacter;
    }
    const uint8_t byte = in.U8();
    if (byte == '\r' || byte == '\n') {
      // CR LF counts as one line. A line end yields no character, so it does not separate tokens
      // by itself.
      if (byte == '\r' && NextByteIs('\n')) in.Skip(1);
      ++IoLexer.line;
      IoLexer.line_comment = false;
      continue;
    }
    uint16_t character = byte;
    // Both bytes become one character: 0x82 0xA0 is read as 0x82A0. A second byte can equal "\" or
    // "]", and read alone it would start an escape or close a text.
    if (IsLeadByte(byte) && !in.AtEnd()) character = static_cast<uint16_t>(byte << 8 | in.U8());
    // The rest of a "//" comment reads as blanks, which NextIoToken skips, until a line end clears
    // the flag.
    if (byte == '\t' || IoLexer.line_comment) character = ' ';
    return character;
  }
}

void StoreTextByte(uint8_t byte) {
  if (IoLexer.text_length < kIoTokenTextBytes) IoLexer.text[IoLexer.text_length++] = char(byte);
  IoLexer.text[IoLexer.text_length] = '\0';
}

void StoreTextCharacter(uint16_t character) {
  // High byte first, which restores the byte order of the source.
  if (character > 0xFF) StoreTextByte(static_cast<uint8_t>(character >> 8));
  StoreTextByte(static_cast<uint8_t>(character));
}

void SkipBlockComment() {
  uint32_t offset = 0;
  for (;;) {
    uint16_t c = ReadCharacter(&offset);
    if (c == kIoEndCharacter) return;
    if (c != '*') continue;
    uint16_t d = ReadCharacter(&offset);
    if (d == '/') return;
    PushBack(d, offset);
  }
}

void ScanIdentifier(uint16_t first, uint32_t offset) {
  IoLexer.identifier_start = offset;
  StoreTextCharacter(first);
  for (;;) {
    uint16_t c = ReadCharacter(&offset);
    // "/" continues a name, so "R/W" is one identifier.
    if (!(IsLetter(c) || IsDigit(c) || c == '_' || c == '/')) {
      PushBack(c, offset);
      break;
    }
    // Excess characters are read but dropped, so names that differ only beyond the limit become
    // the same.
    if (IoLexer.text_length < kIoIdentifierChars) StoreTextCharacter(c);
  }
  IoLexer.token = kIoTokenIdentifier;
  for (const IoKeyword* k = kIoKeywordTable; k->token != 0xFFFF; ++k) {
    if (std::strcmp(k->text, IoLexer.text) == 0) {
      IoLexer.token = k->token;
      break;
    }
  }
}

// A leading 0 does not mean octal: "010" is 10 and "0x10" is 16. Values wrap modulo 2^32.
void ScanNumber(uint16_t first) {
  uint32_t offset = 0;
  uint32_t value = first - '0';
  if (first == '0') {
    uint16_t x = ReadCharacter(&offset);
    if (x == 'x' || x == 'X') {
      for (;;) {
        uint16_t c = ReadCharacter(&offset);
        int digit = HexValue(c);
        if (digit < 0) {
          PushBack(c, offset);
          break;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
      }
      IoLexer.number = value;
      IoLexer.token = kIoTokenNumber;
      return;
    }
    PushBack(x, offset);
  }
  for (;;) {
    uint16_t c = ReadCharacter(&offset);
    if (!IsDigit(c)) {
      PushBack(c, offset);
      break;
    }
    value = value * 10 + (c - '0');
  }
  IoLexer.number = value;
  IoLexer.token = kIoTokenNumber;
}

// The character an escape stands for (after the backslash); kIoEndCharacter at the end.
uint16_t ScanEscape() {
  uint32_t offset = 0;
  uint16_t e = ReadCharacter(&offset);
  if (IsOctal(e)) {
    // At most three octal digits, cut to a byte: \101 gives 65.
    uint32_t value = e - '0';
    for (int i = 0; i < 2; ++i) {
      uint16_t c = ReadCharacter(&offset);
      if (!IsOctal(c)) {
        PushBack(c, offset);
        break;
      }
      value = value * 8 + (c - '0');
    }
    return static_cast<uint16_t>(value & 0xFF);
  }
  // Takes at most two hex digits: \x4G gives 4 and leaves the "G", and \x without a digit is a
  // plain "x".
  if (e == 'x') {
    uint16_t c = ReadCharacter(&offset);
    int high = HexValue(c);
    if (high < 0) {
      PushBack(c, offset);
      return 'x';
    }
    c = ReadCharacter(&offset);
    int low = HexValue(c);
    if (low < 0) {
      PushBack(c, offset);
      return static_cast<uint16_t>(high);
    }
    return static_cast<uint16_t>(high * 16 + low);
  }
  switch (e) {
    case 'b': return '\b';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    // Quotes, brackets and backslashes stand for themselves. ScanString stores the result without
    // comparing it to the closing character, so \" does not end a string.
    default: return e;
  }
}

void ScanString(uint16_t close, uint16_t token) {
  uint32_t offset = 0;
  for (;;) {
    uint16_t c = ReadCharacter(&offset);
    // The closing character is tested before the limit, so a text of exactly 128 bytes is
    // accepted.
    if (c == close) break;
    if (c == kIoEndCharacter || IoLexer.text_length >= kStringLimit) {
      RecordIoError(kIoErrorStringTooLong);
      IoLexer.token = kIoTokenEnd;
      return;
    }
    if (c == '\\') {
      c = ScanEscape();
      if (c == kIoEndCharacter) {
        RecordIoError(kIoErrorStringTooLong);
        IoLexer.token = kIoTokenEnd;
        return;
      }
    }
    StoreTextCharacter(c);
  }
  IoLexer.token = token;
}

}  // namespace

void ResetIoLexer(std::span<const uint8_t> text, uint32_t position) {
  IoLexer.input = vsupport::ByteCursor(text);
  IoLexer.input.Seek(position <= text.size() ? position : text.size());
  IoLexer.pushed_count = 0;
  // Lines are counted from `position`, not from the start of the text.
  IoLexer.line = 1;
  IoLexer.line_comment = false;
  IoLexer.line_switch = false;
  IoLexer.at_end = false;
  IoLexer.token = kIoTokenEnd;
  IoLexer.number = 0;
  IoLexer.text[0] = '\0';
  IoLexer.text_length = 0;
  IoLexer.identifier_start = 0;
  IoLexer.scan_start = 0;
}

void NextIoToken() {
  IoLexer.text_length = 0;
  IoLexer.text[0] = '\0';
  IoLexer.number = 0;
  if (IoFailed()) {
    IoLexer.token = kIoTokenEnd;
    return;
  }
  // Taken before blanks and comments are skipped, unlike identifier_start, which is the offset of
  // the name itself.
  IoLexer.scan_start = NextOffset();
  uint32_t offset = 0;
  for (;;) {
    uint16_t c = ReadCharacter(&offset);
    if (c == kIoEndCharacter) {
      IoLexer.token = kIoTokenEnd;
      return;
    }
    if (c == ' ') continue;
    if (c == '/') {
      uint32_t next_offset = 0;
      uint16_t d = ReadCharacter(&next_offset);
      if (d == '/') {
        IoLexer.line_comment = true;
        continue;
      }
      if (d == '*') {
        SkipBlockComment();
        continue;
      }
      PushBack(d, next_offset);
      IoLexer.token = '/';  // fits no rule of the grammar: a syntax error where it stands
      return;
    }
    if (IsLetter(c) || c == '_') return ScanIdentifier(c, offset);
    if (IsDigit(c)) return ScanNumber(c);
    if (c == '"') return ScanString('"', kIoTokenString);
    if (c == '[') return ScanString(']', kIoTokenText);
    // Any other character is its own token, a double-byte one included.
    IoLexer.token = c;
    return;
  }
}

// Moves on only when the token matches. Otherwise the token stays, and the recorded error makes
// the following NextIoToken return kIoTokenEnd.
void ExpectIoPunctuation(uint16_t character) {
  if (IoLexer.token == character) {
    NextIoToken();
    return;
  }
  RecordIoError(kIoErrorMissingPunctuation, character);
}

void RecordIoError(uint16_t code, uint16_t value) {
  // The line is the one the lexer has read up to, or 0 while line_switch is off, as it is after
  // ResetIoLexer.
  SetIoError(code, value, IoLexer.line_switch ? IoLexer.line : 0);
}
