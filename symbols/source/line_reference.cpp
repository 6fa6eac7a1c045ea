// Parsing of source-line references and the search for a function's definition line.
#include "symbols/source/line_reference.h"

#include <cstring>

#include "engine/shared_buffers.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/symbol_table.h"
#include "target/registers/register_table.h"

char LineReferenceFile[kSourcePathSize] = "";

namespace {

constexpr uint32_t kDefinitionSearchLines = 40;
constexpr size_t kNameSize = 256;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The characters that end the first part of a reference ('.' and "::" belong to names).
bool EndsFirstPart(const char* p) {
  if (*p == ':') return p[1] != ':';
  return std::strchr(" \t+-*/%&|^~!<>=()[],?;", *p) != nullptr;
}

uint32_t ReadDecimal(const char** p) {
  uint32_t value = 0;
  while (IsDigit(**p)) {
    value = value * 10 + static_cast<uint32_t>(**p - '0');
    if (value > 0xFFFF) value = 0xFFFF;
    ++*p;
  }
  return value;
}

// The line of a function or symbol: the line starting at its address, or the definition line
// above the nearest following line.
bool LineOfName(const char* name, uint32_t* line) {
  uint32_t address = RegisterValues[kRegisterSlotPc];
  if (*name && !LookupSymbolAddress(name, &address)) return false;
  uint32_t found = 0;
  if (const char* file = AddressToSourceLine(address, &found)) {
    CopyText(LineReferenceFile, sizeof LineReferenceFile, file);
    *line = found;
    return true;
  }
  if (NearestLine.next_module == 0xFFFFFFFF) return false;
  ModuleRecord* module = ModuleRecordByIndex(NearestLine.next_module);
  const LineRecord* record = module ? LineRecordOf(module, NearestLine.next_record) : nullptr;
  if (!record) return false;
  char file[kSourcePathSize];
  GetNameText(module->name, file, sizeof file);
  // The name as the program spells it, without the compiler's leading '_'.
  const char* bare = name[0] == '_' ? name + 1 : name;
  uint32_t definition = FindDefinitionLine(file, record->line, kDefinitionSearchLines, bare);
  if (definition == 0 && bare != name)
    definition = FindDefinitionLine(file, record->line, kDefinitionSearchLines, name);
  if (definition == 0) return false;
  CopyText(LineReferenceFile, sizeof LineReferenceFile, file);
  *line = definition;
  return true;
}

}  // namespace

uint32_t FindDefinitionLine(const char* file, uint32_t line, uint32_t count, const char* name) {
  const size_t name_length = std::strlen(name);
  if (name_length == 0) return 0;
  char saved_file[kSourcePathSize];
  CopyText(saved_file, sizeof saved_file, file);
  const uint16_t saved_mode = SourceLineMode;
  SourceLineMode = kSourceLineLookOnly;
  uint32_t result = 0;
  for (uint32_t n = line; n >= 1 && line - n < count && result == 0; --n) {
    if (!GetSourceLine(saved_file, n)) continue;
    const char* p = CommandLineBuffer;
    for (;;) {
      while (IsBlank(*p) || *p == '*') ++p;
      if (static_cast<unsigned char>(*p) < 'A') break;
      const char* word = p;
      while (*p && !IsBlank(*p) && *p != '*' && *p != '(') ++p;
      const char* after = p;
      while (IsBlank(*after)) ++after;
      if (static_cast<size_t>(p - word) == name_length &&
          std::strncmp(word, name, name_length) == 0 && *after == '(') {
        result = n;
        break;
      }
      if (*p == '(') break;
    }
  }
  SourceLineMode = saved_mode;
  return result;
}

int ParseLineReference(const char** cursor, uint32_t* line) {
  const char* p = *cursor;
  if (*p == ':') return 1;
  char first[kNameSize];
  size_t n = 0;
  while (*p && !EndsFirstPart(p)) {
    if (p[0] == ':' && p[1] == ':') {
      if (n + 2 < sizeof first) {
        first[n++] = ':';
        first[n++] = ':';
      }
      p += 2;
      continue;
    }
    if (n + 1 >= sizeof first) return 1;  // a name longer than any file name or symbol
    first[n++] = *p++;
  }
  first[n] = '\0';
  uint32_t result = 0;
  if (*p == ':') {
    // A file name and a line number (a missing number means 0).
    ++p;
    CopyText(LineReferenceFile, sizeof LineReferenceFile, first);
    result = ReadDecimal(&p);
  } else if (IsDigit(first[0])) {
    const char* digits = first;
    result = ReadDecimal(&digits);
    if (*digits) return 1;
    CopyText(LineReferenceFile, sizeof LineReferenceFile, CurrentSourceFileName);
  } else {
    if (!LineOfName(first, &result)) return 1;
    // Behind a name only a line offset may follow.
    if (*p && *p != '+' && *p != '-' && !IsBlank(*p)) return 1;
  }
  if (*p == '+' || *p == '-') {
    const bool minus = *p == '-';
    ++p;
    if (!IsDigit(*p)) return 1;
    uint32_t delta = ReadDecimal(&p);
    result = minus ? (result > delta ? result - delta : 0) : result + delta;
  }
  *cursor = p;
  *line = result;
  return 0;
}
