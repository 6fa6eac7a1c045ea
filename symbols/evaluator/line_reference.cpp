// Source-line references: "file:line", "line" (in the code pane's file), "function" and
// "function+n" / "function-n". Used by the '.' operand of command arguments, the V command,
// inspection and the code jumps; the breakpoint text that BS saves uses these forms.
#include <cstring>

#include "engine/code_pane_services.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/symbol_table.h"
#include "target/registers/register_table.h"

char LineReferenceFile[kLineReferenceFileSize] = {};

namespace {

// The characters that end the first part of a reference ('.' belongs to file names).
constexpr char kReferenceEnd[] = "+-*/&|!^<>=:(),[]% \t";
// A definition line is searched from the nearest following line upwards over this many lines.
constexpr uint32_t kDefinitionSearchLines = 40;
constexpr size_t kSourceLineSize = 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

uint32_t DecimalAt(const char*& p) {
  uint32_t n = 0;
  while (IsDigit(*p)) n = n * 10 + static_cast<uint32_t>(*p++ - '0');
  return n;
}

// The function's own line when no line record starts at its address: the line that defines it,
// searched in the source upwards from the nearest following line.
bool FindDefinitionLine(const char* name, uint32_t* line) {
  if (NearestLine.next_module == 0xFFFFFFFF) return false;
  ModuleRecord* module = ModuleRecordByIndex(NearestLine.next_module);
  const LineRecord* next = module ? LineRecordOf(module, NearestLine.next_record) : nullptr;
  if (!next) return false;
  char file[kModuleNameSize];
  GetNameText(module->name, file, sizeof file);
  char text[kSourceLineSize];
  const uint32_t from = next->line;
  for (uint32_t n = 0; n < kDefinitionSearchLines && from > n; ++n) {
    if (!SourceLineText(file, from - n, text, sizeof text)) continue;
    if (IsDefinitionLine(text, name)) {
      CopyText(LineReferenceFile, sizeof LineReferenceFile, file);
      *line = from - n;
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsDefinitionLine(const char* text, const char* name) {
  const size_t name_length = std::strlen(name);
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '*') ++p;
    if (static_cast<unsigned char>(*p) < 'A') return false;
    const char* word = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '*' && *p != '(') ++p;
    if (static_cast<size_t>(p - word) == name_length && std::memcmp(word, name, name_length) == 0) {
      const char* q = p;
      while (*q == ' ' || *q == '\t') ++q;
      if (*q == '(') return true;
    }
    if (*p == '(' || *p == '\0') return false;
  }
}

int ParseLineReference(const char** cursor, uint32_t* line) {
  const char* p = *cursor;
  if (*p == ':') return 1;
  const char* start = p;
  while (*p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (IsShiftJisLeadByte(c) && p[1]) {
      p += 2;
      continue;
    }
    if (c == ':' && p[1] == ':') {
      p += 2;
      continue;
    }
    if (std::strchr(kReferenceEnd, c)) break;
    ++p;
  }
  const size_t length = static_cast<size_t>(p - start);
  if (length >= kLineReferenceFileSize) return 1;
  char part[kLineReferenceFileSize];
  std::memcpy(part, start, length);
  part[length] = '\0';

  if (*p == ':') {
    // file:line; a missing number means 0.
    ++p;
    CopyText(LineReferenceFile, sizeof LineReferenceFile, part);
    *line = DecimalAt(p);
    *cursor = p;
    return 0;
  }
  if (IsDigit(part[0])) {
    const char* digits = part;
    const uint32_t number = DecimalAt(digits);
    const char* file = ShownSourceFile();
    if (*digits || !file) return 1;
    CopyText(LineReferenceFile, sizeof LineReferenceFile, file);
    *line = number;
    *cursor = p;
    return 0;
  }
  // A function or symbol name; none stands for the PC.
  uint32_t address = RegisterValues[kRegisterSlotPc];
  if (length && !LookupSymbolAddress(part, &address)) return 1;
  uint32_t found = 0;
  if (const char* file = AddressToSourceLine(address, &found)) {
    CopyText(LineReferenceFile, sizeof LineReferenceFile, file);
  } else if (!FindDefinitionLine(part, &found)) {
    return 1;
  }
  if (*p == '+' || *p == '-') {
    const bool back = *p == '-';
    ++p;
    if (!IsDigit(*p)) return 1;
    const uint32_t distance = DecimalAt(p);
    found = back ? (found > distance ? found - distance : 0) : found + distance;
  }
  // What follows a name must end the reference.
  if (*p && *p != ' ' && *p != '\t' && *p != ',' && *p != ')') return 1;
  *line = found;
  *cursor = p;
  return 0;
}
