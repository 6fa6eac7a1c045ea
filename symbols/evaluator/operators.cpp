// The evaluator's binary operators, by their first character: arithmetic and CombineValues,
// pointer arithmetic, comparisons, the logical operators, '?:', ',', assignment, member access,
// indexing and the increments.
//
// Each handler is called with the cursor behind the operator's first character. It first checks
// its precedence level against the record's: an operator of an outer level ends this one
// (kOperatorEndLevel, and the parser steps back over that character) before the handler takes
// any further character.
#include <cstring>
#include <string>
#include <utility>

#include "engine/messages.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/storage/type_records.h"
#include "symbols/type_values.h"

namespace {

// Taken-below levels and right-operand levels of the precedence table.
constexpr uint32_t kLevelMember = 130;
constexpr uint32_t kLevelMultiply = 110;
constexpr uint32_t kLevelAdd = 100;
constexpr uint32_t kLevelShift = 90;
constexpr uint32_t kLevelRelational = 80;
constexpr uint32_t kLevelEquality = 70;
constexpr uint32_t kLevelBitAnd = 60;
constexpr uint32_t kLevelBitXor = 50;
constexpr uint32_t kLevelBitOr = 40;
constexpr uint32_t kLevelLogicalAnd = 30;
constexpr uint32_t kLevelLogicalOr = 20;
constexpr uint32_t kLevelConditional = 17;
constexpr uint32_t kLevelAssignTaken = 16;
constexpr uint32_t kLevelAssign = 15;
constexpr uint32_t kLevelComma = 12;
constexpr uint32_t kLevelParenthesis = 10;
constexpr uint32_t kLevelIndex = 5;

char Peek(int n = 0) { return EvaluatorState.cursor[n]; }
void Take(int n = 1) { EvaluatorState.cursor += n; }
bool CModes() { return EvalMode != kEvalCommandArgument; }

// The comparison code of a type: bits 0 to 6 of a base type's index. A type record stands for
// the type it resolves to (an enum for its underlying type), so that a typedef compares as the
// type it names; an untyped literal keeps its own bits.
uint32_t ComparisonCode(uint32_t type) {
  if (type == kNoType || type < kFirstSlotType) return type & 0x7F;
  TypeIndex resolved = ResolveTypeIndex(type);
  TypeIndex underlying = kNoType;
  const uint8_t* tag_name = nullptr;
  uint8_t tag_length = 0;
  if (resolved >= kFirstSlotType && ReadEnumRecord(resolved, &underlying, &tag_name, &tag_length))
    resolved = underlying == kNoType ? kEvalTypeInt : ResolveTypeIndex(underlying);
  if (resolved >= kFirstSlotType) return kEvalTypeInt & 0x7F;
  return resolved & 0x7F;
}

bool UnsignedCode(uint32_t code) { return code == 4 || code == 5 || code == 6; }

uint32_t Arithmetic(char op, uint32_t a, uint32_t b) {
  switch (op) {
    case '*': return a * b;
    case '/': return b ? a / b : 0;  // unsigned; a zero divisor gives 0
    case '%': return b ? a % b : 0;
    case '<': return a << (b & 31);
    case '>': return a >> (b & 31);  // logical
    case '&': return a & b;
    case '^': return a ^ b;
    case '|': return a | b;
    default: return 0;
  }
}

// '*', '/', '%', '<<', '>>', '&', '^', '|' and their compound assignments. `length` is the
// operator's length without a '='.
int ArithmeticOperator(ValueRecord* value, char op, int length, uint32_t level) {
  const bool compound = Peek(length - 1) == '=';
  if (value->level >= (compound ? kLevelAssignTaken : level)) return kOperatorEndLevel;
  Take(length - 1 + (compound ? 1 : 0));
  ValueRecord right = EmptyValue();
  if (ParseExpression(&right, compound ? kLevelAssign : level) != 0) return kOperatorContinue;
  CombineValues(value, right, compound ? kLevelAssign : level,
                Arithmetic(op, value->immediate, right.immediate));
  return kOperatorContinue;
}

// The size of what an address value points to; arrays decay to a pointer to their element
// (*decayed).
uint32_t ElementSize(const ValueRecord& value, TypeIndex* decayed) {
  const TypeIndex t = ResolveTypeIndex(value.type);
  *decayed = value.type;
  uint32_t size_field = 0;
  TypeIndex element = kNoType;
  if (ReadArrayRecord(t, &size_field, &element)) {
    if (element == kNoType) return 0;
    const TypeIndex pointer = NewPointerType(element, kPointerKindLong);
    if (!pointer) CommandError = -1;
    *decayed = pointer;
    return TypeSize(element);
  }
  uint8_t kind = 0;
  TypeIndex target = kNoType;
  if (ReadPointerRecord(t, &kind, &target)) return target == kNoType ? 0 : TypeSize(target);
  if (t < 256 && (t & kPointerBits)) return BaseTypeSize(t & ~kPointerBits);
  return 0;
}

// Stores a new pointer value into the object an address value came from (mode 3 only).
bool StorePointer(ValueRecord* value, uint32_t pointer) {
  if (EvalMode != kEvalAssign) {
    CommandError = -2;
    return false;
  }
  if (!IsLocated(*value)) {
    SyntaxError();
    return false;
  }
  ValueRecord stored = EmptyValue();
  SetAddressValue(&stored, pointer, value->type);
  if (StoreValue(value, stored) != 0) {
    SyntaxError();
    return false;
  }
  return true;
}

// '+' and '-' (and "+=", "-="): plain in command-argument mode; in the C modes with an address
// value on the left the right side counts elements, and two address values give their
// difference in elements.
void AddSubtract(ValueRecord* value, char op, bool compound) {
  const uint32_t level = compound ? kLevelAssign : kLevelAdd;
  ValueRecord right = EmptyValue();
  if (ParseExpression(&right, level) != 0) return;
  const uint32_t a = value->immediate;
  const uint32_t b = right.immediate;
  const uint32_t plain = op == '+' ? a + b : a - b;
  if (!CModes()) return CombineValues(value, right, level, plain);
  if (!HoldsValue(*value)) return SyntaxError();
  if (!HoldsAddress(*value)) {
    if (!HoldsScalar(right)) return SyntaxError();
    return CombineValues(value, right, level, plain);
  }
  TypeIndex pointer_type = value->type;
  const uint32_t size = ElementSize(*value, &pointer_type);
  if (CommandError) return;
  if (HoldsAddress(right)) {
    if (op != '-' || compound) return SyntaxError();
    // A pointer to something without a size has no element count: the difference is 0, as
    // a division by zero is.
    const int32_t bytes = static_cast<int32_t>(a - b);
    const int32_t elements = size ? bytes / static_cast<int32_t>(size) : 0;
    return SetScalar(value, static_cast<uint32_t>(elements), kEvalTypeInt);
  }
  if (!HoldsScalar(right)) return SyntaxError();
  const uint32_t moved = op == '+' ? a + b * size : a - b * size;
  if (compound && !StorePointer(value, moved)) return;
  SetAddressValue(value, moved, pointer_type);
}

// "x++" and "x--" (the old value is the result) and "++x", "--x" (the new one).
void Increment(ValueRecord* value, int delta, bool postfix) {
  if (!HoldsValue(*value)) return SyntaxError();
  const uint32_t old_value = value->immediate;
  if (HoldsAddress(*value)) {
    TypeIndex pointer_type = value->type;
    const uint32_t size = ElementSize(*value, &pointer_type);
    if (CommandError) return;
    const uint32_t moved = old_value + static_cast<uint32_t>(delta) * size;
    if (!StorePointer(value, moved)) return;
    SetAddressValue(value, postfix ? old_value : moved, pointer_type);
    return;
  }
  ValueRecord one = EmptyValue();
  SetScalar(&one, 1, kNoType);
  const uint32_t type = value->type;
  CombineValues(value, one, kLevelAssign, old_value + static_cast<uint32_t>(delta));
  if (CommandError) return;
  if (postfix) SetScalar(value, old_value, type);
}

// '<', '<=', '>', '>=' (result 0 or 1).
void Relational(ValueRecord* value, char op, bool or_equal) {
  ValueRecord right = EmptyValue();
  if (ParseExpression(&right, kLevelRelational) != 0) return;
  const uint32_t a = value->immediate;
  const uint32_t b = right.immediate;
  bool is_unsigned = true;
  if (CModes()) {
    if (!HoldsScalar(*value) || !HoldsScalar(right)) return SyntaxError();
    const uint32_t left_code = ComparisonCode(value->type);
    const uint32_t right_code = ComparisonCode(right.type);
    is_unsigned = UnsignedCode(left_code) || UnsignedCode(right_code) || right_code == 0;
  }
  bool result;
  if (is_unsigned)
    result = op == '<' ? (or_equal ? a <= b : a < b) : (or_equal ? a >= b : a > b);
  else {
    const int32_t sa = static_cast<int32_t>(a);
    const int32_t sb = static_cast<int32_t>(b);
    result = op == '<' ? (or_equal ? sa <= sb : sa < sb) : (or_equal ? sa >= sb : sa > sb);
  }
  if (CModes())
    SetScalar(value, result ? 1 : 0, kEvalTypeInt);
  else
    value->immediate = result ? 1 : 0;
}

// '==', '!=', '&&', '||': two values, a 0 or 1 result; both operands are always evaluated.
void Logical(ValueRecord* value, char op, uint32_t level) {
  ValueRecord right = EmptyValue();
  if (ParseExpression(&right, level) != 0) return;
  if (CModes() && (!HoldsValue(*value) || !HoldsValue(right))) return SyntaxError();
  const uint32_t a = value->immediate;
  const uint32_t b = right.immediate;
  bool result = false;
  switch (op) {
    case '=': result = a == b; break;
    case '!': result = a != b; break;
    case '&': result = a != 0 && b != 0; break;
    case '|': result = a != 0 || b != 0; break;
  }
  if (CModes())
    SetScalar(value, result ? 1 : 0, kEvalTypeInt);
  else
    value->immediate = result ? 1 : 0;
}

// '=' alone.
void Assign(ValueRecord* value) {
  if (EvalMode != kEvalAssign) {
    CommandError = -2;
    return;
  }
  if (!IsLocated(*value)) return SyntaxError();
  // Floating objects are never fetched.
  if (!HoldsValue(*value)) return AssignFloat(value);
  ValueRecord right = EmptyValue();
  if (ParseExpression(&right, kLevelAssign) != 0) return;
  if (!HoldsValue(right)) return SyntaxError();
  if (StoreValue(value, right) != 0) return SyntaxError();
  if (value->bit_field)
    SetScalar(value, value->immediate, value->type);
  else
    SetScalar(value, right.immediate, value->type);
}

// '.' and "->": the member named behind the operator.
void Member(ValueRecord* value, bool arrow) {
  if (!CModes()) return SyntaxError();
  if (arrow) {
    if (!IndexValue(value, 0)) return SyntaxError();
    FetchValue(value);
  }
  if (!IsLocated(*value)) return SyntaxError();
  SkipEvalBlanks();
  const char* start = EvaluatorState.cursor;
  const char* end = SkipName(start);
  if (end == start || static_cast<size_t>(end - start) >= kEvalTextSize) return SyntaxError();
  char name[kEvalTextSize];
  std::memcpy(name, start, static_cast<size_t>(end - start));
  name[end - start] = '\0';
  EvaluatorState.cursor = end;
  value->kind &= kValueStorageMask;
  if (!SelectMember(value, name)) return SyntaxError();
  FetchValue(value);
}

// '[' index ']'.
void Index(ValueRecord* value) {
  if (!CModes()) return SyntaxError();
  ValueRecord index = EmptyValue();
  if (ParseExpression(&index, kLevelIndex) != 0) return;
  if (!HoldsScalar(index)) return SyntaxError();
  uint32_t size_field = 0;
  TypeIndex element = kNoType;
  if (!IsLocated(*value) && HoldsAddress(*value) &&
      ReadArrayRecord(ResolveTypeIndex(value->type), &size_field, &element)) {
    // An array known only by its address (a '?:' result) is the array at that address.
    value->kind = kValueAbsolute;
    value->location = value->immediate;
  }
  if (!IndexValue(value, static_cast<int32_t>(index.immediate))) return SyntaxError();
  FetchValue(value);
}

// '?' true ':' false. The false branch is evaluated into the record first; when the condition
// holds, the true branch (the text up to the first ':') then takes its place.
void Conditional(ValueRecord* value) {
  if (!HoldsValue(*value)) return SyntaxError();
  const uint32_t condition = value->immediate;
  const char* start = EvaluatorState.cursor;
  const char* colon = std::strchr(start, ':');
  if (!colon) return SyntaxError();
  const std::string true_branch(start, colon);
  EvaluatorState.cursor = colon + 1;
  if (ParseExpression(value, kLevelConditional) != 0) return;
  if (condition) {
    const char* after_false = EvaluatorState.cursor;
    EvaluatorState.cursor = true_branch.c_str();
    const int result = ParseExpression(value, kLevelConditional);
    SkipEvalBlanks();
    const bool whole = *EvaluatorState.cursor == '\0';
    EvaluatorState.cursor = after_false;
    if (result != 0) return;
    if (!whole) return SyntaxError();
  }
  if (!HoldsValue(*value)) return SyntaxError();
  value->kind &= kValueAddressHeld | kValueScalarHeld;
}

}  // namespace

void CombineValues(ValueRecord* left, const ValueRecord& right, uint32_t level, uint32_t result) {
  if (!CModes()) {
    if (level == kLevelAssign) return SyntaxError();
    left->immediate = result;
    return;
  }
  if (!HoldsScalar(*left) || !HoldsScalar(right)) return SyntaxError();
  if (level == kLevelAssign) {
    if (EvalMode != kEvalAssign) {
      CommandError = -2;
      return;
    }
    if (!IsLocated(*left)) return SyntaxError();
    ValueRecord stored = EmptyValue();
    SetScalar(&stored, result, right.type);
    if (StoreValue(left, stored) != 0) return SyntaxError();
    SetScalar(left, left->bit_field ? left->immediate : result, left->type);
    return;
  }
  // An untyped literal takes the other side's type; otherwise the higher index wins (unsigned
  // over signed among the base types), except that int and a long long code give int.
  uint32_t low = right.type;
  uint32_t high = left->type;
  if (low > high) std::swap(low, high);
  uint32_t type = high == kNoType ? low : high;
  if (low == 2 && high == 3) type = 2;
  SetScalar(left, result, type);
}

void PrefixIncrement(ValueRecord* value, int delta) {
  if (ParseExpression(value, 120) != 0) return;
  Increment(value, delta, false);
}

int BinaryOperator(ValueRecord* value, char c) {
  const uint32_t level = value->level;
  switch (c) {
    case '*':
    case '/':
    case '%': return ArithmeticOperator(value, c, 1, kLevelMultiply);
    case '^': return ArithmeticOperator(value, c, 1, kLevelBitXor);
    case '<':
    case '>':
      if (Peek() == c) return ArithmeticOperator(value, c, 2, kLevelShift);
      if (level >= kLevelRelational) return kOperatorEndLevel;
      if (Peek() == '=') {
        Take();
        Relational(value, c, true);
      } else {
        Relational(value, c, false);
      }
      return kOperatorContinue;
    case '&':
    case '|':
      if (Peek() == c) {
        const uint32_t logical = c == '&' ? kLevelLogicalAnd : kLevelLogicalOr;
        if (level >= logical) return kOperatorEndLevel;
        Take();
        Logical(value, c, logical);
        return kOperatorContinue;
      }
      return ArithmeticOperator(value, c, 1, c == '&' ? kLevelBitAnd : kLevelBitOr);
    case '=':
      if (Peek() == '=') {
        if (level >= kLevelEquality) return kOperatorEndLevel;
        Take();
        Logical(value, '=', kLevelEquality);
        return kOperatorContinue;
      }
      if (level >= kLevelAssignTaken) return kOperatorEndLevel;
      Assign(value);
      return kOperatorContinue;
    case '!':
      if (Peek() != '=') {
        SyntaxError();
        return kOperatorContinue;
      }
      if (level >= kLevelEquality) return kOperatorEndLevel;
      Take();
      Logical(value, '!', kLevelEquality);
      return kOperatorContinue;
    case '+':
    case '-':
      if (CModes() && c == '-' && Peek() == '>') {
        Take();
        Member(value, true);
        return kOperatorContinue;
      }
      if (CModes() && Peek() == c) {
        if (level >= kLevelAssignTaken) return kOperatorEndLevel;
        Take();
        Increment(value, c == '+' ? 1 : -1, true);
        return kOperatorContinue;
      }
      if (Peek() == '=') {
        if (level >= kLevelAssignTaken) return kOperatorEndLevel;
        Take();
        AddSubtract(value, c, true);
        return kOperatorContinue;
      }
      if (level >= kLevelAdd) return kOperatorEndLevel;
      AddSubtract(value, c, false);
      return kOperatorContinue;
    case '.':
      if (level >= kLevelMember) return kOperatorEndLevel;
      Member(value, false);
      return kOperatorContinue;
    case '[':
      if (level >= kLevelMember) return kOperatorEndLevel;
      Index(value);
      return kOperatorContinue;
    case ']': return level == kLevelIndex ? kOperatorConsumed : kOperatorEndLevel;
    case ')': return level == kLevelParenthesis ? kOperatorConsumed : kOperatorEndLevel;
    case ',': {
      if (level >= kLevelComma) return kOperatorEndLevel;
      ValueRecord right = EmptyValue();
      if (ParseExpression(&right, kLevelComma) != 0) return kOperatorContinue;
      *value = right;
      value->level = level;
      return kOperatorContinue;
    }
    case '?':
      if (!CModes()) {
        SyntaxError();
        return kOperatorContinue;
      }
      if (level >= kLevelConditional) return kOperatorEndLevel;
      Conditional(value);
      return kOperatorContinue;
    default:
      // '(' (a function call), ':' and ';' alone, and every other character.
      SyntaxError();
      return kOperatorContinue;
  }
}
