// Names the line assembler reads in operands and mnemonics: the register aliases, the condition
// names that follow SETF, SASF and CMOV, and the number after "r". The expression evaluator
// reads register names through LookupRegisterAlias too.
#pragma once
#include <cstdint>

struct RegisterAlias {
  char name[3];  // two lower-case letters, NUL-terminated
  uint8_t number;
};
constexpr int kRegisterAliasCount = 5;
extern const RegisterAlias RegisterAliasTable[kRegisterAliasCount];

// A two-letter alias (sp, gp, tp, ep, lp in any case) not followed by an identifier character:
// its register number; otherwise -1.
int LookupRegisterAlias(const char* text);

constexpr uint16_t kNoConditionCode = 0xFFFF;
// The condition name at `text`: its first two characters, upper-cased, looked up in
// ConditionNameTable, where a second character that is the end of the text, a blank, a TAB or
// "," ends a one-letter name. The first entry with that name gives the code; kNoConditionCode
// when none does, and always without the V850E extensions. `length` (when given) receives the
// number of characters the name takes.
uint16_t LookupConditionName(const char* text, int* length);

// The decimal register number that follows an "r": two digits when the first is 1 or 2 and
// another digit follows, or when it is 3 and 0 or 1 follows; otherwise one digit. Returns 0 to
// 31 with `length` set to the digits read, or -1 when no digit follows.
int ParseRegisterNumber(const char* text, int* length);
