// Reading and writing the objects the evaluator names: the type classes of the value reader,
// FetchValue (the value of a located object into its record), StoreValue (an integer or pointer
// into an object, bit fields by read-modify-write) and AssignFloat (the right side of an
// assignment to a float or double object).
#include <bit>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/type_records.h"
#include "symbols/type_printing.h"
#include "symbols/type_values.h"
#include "target/access/target_access.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"

namespace {

// Base codes (bits 0 to 3 of a base TypeIndex).
constexpr uint32_t kCodeChar = 0;
constexpr uint32_t kCodeShort = 1;
constexpr uint32_t kCodeInt = 2;
constexpr uint32_t kCodeLongLong = 3;
constexpr uint32_t kCodeUchar = 4;
constexpr uint32_t kCodeUshort = 5;
constexpr uint32_t kCodeUint = 6;
constexpr uint32_t kCodeUlongLong = 7;
constexpr uint32_t kCodeFloat = 8;
constexpr uint32_t kCodeDouble = 9;
constexpr uint32_t kCodeBool = 14;
constexpr uint32_t kCodeVoid = 15;
constexpr uint32_t kGeneralRegisters = 32;

bool IsPointerClass(int type_class) {
  return type_class >= 0 && (type_class & 0x60) && !(type_class & 0x80);
}

bool SignedCode(uint32_t code) {
  return code == kCodeChar || code == kCodeShort || code == kCodeInt;
}

uint32_t SignExtend(uint32_t value, uint32_t width) {
  if (width == 0 || width >= 32) return value;
  const uint32_t sign = 1u << (width - 1);
  return (value & sign) ? value | ~((sign << 1) - 1) : value;
}

uint32_t WidthMask(uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

// The byte width of a base code stored as an integer: 1, 2, 4, or 0 when such a value is not
// read or written as an integer.
uint32_t IntegerWidth(uint32_t code) {
  switch (code) {
    case kCodeChar:
    case kCodeUchar:
    case kCodeBool: return 1;
    case kCodeShort:
    case kCodeUshort: return 2;
    case kCodeInt:
    case kCodeUint: return 4;
    default: return 0;
  }
}

uint32_t RegisterCopy(uint32_t register_number) {
  return register_number < kGeneralRegisters ? FrameScopes.register_value(register_number) : 0;
}

// The bit field's unit: the aligned word holding the object's first byte, with the field
// shifted by the misalignment.
uint32_t FieldShift(uint32_t address, uint32_t position) { return (address & 3) * 8 + position; }

uint32_t ReadBitField(const ValueRecord& value) {
  const uint32_t width = value.bit_field >> 8;
  const uint32_t position = value.bit_field & 0xFF;
  uint32_t word;
  uint32_t shift;
  if ((value.kind & kValueStorageMask) == kValueRegister) {
    word = RegisterCopy(value.location);
    shift = position;
  } else {
    const uint32_t address = ValueAddress(value);
    word = ReadTargetWord(address & ~3u);
    shift = FieldShift(address, position);
  }
  return (shift >= 32 ? 0 : word >> shift) & WidthMask(width);
}

// An integer of `width` bytes of the object, from its register copy or from memory.
uint32_t ReadInteger(const ValueRecord& value, uint32_t width) {
  if ((value.kind & kValueStorageMask) == kValueRegister) {
    const uint32_t word = RegisterCopy(value.location);
    return width >= 4 ? word : word & WidthMask(width * 8);
  }
  const uint32_t address = ValueAddress(value);
  if (width == 1) return ReadTargetByte(address);
  if (width == 2) return ReadTargetHalf(address);
  return ReadTargetWord(address);
}

void FetchScalar(ValueRecord* value, uint32_t code) {
  if (code >= 10 && code <= 13) AbortInternalError();  // no value class
  // Floating values and 8-byte integers are not held in a record's 32 bits: the object stays
  // located, so that it can be printed, sized, addressed and cast, but not computed with.
  if (code == kCodeFloat || code == kCodeDouble || code == kCodeVoid || code == kCodeLongLong ||
      code == kCodeUlongLong)
    return;
  const uint32_t width = IntegerWidth(code);
  uint32_t v;
  if (value->bit_field) {
    v = ReadBitField(*value);
    if (SignedCode(code)) v = SignExtend(v, value->bit_field >> 8);
  } else {
    v = ReadInteger(*value, width);
    if (SignedCode(code)) v = SignExtend(v, width * 8);
    if (code == kCodeBool) v = v != 0;
  }
  value->immediate = v;
  value->kind |= kValueScalarHeld;
}

void Fetch(ValueRecord* value) {
  for (int depth = 0; depth < kMaxTypeDepth; ++depth) {
    const TypeIndex t = ResolveTypeIndex(value->type);
    if (IsUnmarkedWideType(t)) {
      // An unsigned 8-byte integer, named or reached as a member, element or target: no
      // value, as for a signed one (whose type has no size).
      CommandError = -3;
      return;
    }
    uint8_t pointer_kind = 0;
    TypeIndex target = kNoType;
    if (t >= kFirstSlotType && ReadPointerRecord(t, &pointer_kind, &target) &&
        pointer_kind == kPointerKindReference) {
      // A reference stands for the object it refers to.
      const uint32_t referenced = (value->kind & kValueStorageMask) == kValueRegister
                                      ? RegisterCopy(value->location)
                                      : ReadTargetWord(ValueAddress(*value));
      value->kind = kValueAbsolute;
      value->location = referenced;
      value->type = target;
      value->bit_field = 0;
      continue;
    }
    const int type_class = TypeClass(t);
    if (type_class == kTypeClassFunction) return;
    if (type_class == kTypeClassEnum) {
      TypeIndex underlying = kNoType;
      const uint8_t* tag = nullptr;
      uint8_t tag_length = 0;
      ReadEnumRecord(t, &underlying, &tag, &tag_length);
      const TypeIndex base = underlying == kNoType ? kBaseInt : ResolveTypeIndex(underlying);
      FetchScalar(value, base < 256 ? base & 0x0F : kCodeInt);
      return;
    }
    if (type_class == kTypeClassAggregate) {
      uint32_t size_field = 0;
      TypeIndex element = kNoType;
      if (ReadArrayRecord(t, &size_field, &element)) {
        value->immediate = ValueAddress(*value);
        value->kind |= kValueAddressHeld;
      }
      return;
    }
    if (IsPointerClass(type_class)) {
      value->immediate = ReadInteger(*value, 4);
      value->kind |= kValueAddressHeld;
      return;
    }
    FetchScalar(value, static_cast<uint32_t>(type_class) & 0x0F);
    return;
  }
  AbortInternalError();
}

// The target write of `width` bytes; a register variable goes into the frame's save slot of
// its register when the register was saved in memory, else into the live register (its low
// half or byte for narrower values).
int WriteInteger(const ValueRecord& value, uint32_t width, uint32_t v) {
  uint32_t address;
  if ((value.kind & kValueStorageMask) == kValueRegister) {
    const uint32_t reg = value.location;
    if (reg == 0 || reg >= kGeneralRegisters) return 1;  // r0 cannot change
    address = FrameScopes.register_save_address(reg);
    if (!address) {
      const uint32_t mask = width >= 4 ? 0xFFFFFFFFu : WidthMask(width * 8);
      RegisterValues[reg] = (RegisterValues[reg] & ~mask) | (v & mask);
      return 0;
    }
  } else {
    address = ValueAddress(value);
  }
  if (width == 1)
    WriteTargetByte(address, static_cast<uint8_t>(v));
  else if (width == 2)
    WriteTargetHalf(address, static_cast<uint16_t>(v));
  else
    WriteTargetWord(address, v);
  return 0;
}

int StoreBitField(ValueRecord* lvalue, uint32_t code, uint32_t v) {
  const uint32_t width = lvalue->bit_field >> 8;
  const uint32_t position = lvalue->bit_field & 0xFF;
  const uint32_t mask = WidthMask(width);
  v &= mask;
  lvalue->immediate = SignedCode(code) ? SignExtend(v, width) : v;
  if ((lvalue->kind & kValueStorageMask) == kValueRegister) {
    const uint32_t reg = lvalue->location;
    if (reg == 0 || reg >= kGeneralRegisters || position >= 32) return 1;
    RegisterValues[reg] = (RegisterValues[reg] & ~(mask << position)) | (v << position);
    return 0;
  }
  // The same unit the fetch reads: the aligned word holding the object's first byte.
  const uint32_t address = ValueAddress(*lvalue);
  const uint32_t shift = FieldShift(address, position);
  if (shift >= 32) return 1;
  const uint32_t unit = address & ~3u;
  const uint32_t word = ReadTargetWord(unit);
  WriteTargetWord(unit, (word & ~(mask << shift)) | (v << shift));
  return 0;
}

// A float or double object's value (widened from float).
bool ReadFloating(const ValueRecord& value, bool is_double, double* out) {
  const bool in_register = (value.kind & kValueStorageMask) == kValueRegister;
  if (!is_double) {
    const uint32_t bits =
        in_register ? RegisterCopy(value.location) : ReadTargetWord(ValueAddress(value));
    *out = std::bit_cast<float>(bits);
    return true;
  }
  uint32_t low;
  uint32_t high;
  if (in_register) {
    // The pair's high word lives in the next register: r31 has none.
    if (RegisterOfWord(value, 1) >= kGeneralRegisters) return false;
    low = RegisterCopy(value.location);
    high = RegisterCopy(RegisterOfWord(value, 1));
  } else {
    const uint32_t address = ValueAddress(value);
    low = ReadTargetWord(address);
    high = ReadTargetWord(address + 4);
  }
  *out = std::bit_cast<double>(static_cast<uint64_t>(high) << 32 | low);
  return true;
}

bool WriteFloating(const ValueRecord& value, bool is_double, double v) {
  const bool in_register = (value.kind & kValueStorageMask) == kValueRegister;
  const uint32_t reg = value.location;
  if (!is_double) {
    const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(v));
    if (!in_register) {
      WriteTargetWord(ValueAddress(value), bits);
      return true;
    }
    if (reg == 0 || reg >= kGeneralRegisters) return false;
    RegisterValues[reg] = bits;
    return true;
  }
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const uint32_t low = static_cast<uint32_t>(bits);
  const uint32_t high = static_cast<uint32_t>(bits >> 32);
  if (!in_register) {
    const uint32_t address = ValueAddress(value);
    WriteTargetWord(address, low);
    WriteTargetWord(address + 4, high);
    return true;
  }
  // A pair in r31 would put its high word into the PC's slot.
  const uint32_t second = RegisterOfWord(value, 1);
  if (reg == 0 || second == 0 || second >= kGeneralRegisters) return false;
  RegisterValues[reg] = low;
  RegisterValues[second] = high;
  return true;
}

// The floating code (8 or 9) of a type, 0 for any other type.
uint32_t FloatingCode(uint32_t type) {
  const int type_class = TypeClass(type);
  if (type_class < 0 || type_class >= 256 || (type_class & 0x60)) return 0;
  const uint32_t code = static_cast<uint32_t>(type_class) & 0x0F;
  return code == kCodeFloat || code == kCodeDouble ? code : 0;
}

bool StartsFloatLiteral(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

int TypeClass(uint32_t type) {
  TypeIndex t = ResolveTypeIndex(type);
  AbortOnTypeRecordError();
  for (int depth = 0; depth < kMaxTypeDepth; ++depth) {
    if (t < 256) {
      if (!(t & kPointerBits)) return static_cast<int>(t);
      const uint32_t code = t & 0x0F;
      return static_cast<int>(t & 0x7F) + (code == kCodeChar || code == kCodeUchar ? 256 : 0);
    }
    uint32_t length = 0;
    const uint8_t* record = TypeRecordBytes(t, &length);
    if (!record || length == 0) return 0;
    switch (record[0]) {
      case kTagPointer: {
        uint8_t kind = 0;
        TypeIndex target = kNoType;
        ReadPointerRecord(t, &kind, &target);
        const TypeIndex resolved = ResolveTypeIndex(target);
        if (kind == kPointerKindReference) {
          t = resolved;
          continue;
        }
        const bool string = resolved < 256 && !(resolved & kPointerBits) &&
                            ((resolved & 0x0F) == kCodeChar || (resolved & 0x0F) == kCodeUchar);
        return string ? kTypeClassStringPointer : kTypeClassPointer;
      }
      case kTagArray:
      case kTagStruct:
      case kTagClass: return kTypeClassAggregate;
      case kTagEnum: return kTypeClassEnum;
      case kTagFunction: return kTypeClassFunction;
      case kTagBitField: return kTypeClassBitField;
      default: AbortInternalError();
    }
  }
  AbortInternalError();
}

bool IsWideInteger(const ValueRecord& value) {
  if (!IsLocated(value) || HoldsValueBits(value) || value.kind == kValueUnavailable) return false;
  const TypeIndex t = ResolveTypeIndex(value.type);
  return t < 256 && (t & kBaseTypeMark) && !(t & kPointerBits) &&
         ((t & 0x0F) == kCodeLongLong || (t & 0x0F) == kCodeUlongLong);
}

bool IsUnmarkedWideType(uint32_t type) {
  const TypeIndex t = ResolveTypeIndex(type);
  return t != 0 && t < 256 && !(t & kBaseTypeMark) && !(t & kPointerBits);
}

bool LastValueLocation(int* register_number, uint32_t* address) {
  *address = 0;
  if (!EvaluatorState.have_last_value) return false;
  const ValueRecord& value = EvaluatorState.last_value;
  const uint16_t storage = value.kind & kValueStorageMask;
  if (storage == kValueRegister) {
    *register_number = static_cast<int>(value.location);
    return true;
  }
  if (storage != kValueNone) *address = ValueAddress(value);
  return false;
}

void FetchValue(ValueRecord* value) {
  value->kind &= ~(kValueAddressHeld | kValueScalarHeld);
  if (!IsLocated(*value) || value->kind == kValueUnavailable) return;
  // Reads made for a value leave no access error behind.
  const uint16_t saved_error = TargetAccessError;
  Fetch(value);
  TargetAccessError = saved_error;
}

int StoreValue(ValueRecord* lvalue, const ValueRecord& rvalue) {
  if (!IsLocated(*lvalue) || (lvalue->kind & kValueStorageMask) == kValueUnavailable) return 1;
  const int type_class = TypeClass(lvalue->type);
  const uint32_t v = rvalue.immediate;
  if (IsPointerClass(type_class)) return lvalue->bit_field ? 1 : WriteInteger(*lvalue, 4, v);
  // Functions, enums and aggregates are not stored here.
  if (type_class < 0 || type_class >= 256 || (type_class & 0x60)) return 1;
  const uint32_t code = static_cast<uint32_t>(type_class) & 0x0F;
  const uint32_t width = IntegerWidth(code);
  if (width == 0) return 1;
  if (lvalue->bit_field) return StoreBitField(lvalue, code, v);
  return WriteInteger(*lvalue, width, v);
}

void AssignFloat(ValueRecord* lvalue) {
  const uint32_t code = FloatingCode(lvalue->type);
  if (!code) return SyntaxError();
  SkipEvalBlanks();
  double v = 0;
  if (StartsFloatLiteral(*EvaluatorState.cursor)) {
    // A floating literal (an integer literal is read as one), as the argument readers read it.
    const char* saved = CommandCursor;
    CommandCursor = EvaluatorState.cursor;
    ParseFloatArg(&v);
    EvaluatorState.cursor = CommandCursor;
    CommandCursor = saved;
    if (CommandError) return;
    SkipEvalBlanks();
    const char next = *EvaluatorState.cursor;
    if (next != '\0' && next != ')' && next != ',') return SyntaxError();
  } else {
    // Or a float or double object, whose value is read.
    ValueRecord right = EmptyValue();
    if (ParseExpression(&right, 15) != 0) return;
    const uint32_t right_code = IsLocated(right) ? FloatingCode(right.type) : 0;
    if (!right_code || !ReadFloating(right, right_code == kCodeDouble, &v)) return SyntaxError();
  }
  if (!WriteFloating(*lvalue, code == kCodeDouble, v)) return SyntaxError();
}
