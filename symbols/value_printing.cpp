// The value printer: one walk over a value's type that prints scalars, characters, strings,
// enums, bit fields, pointers and one-line arrays and structs, or fetches the value for the
// evaluator.
#include "symbols/value_printing.h"

#include <charconv>
#include <cstring>
#include <span>

#include "engine/console_output.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "support/byte_cursor.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/scopes.h"
#include "symbols/type_printing.h"
#include "symbols/type_values.h"
#include "target/access/target_access.h"
#include "target/memory_commands/float_format.h"
#include "target/state/target_state.h"

InspectRequestType InspectRequest = {};
LastInspectedItemType LastInspectedItem = {0, false, kNoInspectedItem};

namespace {

// Base codes (bits 0 to 3 of a base TypeIndex).
constexpr uint32_t kCodeChar = 0;
constexpr uint32_t kCodeShort = 1;
constexpr uint32_t kCodeInt = 2;
constexpr uint32_t kCodeUchar = 4;
constexpr uint32_t kCodeUshort = 5;
constexpr uint32_t kCodeBool = 14;

// Value classes.
constexpr int kClassVoid = 1;
constexpr int kClassChar = 2;
constexpr int kClassBool = 3;
constexpr int kClassShort = 4;
constexpr int kClassInt = 6;
constexpr int kClassLong8 = 7;
constexpr int kClassUchar = 8;
constexpr int kClassUshort = 10;
constexpr int kClassUint = 12;
constexpr int kClassUlong8 = 13;
constexpr int kClassFloat = 14;
constexpr int kClassDouble = 15;

constexpr uint32_t kGeneralRegisters = 32;
// The characters of one line: the most a print call writes where no column is counted.
constexpr uint32_t kLineCharacters = kScreenBufferColumns;
// Nested aggregates deeper than this are not followed (records from a file may nest without end).
constexpr int kMaxPrintDepth = kMaxTypeDepth;
constexpr int kEscapedCharSize = 8;
constexpr char kEscapeLetters[] = "abtnvfr";  // characters 7 to 13

struct ValuePrintingState {
  uint32_t emitted;  // characters this print call wrote
  int depth;         // PrintValue nesting
};
ValuePrintingState g_print = {0, 0};

// Every character of the printer goes through here, so that a print call ends at a line.
void Out(uint8_t c) {
  if (g_print.emitted >= kLineCharacters) return;
  ++g_print.emitted;
  ConsolePutChar(c);
}

void OutText(const char* text) {
  while (*text) Out(static_cast<uint8_t>(*text++));
}

template <typename... Args>
void OutFormat(const char* format, const Args&... args) {
  char text[kCaptureLineSize];
  EngineSprintf(text, sizeof text, format, args...);
  OutText(text);
}

// The reads of one printed value: TargetReadFailed is cleared before them, and set after them
// when the driver could not deliver the bytes (a failed link, unreadable memory). Such a value
// prints as "????", never as the 0 or all ones that the failed read returned.
constexpr char kUnreadableValue[] = "????";
void BeginValueReads() { TargetReadFailed = 0; }
bool ValueReadsFailed() {
  if (!TargetReadFailed) return false;
  OutText(kUnreadableValue);
  return true;
}

uint32_t RegisterCopy(uint32_t register_number) {
  return register_number < kGeneralRegisters ? FrameScopes.register_value(register_number) : 0;
}

bool InRegister(const ValueRecord& value) {
  return (value.kind & kValueStorageMask) == kValueRegister;
}

// The address of an object: a pure address value (no storage kind) is its immediate, a
// register variable the register's value.
uint32_t ObjectAddress(const ValueRecord& value) {
  if ((value.kind & kValueStorageMask) == kValueNone) return value.immediate;
  if (InRegister(value)) return RegisterCopy(value.location);
  return ValueAddress(value);
}

uint32_t WidthMask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

uint32_t SignExtend(uint32_t v, uint32_t bits) {
  if (bits == 0 || bits >= 32) return v;
  const uint32_t sign = 1u << (bits - 1);
  return (v & sign) ? v | ~((sign << 1) - 1) : v;
}

// Bit-field read: the held value, else the aligned word holding the object's first byte,
// shifted by the misalignment and the bit position, masked to the width.
uint32_t ReadBitField(const ValueRecord& value) {
  const uint32_t width = value.bit_field >> 8;
  const uint32_t position = value.bit_field & 0xFF;
  if (value.kind & kValueScalarHeld) return value.immediate & WidthMask(width);
  uint32_t word;
  uint32_t shift = position;
  if (InRegister(value)) {
    word = RegisterCopy(value.location);
  } else {
    const uint32_t address = ObjectAddress(value);
    word = ReadTargetWord(address & ~3u);
    shift += (address & 3) * 8;
  }
  return (shift >= 32 ? 0 : word >> shift) & WidthMask(width);
}

// An integer of 1, 2 or 4 bytes: the held value, the register copy or target memory.
uint32_t ReadWidth(const ValueRecord& value, uint32_t bytes) {
  const uint32_t mask = WidthMask(bytes * 8);
  if (value.kind & (kValueScalarHeld | kValueAddressHeld)) return value.immediate & mask;
  if (InRegister(value)) return RegisterCopy(value.location) & mask;
  const uint32_t address = ObjectAddress(value);
  if (bytes == 1) return ReadTargetByte(address);
  if (bytes == 2) return ReadTargetHalf(address);
  return ReadTargetWord(address);
}

// An 8-byte integer: the held value (widened by its signedness), the register pair (the
// low-order word in the named register, the high-order word in the next) or two target words
// (the low-order word at the lower address).
uint64_t ReadWide(const ValueRecord& value, bool is_signed) {
  if (value.kind & (kValueScalarHeld | kValueAddressHeld)) {
    const uint32_t v = value.immediate;
    return is_signed ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v))) : v;
  }
  uint32_t low;
  uint32_t high;
  if (InRegister(value)) {
    low = RegisterCopy(value.location);
    high = RegisterCopy(RegisterOfWord(value, 1));
  } else {
    const uint32_t address = ObjectAddress(value);
    low = ReadTargetWord(address);
    high = ReadTargetWord(address + 4);
  }
  return static_cast<uint64_t>(high) << 32 | low;
}

// The digits of a 64-bit number, as the engine's formatter writes 32-bit ones: decimal (signed
// or not) or upper-case hexadecimal.
void OutWide(uint64_t v, bool is_signed, int base) {
  char text[24];
  std::to_chars_result end;
  if (is_signed && base == 10)
    end = std::to_chars(text, text + sizeof text - 1, static_cast<int64_t>(v), base);
  else
    end = std::to_chars(text, text + sizeof text - 1, v, base);
  *end.ptr = '\0';
  for (char* c = text; *c; ++c)
    if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
  OutText(text);
}

// --- Characters and strings ---

// The escaped form of one character, NUL-terminated; returns its length.
size_t EscapeChar(uint8_t c, char* out) {
  if (c == '\\') {
    std::memcpy(out, "\\\\", 3);
    return 2;
  }
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF)) {
    out[0] = static_cast<char>(c);
    out[1] = '\0';
    return 1;
  }
  if (c >= 7 && c <= 13) {
    out[0] = '\\';
    out[1] = kEscapeLetters[c - 7];
    out[2] = '\0';
    return 2;
  }
  if (c == 0) {
    std::memcpy(out, "\\0", 3);
    return 2;
  }
  return static_cast<size_t>(EngineSprintf(out, kEscapedCharSize, "\\x%02x", c));
}

void OutEscaped(uint8_t c) {
  char text[kEscapedCharSize];
  EscapeChar(c, text);
  OutText(text);
}

// '"', the bytes up to a zero byte (or exactly `count` bytes when count is not 0), '"'. Ends
// without the closing quote when the line is full; never reads more than a line's worth.
uint16_t PrintString(uint32_t address, uint32_t count) {
  // Text that cannot be read is no text: the first byte decides before anything is printed.
  BeginValueReads();
  ReadTargetByte(address);
  if (ValueReadsFailed()) return 0;
  Out('"');
  uint32_t n = 0;
  const uint32_t limit = count ? count : 0xFFFFFFFFu;
  for (uint32_t read = 0; n < limit && read < kLineCharacters; ++read) {
    if (PrintLineFull()) return static_cast<uint16_t>(n);
    const uint8_t c = ReadTargetByte(address + n);
    if (ValueReadsFailed()) return static_cast<uint16_t>(n);
    if (c == 0 && count == 0) break;
    ++n;
    if (CharClassTable[c] & kClassLead && n < limit) {
      const uint8_t trail = ReadTargetByte(address + n);
      if (ValueReadsFailed()) return static_cast<uint16_t>(n);
      if (CharClassTable[trail] & kClassTrail) {
        Out(c);
        Out(trail);
        ++n;
        continue;
      }
    }
    OutEscaped(c);
  }
  if (PrintLineFull()) return static_cast<uint16_t>(n);
  Out('"');
  return static_cast<uint16_t>(n);
}

// The length of the text at `address`, up to kInspectStringLimit.
uint16_t StringLength(uint32_t address) {
  uint16_t n = 0;
  while (n < kInspectStringLimit && ReadTargetByte(address + n) != 0) ++n;
  return n;
}

// --- Scalars ---

void PrintScalar(const ValueRecord& value, int value_class, uint16_t mode, uint32_t int_mask) {
  const bool field = value.bit_field != 0;
  const uint32_t field_width = value.bit_field >> 8;
  auto read = [&](uint32_t bytes) { return field ? ReadBitField(value) : ReadWidth(value, bytes); };
  BeginValueReads();
  switch (value_class) {
    case kClassVoid: OutText("void "); return;
    case kClassBool: {
      const uint32_t b = read(1);
      if (ValueReadsFailed()) return;
      OutText(b ? "true" : "false");
      return;
    }
    case kClassChar:
    case kClassUchar: {
      const bool is_signed = value_class == kClassChar;
      const uint32_t raw = read(1) & 0xFF;
      if (ValueReadsFailed()) return;
      const uint32_t number = is_signed ? SignExtend(raw, field ? field_width : 8) : raw;
      if (mode == kPrintCompact) {
        if (DefaultRadix == 10)
          OutFormat(is_signed ? "%ld" : "%lu", number);
        else
          OutFormat("%lx", raw);
        return;
      }
      char escaped[kEscapedCharSize];
      const size_t width = EscapeChar(static_cast<uint8_t>(raw), escaped);
      Out('\'');
      OutText(escaped);
      Out('\'');
      for (size_t i = width; i < 5; ++i) Out(' ');
      OutFormat(is_signed ? "%3d (0x%x)" : "%3u (0x%x)", number, raw);
      return;
    }
    case kClassShort:
    case kClassInt:
    case kClassUshort:
    case kClassUint: {
      const bool is_signed = value_class == kClassShort || value_class == kClassInt;
      const bool is_short = value_class == kClassShort || value_class == kClassUshort;
      uint32_t v = read(is_short ? 2 : 4);
      if (ValueReadsFailed()) return;
      uint32_t mask = 0xFFFFFFFFu;
      if (value_class == kClassShort) {
        mask = 0xFFFF;
        // A whole short (a field of 16 bits is one taken out of a register) has its sign.
        if (!field || field_width == 16) v = SignExtend(v & 0xFFFF, 16);
      } else if (value_class == kClassInt) {
        mask = int_mask;
      }
      const uint32_t hex = v & mask;
      if (mode == kPrintCompact) {
        if (DefaultRadix == 10)
          OutFormat(is_signed ? "%ld" : "%lu", v);
        else
          OutFormat("%lx", hex);
        return;
      }
      OutFormat(is_signed ? "%ld (0x%lx)" : "%lu (0x%lx)", v, hex);
      return;
    }
    case kClassFloat:
    case kClassDouble: {
      double d = 0;
      if (value_class == kClassFloat) {
        d = FloatToDouble(ReadWidth(value, 4));
      } else if (InRegister(value)) {
        const uint32_t low = RegisterCopy(value.location);
        const uint32_t high = RegisterCopy(RegisterOfWord(value, 1));
        d = DoubleFromBits(static_cast<uint64_t>(high) << 32 | low);
      } else {
        const uint32_t address = ObjectAddress(value);
        const uint32_t low = ReadTargetWord(address);
        const uint32_t high = ReadTargetWord(address + 4);
        d = DoubleFromBits(static_cast<uint64_t>(high) << 32 | low);
      }
      if (ValueReadsFailed()) return;
      char text[kDoubleTextSize];
      FormatDouble(d, text, sizeof text, value_class == kClassFloat ? 6 : 15);
      OutText(text);
      return;
    }
    case kClassLong8:
    case kClassUlong8: {
      // The whole value; a bit field of such a type is read like one of int.
      const bool is_signed = value_class == kClassLong8;
      uint64_t v;
      if (field) {
        const uint32_t bits = ReadBitField(value);
        v = is_signed ? static_cast<uint64_t>(static_cast<int64_t>(
                            static_cast<int32_t>(SignExtend(bits, field_width))))
                      : bits;
      } else {
        v = ReadWide(value, is_signed);
      }
      if (mode == kPrintCompact) {
        OutWide(v, is_signed, DefaultRadix == 10 ? 10 : 16);
        return;
      }
      OutWide(v, is_signed, 10);
      OutText(" (0x");
      OutWide(v, false, 16);
      Out(')');
      return;
    }
    default: AbortInternalError();
  }
}

// --- Enums ---

// A counted name at the cursor: 0x82, a length byte and the characters.
bool ReadCountedName(vsupport::ByteCursor& c, std::span<const uint8_t>* name) {
  if (c.U8() != kCountedName) return false;
  const uint8_t length = c.U8();
  *name = c.Bytes(length);
  return c.Ok();
}

// The name of the first enumerator of the record with value v: true with the name.
bool FindEnumerator(TypeIndex type, uint32_t v, std::span<const uint8_t>* name) {
  uint32_t size = 0;
  const uint8_t* record = TypeRecordBytes(ResolveTypeIndex(type), &size);
  if (!record || size == 0 || record[0] != kTagEnum) return false;
  vsupport::ByteCursor c(record, size);
  c.Skip(1);
  vsupport::ByteCursor peek = c;
  if (peek.U8() == kTypeEntry) c.Skip(5);  // the underlying type
  std::span<const uint8_t> tag;
  if (!ReadCountedName(c, &tag)) return false;
  while (!c.AtEnd()) {
    std::span<const uint8_t> text;
    if (!ReadCountedName(c, &text)) return false;
    const uint8_t form = c.U8();
    uint32_t number = form;
    if (form == kNumber8)
      number = c.U8();
    else if (form == kNumber16)
      number = c.U16();
    else if (form == kNumber32)
      number = c.U32();
    if (!c.Ok()) return false;
    if (number == v) {
      *name = text;
      return true;
    }
  }
  return false;
}

void PrintEnum(const ValueRecord& value, TypeIndex type, uint16_t mode) {
  TypeIndex underlying = kNoType;
  const uint8_t* tag = nullptr;
  uint8_t tag_length = 0;
  ReadEnumRecord(type, &underlying, &tag, &tag_length);
  const TypeIndex base = underlying == kNoType ? kBaseInt : ResolveTypeIndex(underlying);
  const uint32_t code = base < 256 ? base & 0x0F : kCodeInt;
  uint32_t v;
  BeginValueReads();
  if (value.bit_field) {
    v = ReadBitField(value);
    if (code == kCodeChar || code == kCodeShort || code == kCodeInt)
      v = SignExtend(v, value.bit_field >> 8);
  } else if (code == kCodeChar || code == kCodeUchar) {
    v = ReadWidth(value, 1);
    if (code == kCodeChar) v = SignExtend(v, 8);
  } else if (code == kCodeShort || code == kCodeUshort) {
    v = ReadWidth(value, 2);
    if (code == kCodeShort) v = SignExtend(v, 16);
  } else {
    v = ReadWidth(value, 4);
  }
  if (ValueReadsFailed()) return;
  if (InspectRequest.mode == kInspectNone) {
    InspectRequest.mode = kInspectScalar;
    InspectRequest.word = static_cast<uint16_t>(base);
    InspectRequest.value = value;
  }
  std::span<const uint8_t> name;
  if (FindEnumerator(type, v, &name)) {
    for (uint8_t c : name) Out(c);
    if (mode == kPrintCompact) return;
    Out(' ');
  }
  OutFormat(" (%ld)", v);
}

// --- Aggregates ---

void PrintCompact(ValueRecord* value);

void PrintArray(const ValueRecord& value, TypeIndex type) {
  uint32_t size_field = 0;
  TypeIndex element = kNoType;
  ReadArrayRecord(type, &size_field, &element);
  const uint32_t element_size = element == kNoType ? 0 : TypeSize(element);
  // An element size of 0 gives no elements (it never divides).
  uint32_t count = 0;
  uint32_t total = size_field;
  if (ObjectFormatKind == kObjectFormatElf) {
    count = size_field;
    total = size_field * element_size;
  } else if (element_size) {
    count = size_field / element_size;
  }
  if (InspectRequest.mode == kInspectNone) {
    InspectRequest.mode = kInspectArray;
    InspectRequest.value = value;
    InspectRequest.total_size = total;
    InspectRequest.element_size = element_size;
  }
  const uint32_t address = ObjectAddress(value);
  if (element_size == 1 && ResolveTypeIndex(element) != (kBaseTypeMark | kCodeBool)) {
    if (count)
      PrintString(address, count);
    else
      OutText("\"\"");
    return;
  }
  if (PrintLineFull()) return;
  Out('{');
  for (uint32_t i = 0; i < count; ++i) {
    if (PrintLineFull()) return;
    if (i) Out(',');
    ValueRecord item = value;
    item.kind &= kValueStorageMask;
    item.type = element;
    item.bit_field = 0;
    item.immediate = 0;
    if (AggregateInRegisters(value)) {
      PlaceInRegisters(&item, value, i * element_size, element_size, 0);
    } else {
      if (item.kind == kValueNone || item.kind == kValueRegister) {
        item.kind = kValueAbsolute;
        item.location = address;
      }
      item.location += i * element_size;
    }
    PrintCompact(&item);
  }
  if (PrintLineFull()) return;
  Out('}');
}

// The member value of a walked member.
ValueRecord MemberValue(const ValueRecord& aggregate, const MemberInfo& member) {
  ValueRecord item = aggregate;
  item.kind &= kValueStorageMask;
  if (member.is_static) {
    item.kind = kValueStatic;
    item.location = member.static_address;
    item.base_register = 0;
    item.type = member.type;
    item.bit_field = member.bit_field;
  } else if (AggregateInRegisters(aggregate)) {
    item.type = member.type;
    PlaceInRegisters(&item, aggregate, member.offset, TypeSize(member.type), member.bit_field);
  } else {
    if (item.kind == kValueNone || item.kind == kValueRegister) {
      item.kind = kValueAbsolute;
      item.location = ObjectAddress(aggregate);
    }
    item.location += member.offset;
    item.type = member.type;
    item.bit_field = member.bit_field;
  }
  item.immediate = 0;
  return item;
}

void PrintStruct(const ValueRecord& value, TypeIndex type) {
  AggregateHeader header;
  ReadAggregateHeader(type, &header);
  const bool fill = InspectRequest.mode == kInspectNone;
  if (fill) {
    InspectRequest.mode = kInspectStruct;
    InspectRequest.value = value;
    InspectRequest.members = {type, header.list};
    InspectRequest.word = static_cast<uint16_t>(header.count);
  }
  uint16_t shown = 0;
  bool full = PrintLineFull();
  if (!full) Out('{');
  MemberInfo member;
  for (uint32_t n = 0; WalkToMember(type, n, &member); ++n) {
    if (member.name_length == 0) continue;  // unnamed members (anonymous unions and structs)
    ++shown;
    if (full || (full = PrintLineFull())) continue;
    if (shown > 1) Out(',');
    if (member.base_tag) {
      for (uint8_t i = 0; i < member.base_tag_length; ++i) Out(member.base_tag[i]);
      OutText("::");
    }
    for (uint8_t i = 0; i < member.name_length; ++i) Out(member.name[i]);
    Out('=');
    if ((full = PrintLineFull())) continue;
    ValueRecord item = MemberValue(value, member);
    PrintCompact(&item);
  }
  AbortOnTypeRecordError();
  if (fill) InspectRequest.count = shown;
  if (!full && !PrintLineFull()) Out('}');
}

// --- The value walk ---

// A reference stands for the object it refers to.
void FollowReferences(ValueRecord* value) {
  for (int depth = 0; depth < kMaxTypeDepth; ++depth) {
    const TypeIndex t = ResolveTypeIndex(value->type);
    uint8_t kind = 0;
    TypeIndex target = kNoType;
    if (t < kFirstSlotType || !ReadPointerRecord(t, &kind, &target) ||
        kind != kPointerKindReference)
      return;
    const uint32_t referenced = InRegister(*value) ? RegisterCopy(value->location)
                                : (value->kind & kValueAddressHeld)
                                    ? value->immediate
                                    : ReadTargetWord(ObjectAddress(*value));
    value->kind = kValueAbsolute;
    value->location = referenced;
    value->type = target;
    value->bit_field = 0;
    value->immediate = 0;
  }
  AbortInternalError();
}

bool IsPointerLike(int type_class) {
  return type_class >= 0 && (type_class & kPointerBits) && type_class != kTypeClassBitField;
}

void Print(ValueRecord* value, uint16_t mode) {
  if (g_print.depth > kMaxPrintDepth) return;
  ++g_print.depth;
  ValueRecord v = *value;
  if ((v.kind & kValueStorageMask) == kValueUnavailable) {
    // No value at this PC: shown as a watch out of scope is.
    OutText("????");
    --g_print.depth;
    return;
  }
  FollowReferences(&v);
  const int type_class = TypeClass(v.type);
  const TypeIndex type = ResolveTypeIndex(v.type);
  if (LastInspectedItem.register_number == kNoInspectedItem) {
    LastInspectedItem.in_register = InRegister(v);
    LastInspectedItem.register_number = LastInspectedItem.in_register
                                            ? static_cast<uint16_t>(v.location)
                                            : static_cast<uint16_t>(0);
    LastInspectedItem.address = LastInspectedItem.in_register ? 0 : ObjectAddress(v);
  }
  if (type_class == kTypeClassFunction) {
    if (InspectRequest.mode == kInspectNone) {
      InspectRequest.mode = kInspectScalar;
      InspectRequest.value = v;
    }
    OutFormat("fnction @%lx", ObjectAddress(v));
  } else if (type_class == kTypeClassEnum) {
    PrintEnum(v, type, mode);
  } else if (IsPointerLike(type_class)) {
    const bool aggregate = type_class == kTypeClassAggregate;
    if (!(aggregate && mode == kPrintCompact)) {
      uint32_t pointer;
      BeginValueReads();
      if (aggregate)
        pointer = ObjectAddress(v);
      else if (v.kind & (kValueAddressHeld | kValueScalarHeld))
        pointer = v.immediate;
      else if (InRegister(v))
        pointer = RegisterCopy(v.location);
      else
        pointer = ReadTargetWord(ObjectAddress(v));
      if (ValueReadsFailed()) {
        --g_print.depth;
        return;
      }
      Out(aggregate ? '@' : '*');
      OutFormat("%08lX", pointer);
      if (!aggregate) {
        const bool string = type_class & 0x100;
        if (InspectRequest.mode == kInspectNone) {
          InspectRequest.mode = kInspectPointer;
          InspectRequest.value = v;
          InspectRequest.count = string && pointer ? StringLength(pointer) : 1;
        }
        if (string && pointer) {
          Out(' ');
          PrintString(pointer, 0);
        }
      } else {
        Out(' ');
      }
    }
    if (aggregate) {
      uint32_t size_field = 0;
      TypeIndex element = kNoType;
      if (ReadArrayRecord(type, &size_field, &element))
        PrintArray(v, type);
      else
        PrintStruct(v, type);
    }
  } else {
    // Scalars; bit fields of int take the field's mask.
    uint32_t int_mask = 0xFFFFFFFFu;
    uint32_t code = static_cast<uint32_t>(type_class) & 0x0F;
    if (v.bit_field && code == kCodeInt) {
      const uint32_t width = v.bit_field >> 8;
      int_mask = WidthMask(width);
      uint32_t field = ReadBitField(v);
      field = SignExtend(field, width);
      v.immediate = field;
      v.kind |= kValueScalarHeld;
      v.bit_field = 0;
    }
    if (InspectRequest.mode == kInspectNone) {
      InspectRequest.mode = kInspectScalar;
      InspectRequest.value = v;
    }
    PrintScalar(v, ValueClass(code), mode, int_mask);
  }
  --g_print.depth;
}

void PrintCompact(ValueRecord* value) { Print(value, kPrintCompact); }

}  // namespace

int ValueClass(uint32_t code) {
  static constexpr int kClasses[16] = {kClassChar,  kClassShort,
                                       kClassInt,   kClassLong8,
                                       kClassUchar, kClassUshort,
                                       kClassUint,  kClassUlong8,
                                       kClassFloat, kClassDouble,
                                       0,           0,
                                       0,           0,
                                       kClassBool,  kClassVoid};
  const int value_class = code < 16 ? kClasses[code] : 0;
  if (value_class == 0) AbortInternalError();
  return value_class;
}

bool PrintLineFull() {
  if (g_print.emitted >= kLineCharacters) return true;
  if (LineCapture.pointer) return LineCapture.count >= ScreenColumns - 1;
  return CurrentRegion == kRegionConsole && ConsoleEcho && CursorColumn >= ScreenColumns;
}

void BeginOutputCapture(CaptureLine& line) {
  line[0] = '\0';
  LineCapture.pointer = line;
  LineCapture.count = 0;
  CommandError = 0;
  InspectRequest.mode = kInspectNone;
  LastInspectedItem.register_number = kNoInspectedItem;
}

void EndOutputCapture() {
  if (!LineCapture.pointer) return;
  *LineCapture.pointer = '\0';
  LineCapture.pointer = nullptr;
  LineCapture.count = 0;
}

void PrintValue(ValueRecord* value, uint16_t mode) {
  if (mode == kPrintFetch) {
    FetchValue(value);
    return;
  }
  // Reads made for printing leave no access error behind; an abort meanwhile puts the
  // printer's words back on its way to the restart point.
  struct Guard {
    uint16_t saved_error = TargetAccessError;
    bool outermost = g_print.depth == 0;
    ~Guard() {
      TargetAccessError = saved_error;
      if (outermost) g_print.depth = 0;
    }
  } guard;
  TargetAccessError = 0;
  if (guard.outermost) g_print.emitted = 0;
  Print(value, mode);
}

void ResetValuePrinting() {
  InspectRequest = {};
  LastInspectedItem = {0, false, kNoInspectedItem};
  g_print = {0, 0};
}
