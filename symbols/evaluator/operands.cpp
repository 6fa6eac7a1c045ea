// The evaluator's operands: register names, "__ERR__" and "__RUN__", numbers and character
// constants, line references and frame words of command arguments, and names (locals, members
// of "this", statics and global symbols in the C modes; addresses in command arguments).
#include <cctype>
#include <cstring>

#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "symbols/type_values.h"
#include "target/asm/asm_names.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"

namespace {

constexpr char kOperatorCharacters[] = "+-*/&|!^<>=:().[],% \t";
constexpr int kRegisterNameRows = 33;  // R0 to R31 and PC
constexpr uint32_t kGlobalRangeSize = 0xFFFFFFFF;

bool CModes() { return EvalMode != kEvalCommandArgument; }

bool EqualNoCase(const char* a, size_t length, const char* b) {
  if (std::strlen(b) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Digits of `radix` from p; '_' may stand between two digits of a hexadecimal or binary
// number. False when there is no digit.
bool ParseNumber(const char*& p, unsigned radix, uint32_t* value) {
  const bool underscores = radix == 16 || radix == 2;
  uint32_t v = 0;
  bool any = false;
  for (;; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '_' && underscores && any &&
        DigitValue(static_cast<unsigned char>(p[1])) < static_cast<int>(radix))
      continue;
    const int digit = DigitValue(c);
    if (digit >= static_cast<int>(radix)) break;
    v = v * radix + static_cast<uint32_t>(digit);
    any = true;
  }
  *value = v;
  return any;
}

// The register of "_NAME": a row of R0 to PC, or a two-letter alias (sp, gp, tp, ep, lp).
int RegisterOperand(const char* name, size_t length) {
  for (int row = 0; row < kRegisterNameRows; ++row)
    if (EqualNoCase(name, length, RegisterTable[row].name)) return row;
  if (length == 2) return LookupRegisterAlias(name);
  return -1;
}

// A character constant after its opening quote; the cursor moves behind the closing quote (or
// to the end of the text).
bool CharacterConstant(const char*& p, uint32_t* value) {
  if (*p == '\0') return false;  // a quote at the very end of the text
  uint32_t v = 0;
  while (*p && *p != '\'') {
    unsigned char c = static_cast<unsigned char>(*p++);
    if (c == '\\' && *p) {
      const char e = *p++;
      switch (e) {
        case 'a': c = 7; break;
        case 'b': c = 8; break;
        case 't': c = 9; break;
        case 'n': c = 10; break;
        case 'v': c = 11; break;
        case 'f': c = 12; break;
        case 'r': c = 13; break;
        case 'x':
        case 'X': {
          unsigned n = 0;
          for (int i = 0; i < 2 && std::isxdigit(static_cast<unsigned char>(*p)); ++i, ++p)
            n = n * 16 + static_cast<unsigned>(DigitValue(static_cast<unsigned char>(*p)));
          c = static_cast<unsigned char>(n);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            unsigned n = static_cast<unsigned>(e - '0');
            for (int i = 0; i < 2 && *p >= '0' && *p <= '7'; ++i, ++p)
              n = n * 8 + static_cast<unsigned>(*p - '0');
            c = static_cast<unsigned char>(n);
          } else {
            c = static_cast<unsigned char>(e);
          }
      }
    }
    v = v << 8 | c;
  }
  if (*p == '\'') ++p;
  *value = v;
  return true;
}

// A number or character constant at p: true with the value and its type (untyped, or int with
// an 'L' suffix); p moves behind it. False when p holds no literal.
bool Literal(const char*& p, uint32_t* value, uint32_t* type) {
  *type = kNoType;
  const char c = *p;
  unsigned radix = 0;
  if (c == '\'') {
    ++p;
    if (!CharacterConstant(p, value)) {
      SyntaxError();
      return true;
    }
    return true;
  }
  if (!CModes() && c == '$') {
    radix = 16;
    ++p;
  } else if (!CModes() && c == '@') {
    radix = 2;
    ++p;
  } else if (!CModes() && c == '\\') {
    radix = 8;
    ++p;
  } else if (!CModes() && c == '_' && std::isdigit(static_cast<unsigned char>(p[1]))) {
    radix = 10;
    ++p;
  } else if (std::isdigit(static_cast<unsigned char>(c))) {
    if (c == '0' && (p[1] == 'x' || p[1] == 'X')) {
      radix = 16;
      p += 2;
    } else if (CModes()) {
      radix = c == '0' ? 8 : 10;
    } else {
      radix = DefaultRadix == 10 ? 10 : 16;
    }
  } else {
    return false;
  }
  if (!ParseNumber(p, radix, value)) {
    SyntaxError();
    return true;
  }
  if (*p == 'L' || *p == 'l') {
    ++p;
    *type = kEvalTypeInt;
  }
  return true;
}

// Command arguments: ".reference", the address of a source line.
void LineAddressOperand(ValueRecord* value) {
  const char* p = EvaluatorState.cursor + 1;
  uint32_t line = 0;
  if (ParseLineReference(&p, &line) != 0) return SyntaxError();
  EvaluatorState.cursor = p;
  uint32_t address = 0;
  const int32_t found = FindLineAddress(LineReferenceFile, line == 0 ? 1 : line, &address);
  if (found < 0 || found == kNoLine) return SyntaxError();
  SetScalar(value, address, kNoType);
}

// Command arguments: "?n", word n of the current frame, while n is below the parameter count of
// the function that holds the PC.
void FrameWordOperand(ValueRecord* value) {
  const char n = EvaluatorState.cursor[1];
  if (n < '0' || n > '9') return SyntaxError();
  EvaluatorState.cursor += 2;
  const uint32_t step = FrameScopes.step_to_caller();
  const uint32_t index = static_cast<uint32_t>(n - '0');
  if (step == 0 || index >= step - 1) return SyntaxError();
  SetScalar(value, FrameScopes.read_frame_word(index), kNoType);
}

// The value of a variable found in a scope record: kind, location, type and base register only,
// so that the record's range size never becomes a bit-field descriptor.
void FromScopeRecord(ValueRecord* value, const ScopeRecord& record) {
  value->kind = VariableAvailable(record) ? record.kind : kValueUnavailable;
  value->location = record.location;
  value->type = record.type;
  value->base_register = record.base_register;
  value->bit_field = 0;
  value->immediate = 0;
}

// The C modes' lookup at one scope address: a local, a member of "this", a module static.
bool FindScopedName(ValueRecord* value, const char* name, uint32_t scope) {
  if (uint32_t found = FindLocalByName(name, scope)) {
    FromScopeRecord(value, *ScopeRecordByIndex(found - 1));
    UseScopeRange(ScopeSearch.range_start, ScopeSearch.range_size);
    if (FrameScopes.register_parameters()) PlaceParameterValue(value, LocalPlacement);
    return true;
  }
  if (uint32_t self = FindLocalByName("this", scope)) {
    ValueRecord object = *value;
    FromScopeRecord(&object, *ScopeRecordByIndex(self - 1));
    if (IndexValue(&object, 0) && SelectMember(&object, name)) {
      UseScopeRange(ScopeSearch.range_start, ScopeSearch.range_size);
      *value = object;
      return true;
    }
  }
  if (uint32_t found = FindStaticByName(name, scope)) {
    FromScopeRecord(value, *ScopeRecordByIndex(found - 1));
    UseScopeRange(ScopeSearch.range_start, ScopeSearch.range_size);
    return true;
  }
  return false;
}

void CName(ValueRecord* value, const char* name) {
  const uint32_t pc = RegisterValues[kRegisterSlotPc];
  bool found = FindScopedName(value, name, EvaluatorState.scope_address);
  if (!found) {
    if (uint32_t symbol = FindSymbolByName(name, kFindCompiler)) {
      const SymbolRecord* record = SymbolByIndex(symbol - 1);
      value->kind = kValueAbsolute;
      value->location = record->address;
      value->type = record->type;
      value->base_register = 0;
      value->bit_field = 0;
      value->immediate = 0;
      UseScopeRange(0, kGlobalRangeSize);
      found = true;
    }
  }
  if (!found && EvaluatorState.scope_address != pc) found = FindScopedName(value, name, pc);
  if (!found) {
    // Read as a decimal number, which fails for a name.
    const char* p = name;
    uint32_t number = 0;
    if (!ParseNumber(p, 10, &number) || *p) return SyntaxError();
    return SetScalar(value, number, kNoType);
  }
  if (TypeSize(value->type) == 0) {
    CommandError = -3;
    return;
  }
  FetchValue(value);
}

void CommandArgumentName(ValueRecord* value, const char* name) {
  uint32_t address = 0;
  if (LocalVariableValue(name, &address, EvaluatorState.scope_address) ||
      LookupSymbolAddress(name, &address))
    return SetScalar(value, address, kNoType);
  // A word that is no symbol is a number ("ff" in hexadecimal).
  const char* p = name;
  uint32_t number = 0;
  if (!ParseNumber(p, DefaultRadix == 10 ? 10 : 16, &number) || *p) return SyntaxError();
  SetScalar(value, number, kNoType);
}

}  // namespace

const char* SkipName(const char* p) {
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
    if (c == '<' && !CModes()) {
      int depth = 0;
      const char* q = p;
      for (; *q; ++q) {
        if (*q == '<') ++depth;
        if (*q == '>' && --depth == 0) break;
      }
      if (*q == '>') {
        p = q + 1;
        continue;
      }
    }
    if (std::strchr(kOperatorCharacters, c)) break;
    ++p;
  }
  return p;
}

void ParseOperand(ValueRecord* value) {
  const char* p = EvaluatorState.cursor;
  // Registers: "_" and a register name, case-insensitive.
  if (*p == '_') {
    const char* end = SkipName(p + 1);
    const int row = RegisterOperand(p + 1, static_cast<size_t>(end - p - 1));
    if (row >= 0) {
      EvaluatorState.cursor = end;
      return SetScalar(value, RegisterValues[row], kEvalTypeUint);
    }
  }
  if (!CModes()) {
    const char* end = SkipName(p);
    const size_t length = static_cast<size_t>(end - p);
    if (EqualNoCase(p, length, "__ERR__")) {
      EvaluatorState.cursor = end;
      return SetScalar(value, static_cast<uint32_t>(static_cast<int16_t>(LastCommandError)),
                       kNoType);
    }
    if (EqualNoCase(p, length, "__RUN__")) {
      EvaluatorState.cursor = end;
      return SetScalar(value, TargetRunState, kNoType);
    }
  }
  uint32_t number = 0;
  uint32_t type = kNoType;
  const char* q = p;
  if (Literal(q, &number, &type)) {
    EvaluatorState.cursor = q;
    if (CommandError) return;
    return SetScalar(value, number, type);
  }
  if (!CModes() && *p == '.') return LineAddressOperand(value);
  if (!CModes() && *p == '?') return FrameWordOperand(value);
  const char* end = SkipName(p);
  const size_t length = static_cast<size_t>(end - p);
  if (length == 0 || length >= kEvalTextSize) return SyntaxError();
  char name[kEvalTextSize];
  std::memcpy(name, p, length);
  name[length] = '\0';
  EvaluatorState.cursor = end;
  if (CModes())
    CName(value, name);
  else
    CommandArgumentName(value, name);
}
