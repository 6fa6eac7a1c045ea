// Type names of casts and SIZEOF: C's base type words, "struct" and "union" tags, and pointer
// and array declarators, which make the records they need at run time.
#include <cstring>

#include "engine/messages.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/storage/type_records.h"

namespace {

constexpr int kMaxDimensions = 8;
constexpr size_t kMaxTypeWord = 64;
constexpr size_t kArrayRecordSize = 16;

constexpr TypeIndex kTypeShort = 0x81;
constexpr TypeIndex kTypeUchar = 0x84;
constexpr TypeIndex kTypeUshort = 0x85;
constexpr TypeIndex kTypeFloat = 0x88;
constexpr TypeIndex kTypeDouble = 0x89;

struct TypeWord {
  const char* word;
  TypeIndex type;  // 0 for the modifiers and the tag words
};
constexpr TypeWord kTypeWords[] = {
    {"unsigned", 0},
    {"signed", 0},
    {"short", 0},
    {"long", 0},
    {"register", 0},
    {"void", kBaseVoid},
    {"char", kBaseChar},
    {"int", kBaseInt},
    {"float", kTypeFloat},
    {"double", kTypeDouble},
    {"struct", 0},
    {"union", 0},
    {"uchar", kTypeUchar},
    {"uint", kBaseUnsignedInt},
    {"ulong", kBaseUnsignedInt},
};
constexpr int kModifierWords = 5;  // the first five start from int

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

const char* Blanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// The word at p (at most kMaxTypeWord characters) into `word`; returns its end.
const char* ReadWord(const char* p, char* word) {
  size_t n = 0;
  while (IsWordChar(p[n]) && n + 1 < kMaxTypeWord) {
    word[n] = p[n];
    ++n;
  }
  word[n] = '\0';
  return IsWordChar(p[n]) ? p : p + n;  // an overlong word is none
}

int FindTypeWord(const char* word) {
  for (int i = 0; i < static_cast<int>(sizeof kTypeWords / sizeof kTypeWords[0]); ++i)
    if (std::strcmp(kTypeWords[i].word, word) == 0) return i;
  return -1;
}

// The array record of `count` elements: its size field is the element count in ELF programs and
// the size in bytes otherwise, so that TypeSize gives count times the element's size. A record
// with the same bytes is used again, so that a cast evaluated at every refresh of a watch does
// not fill the type table.
TypeIndex MakeArrayType(TypeIndex element, uint32_t count) {
  uint8_t bytes[kArrayRecordSize];
  TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
  PutRecordByte(out, kTagArray);
  EncodeBitSize(out, ObjectFormatKind == kObjectFormatElf ? count : count * TypeSize(element));
  PutTypeEntry(out, kTypeEntry, element);
  if (out.overflow) return 0;
  for (uint32_t slot = 0; slot < TypeSlotCount; ++slot) {
    uint32_t length = 0;
    const uint8_t* record = TypeRecordBytes(kFirstSlotType + slot, &length);
    if (record && length == out.length && std::memcmp(record, bytes, length) == 0)
      return kFirstSlotType + slot;
  }
  return NewTypeRecord(bytes, out.length);
}

// A bracketed count: decimal or "0x" hexadecimal, empty allowed; p stands behind the '['.
bool ReadCount(const char*& p, uint32_t* count) {
  p = Blanks(p);
  uint32_t n = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    bool any = false;
    for (;; ++p) {
      const char c = *p;
      uint32_t digit;
      if (c >= '0' && c <= '9')
        digit = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        digit = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        digit = static_cast<uint32_t>(c - 'A' + 10);
      else
        break;
      n = n * 16 + digit;
      any = true;
    }
    if (!any) return false;
  } else {
    while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<uint32_t>(*p++ - '0');
  }
  p = Blanks(p);
  if (*p != ']') return false;
  ++p;
  *count = n;
  return true;
}

int TableFull() {
  CommandError = -1;
  return -1;
}

}  // namespace

int ParseTypeName(const char* text, uint32_t* type, const char** after) {
  char word[kMaxTypeWord];
  const char* p = ReadWord(Blanks(text), word);
  int index = FindTypeWord(word);
  if (index < 0) return 0;
  TypeIndex t = kTypeWords[index].type;
  if (index < kModifierWords) {
    bool is_unsigned = false;
    bool is_short = false;
    while (index >= 0 && index < kModifierWords) {
      if (index == 0) is_unsigned = true;
      if (index == 2) is_short = true;
      p = Blanks(p);
      const char* next = ReadWord(p, word);
      index = FindTypeWord(word);
      if (index >= 0 && index < kModifierWords) p = next;
    }
    bool is_char = false;
    if (index >= 0 && (std::strcmp(word, "int") == 0 || std::strcmp(word, "char") == 0)) {
      is_char = word[0] == 'c';
      p = ReadWord(p, word);
    }
    if (is_char)
      t = is_unsigned ? kTypeUchar : kBaseChar;
    else if (is_short)
      t = is_unsigned ? kTypeUshort : kTypeShort;
    else
      t = is_unsigned ? kBaseUnsignedInt : kBaseInt;
  } else if (t == 0) {
    // "struct" or "union" and a tag.
    p = ReadWord(Blanks(p), word);
    if (!word[0]) return 0;
    t = FindStructByTag(word);
    if (t == 0) return 0;
  }
  uint32_t counts[kMaxDimensions];
  int dimensions = 0;
  for (;;) {
    p = Blanks(p);
    if (*p == ')') {
      ++p;
      break;
    }
    if (*p == '*' && dimensions == 0) {
      ++p;
      t = NewPointerType(t, kPointerKindLong);
      if (!t) return TableFull();
      continue;
    }
    if (*p == '[' && dimensions < kMaxDimensions) {
      ++p;
      uint32_t count = 0;
      if (!ReadCount(p, &count)) return 0;
      if (count == 0 && dimensions > 0) return 0;  // only the first count may be empty
      counts[dimensions++] = count;
      continue;
    }
    return 0;
  }
  for (int i = dimensions - 1; i >= 0; --i) {
    t = MakeArrayType(t, counts[i]);
    if (!t) return TableFull();
  }
  *type = t;
  *after = p;
  return 1;
}
