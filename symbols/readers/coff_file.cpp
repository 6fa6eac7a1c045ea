// The facts of the COFF file being loaded and the decoders of its symbol entries (the auxiliary
// words, the name inline or in the string table). They live apart from the reader's course
// through the file so that the symbol, type and line readers it calls use only these and not
// the course itself.
#include <cstring>

#include "support/byte_cursor.h"
#include "symbols/readers/coff_loader.h"
#include "symbols/readers/object_file.h"

CoffFileFacts CoffFile = {};

uint16_t CoffAuxU16(const CoffSymbol& symbol, uint32_t at) {
  vsupport::ByteCursor c(symbol.aux, sizeof symbol.aux);
  c.Seek(at);
  return c.U16();
}

uint32_t CoffAuxU32(const CoffSymbol& symbol, uint32_t at) {
  vsupport::ByteCursor c(symbol.aux, sizeof symbol.aux);
  c.Seek(at);
  return c.U32();
}

bool CoffSymbolName(const CoffSymbol& symbol, bool keep_underscore, char* name, uint32_t size) {
  if (size == 0) return false;
  name[0] = '\0';
  const char* text = nullptr;
  char inline_name[kCoffInlineNameBytes + 1] = {};
  vsupport::ByteCursor c(symbol.name, sizeof symbol.name);
  if (c.U32() == 0) {
    text = ReadStringTableEntry(c.U32());
    if (!text) return false;
  } else {
    std::memcpy(inline_name, symbol.name, kCoffInlineNameBytes);
    text = inline_name;
  }
  if (text[0] == '.') return true;
  if (!keep_underscore && text[0] == '_') ++text;
  const size_t n = strnlen(text, size - 1);
  std::memcpy(name, text, n);
  name[n] = '\0';
  return true;
}
