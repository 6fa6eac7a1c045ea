// The evaluator's precedence parser: ParseExpression, the prefix operators, casts, SIZEOF and
// "VAL(". The binary operators are in operators.cpp, the operands in operands.cpp.
#include <cctype>

#include "engine/messages.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/storage/type_records.h"
#include "symbols/type_values.h"
#include "target/access/target_access.h"

namespace {

// Levels of the parser.
constexpr uint32_t kLevelPrefixOperand = 120;
constexpr uint32_t kLevelCastOperand = 115;
constexpr uint32_t kLevelBracket = 10;
constexpr uint32_t kLevelUnaryPlusLimit = 15;  // unary '+' and '~' only at this level or below
constexpr uint32_t kSizeOfUntypedLiteral = 2;

bool MatchWordNoCase(const char* text, const char* word) {
  for (; *word; ++word, ++text)
    if (std::toupper(static_cast<unsigned char>(*text)) != *word) return false;
  return true;
}

// The operand of a prefix operator.
bool ParsePrefixOperand(ValueRecord* value) {
  return ParseExpression(value, kLevelPrefixOperand) == 0;
}

void PrefixNot(ValueRecord* value) {
  if (!ParsePrefixOperand(value)) return;
  if (EvalMode != kEvalCommandArgument && !HoldsValue(*value)) return SyntaxError();
  SetScalar(value, value->immediate == 0 ? 1u : 0u, kEvalTypeInt);
}

void PrefixAddressOf(ValueRecord* value) {
  if (!ParsePrefixOperand(value)) return;
  const uint16_t storage = value->kind & kValueStorageMask;
  if (storage == kValueNone || storage == kValueRegister || storage == kValueUnavailable)
    return SyntaxError();
  const TypeIndex pointer = NewPointerType(value->type, kPointerKindLong);
  if (!pointer) {
    CommandError = -1;
    return;
  }
  SetAddressValue(value, ValueAddress(*value), pointer);
}

void PrefixDereference(ValueRecord* value) {
  if (!ParsePrefixOperand(value)) return;
  if (EvalMode == kEvalCommandArgument) {
    SetScalar(value, ReadTargetWord(value->immediate), value->type);
    return;
  }
  if (!IndexValue(value, 0)) return SyntaxError();
  FetchValue(value);
}

// Unary '-', '+' and '~' work on a scalar and leave a pure value.
void PrefixArithmetic(ValueRecord* value, char op) {
  if (op != '-' && value->level > kLevelUnaryPlusLimit) return SyntaxError();
  if (!ParsePrefixOperand(value)) return;
  if (EvalMode != kEvalCommandArgument && !HoldsScalar(*value)) return SyntaxError();
  uint32_t v = value->immediate;
  if (op == '-') v = 0u - v;
  if (op == '~') v = ~v;
  SetScalar(value, v, value->type);
}

// A cast: the operand keeps or reinterprets its bytes as the cast type.
void ApplyCast(ValueRecord* value, TypeIndex cast) {
  if (IsLocated(*value)) {
    const TypeIndex own = ResolveTypeIndex(value->type);
    const int own_class = TypeClass(own);
    uint32_t size_field = 0;
    TypeIndex element = kNoType;
    if (ReadArrayRecord(own, &size_field, &element)) {
      // An array stands for its address, which then takes the type as a pure value.
      const uint32_t address = HoldsAddress(*value) ? value->immediate : ValueAddress(*value);
      SetAddressValue(value, address, own);
    } else if (value->bit_field || own_class == kTypeClassBitField ||
               own_class == kTypeClassAggregate || own_class == kTypeClassEnum ||
               own_class == kTypeClassFunction) {
      return SyntaxError();
    } else {
      // The object's bytes read as the cast type.
      value->kind &= kValueStorageMask;
      value->type = cast;
      FetchValue(value);
      return;
    }
  }
  if (!HoldsValue(*value)) return SyntaxError();
  const TypeIndex target = ResolveTypeIndex(cast);
  const int cast_class = TypeClass(target);
  const uint32_t immediate = value->immediate;
  if (target < 256 && !(target & kPointerBits)) {
    const uint32_t code = target & 0x0F;
    if (code == 8 || code == 9) return SyntaxError();  // float, double
    SetScalar(value, immediate, cast);
  } else if (target < 256 || cast_class == kTypeClassPointer ||
             cast_class == kTypeClassStringPointer) {
    SetAddressValue(value, immediate, cast);
  } else {
    return SyntaxError();  // struct, union or array: no value of that type
  }
  // A value made by a cast is watched like a variable that is always in scope.
  if (EvalValidity.size == 0) EvalValidity = {0, 0xFFFFFFFF};
}

void PrefixParenthesis(ValueRecord* value) {
  TypeIndex cast = kNoType;
  const char* after = nullptr;
  const int found = ParseTypeName(EvaluatorState.cursor, &cast, &after);
  if (found < 0) return;
  if (found == 0) {
    ParseExpression(value, kLevelBracket);
    return;
  }
  EvaluatorState.cursor = after;
  if (ParseExpression(value, kLevelCastOperand) != 0) return;
  ApplyCast(value, cast);
}

void PrefixSizeOf(ValueRecord* value) {
  SkipEvalBlanks();
  uint32_t size = 0;
  TypeIndex type = kNoType;
  const char* after = nullptr;
  int found = 0;
  if (*EvaluatorState.cursor == '(') {
    found = ParseTypeName(EvaluatorState.cursor + 1, &type, &after);
    if (found < 0) return;
  }
  if (found) {
    EvaluatorState.cursor = after;
    size = TypeSize(type);
  } else {
    if (!ParsePrefixOperand(value)) return;
    size = value->type == kNoType ? kSizeOfUntypedLiteral : TypeSize(value->type);
  }
  SetScalar(value, size, kEvalTypeUint);
}

// "VAL(" in command-argument mode: the inner text as a read-only C expression.
void PrefixCValue(ValueRecord* value) {
  EvalMode = kEvalReadOnly;
  ParseExpression(value, kLevelBracket);
  EvalMode = kEvalCommandArgument;
  if (CommandError) return;
  if (!HoldsScalar(*value)) return SyntaxError();
  SetScalar(value, value->immediate, value->type);
}

void ParsePrefix(ValueRecord* value) {
  const char* p = EvaluatorState.cursor;
  const char c = *p;
  switch (c) {
    case '!': EvaluatorState.cursor = p + 1; return PrefixNot(value);
    case '&': EvaluatorState.cursor = p + 1; return PrefixAddressOf(value);
    case '(': EvaluatorState.cursor = p + 1; return PrefixParenthesis(value);
    case '*': EvaluatorState.cursor = p + 1; return PrefixDereference(value);
    case '+':
    case '-':
      if (p[1] == c && EvalMode != kEvalCommandArgument) {
        EvaluatorState.cursor = p + 2;
        return PrefixIncrement(value, c == '+' ? 1 : -1);
      }
      EvaluatorState.cursor = p + 1;
      return PrefixArithmetic(value, c);
    case '~': EvaluatorState.cursor = p + 1; return PrefixArithmetic(value, c);
    case '"':
    case '#':
    case '%':
    case ')':
    case ',': return SyntaxError();
    default: break;
  }
  if (EvalMode == kEvalCommandArgument && MatchWordNoCase(p, "VAL(")) {
    EvaluatorState.cursor = p + 4;
    return PrefixCValue(value);
  }
  if (EvalMode != kEvalCommandArgument && MatchWordNoCase(p, "SIZEOF") &&
      (p[6] == ' ' || p[6] == '\t' || p[6] == '(')) {
    EvaluatorState.cursor = p + 6;
    return PrefixSizeOf(value);
  }
  ParseOperand(value);
}

}  // namespace

int ParseExpression(ValueRecord* value, uint32_t level) {
  if (CommandError) return 1;
  if (EvaluatorState.depth >= kMaxParseDepth) {
    SyntaxError();
    return 1;
  }
  ++EvaluatorState.depth;
  const uint32_t saved_level = value->level;
  value->level = level;
  SkipEvalBlanks();
  ParsePrefix(value);
  for (;;) {
    SkipEvalBlanks();
    if (CommandError) {
      // A function name followed by '(' is taken as a call, which fails below.
      if (CommandError != -3 || *EvaluatorState.cursor != '(') break;
      CommandError = 0;
    }
    const char c = *EvaluatorState.cursor;
    if (c == '\0') {
      // An unclosed '(' or "VAL(" at the end of the text.
      if (level >= 1 && level <= kLevelBracket) SyntaxError();
      break;
    }
    ++EvaluatorState.cursor;
    const int result = BinaryOperator(value, c);
    if (result == kOperatorEndLevel) {
      --EvaluatorState.cursor;
      break;
    }
    if (result == kOperatorConsumed) break;
  }
  value->level = saved_level;
  --EvaluatorState.depth;
  return CommandError;
}
