// Register aliases, condition names and register numbers of the line assembler.
#include "target/asm/asm_names.h"

#include <cctype>
#include <cstring>

#include "target/disasm/disasm_text.h"
#include "target/disasm/opcode_table.h"

// Turns register and condition names at the start of a text into numbers, keeping no state between
// calls. A miss is told by the return value, -1 or kNoConditionCode, and leaves the length
// unwritten, so callers must test the result first.
const RegisterAlias RegisterAliasTable[kRegisterAliasCount] = {
    {"sp", 3}, {"gp", 4}, {"tp", 5}, {"ep", 30}, {"lp", 31},
};

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

int LookupRegisterAlias(const char* text) {
  // The tests run left to right, so text[2] is read only when two characters precede it. "spx" is
  // refused, "sp," accepted.
  if (!text[0] || !text[1] || IsSymbolChar(static_cast<unsigned char>(text[2]))) return -1;
  for (const RegisterAlias& alias : RegisterAliasTable) {
    if (Lower(text[0]) == alias.name[0] && Lower(text[1]) == alias.name[1]) return alias.number;
  }
  return -1;
}

uint16_t LookupConditionName(const char* text, int* length) {
  if (!(CpuFeatures & kCpuFeatureV850e) || !text[0]) return kNoConditionCode;
  char name[3] = {Upper(text[0]), Upper(text[1]), '\0'};
  // "z,r1" is looked up as "Z" and takes one character.
  if (name[1] == ' ' || name[1] == '\t' || name[1] == ',') name[1] = '\0';
  for (const ConditionName& entry : ConditionNameTable) {
    if (std::strcmp(entry.name, name) == 0) {
      if (length) *length = static_cast<int>(std::strlen(name));
      return entry.code;
    }
  }
  return kNoConditionCode;
}

int ParseRegisterNumber(const char* text, int* length) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(text[0])) return -1;
  int first = text[0] - '0';
  // "31" gives 31, but "32" gives 3 with length 1; ReadOperandItem then refuses the register
  // because a digit follows.
  bool two = digit(text[1]) &&
             (first == 1 || first == 2 || (first == 3 && (text[1] == '0' || text[1] == '1')));
  *length = two ? 2 : 1;
  return two ? first * 10 + (text[1] - '0') : first;
}
