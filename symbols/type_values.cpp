// Member selection and indexing over the type records; pointers are read from target memory.
#include "symbols/type_values.h"

#include "engine/settings/settings.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/type_records.h"
#include "target/access/target_access.h"

// Works out where a typed value lives and turns it into one of its parts. SelectMember and
// IndexValue change the caller's ValueRecord in place: they replace its type and move its
// location, so steps can be chained. Values in memory go through ValueAddress, while GCC
// aggregates held in registers go through PlaceInRegisters, which maps byte offsets to registers.
// PlaceParameterValue moves a parameter to its place at function entry before such steps are
// taken. Target memory is read just where a pointer or an indirect parameter has to be followed.
uint32_t ValueAddress(const ValueRecord& value) {
  switch (value.kind & kValueStorageMask) {
    case kValueFrame: {
      uint32_t base = FrameScopes.frame_base();
      // The register is stored plus one, so that 0 can mean none: 6 names register 5.
      if (ObjectFormatKind == kObjectFormatElf && value.base_register)
        base = FrameScopes.register_value(value.base_register - 1);
      // Unsigned addition wraps, so offsets below the base work: 0x1000 + 0xFFFFFFFC is 0xFFC.
      return base + value.location;
    }
    case kValueStatic:
      // Statics of some tool chains are relative to a register.
      if (CompilerKind == 3 && value.base_register)
        return value.location + FrameScopes.register_value(value.base_register);
      return value.location;
    // For a register variable this is the register's number and no address, so callers test for
    // that kind first.
    default: return value.location;
  }
}

bool AggregateInRegisters(const ValueRecord& value) {
  // The type is not looked at: callers have to know already that the value is an aggregate or
  // array.
  return (value.kind & kValueStorageMask) == kValueRegister && CompilerKind == kCompilerKindGnu;
}

uint32_t RegisterOfWord(const ValueRecord& value, uint32_t word) {
  // Stored plus one, as above: with location 3 and base register 6, word 1 is in register 5; with
  // 0 it is in register 4.
  if (word == 1 && value.base_register != 0) return value.base_register - 1;
  return value.location + word;
}

void PlaceInRegisters(ValueRecord* item, const ValueRecord aggregate, uint32_t offset,
                      uint32_t size, uint32_t bit_field) {
  // `aggregate` is a copy because callers pass the same record as `item`, whose fields are
  // overwritten below.
  const uint32_t first = RegisterOfWord(aggregate, offset / 4);
  const uint32_t second = RegisterOfWord(aggregate, offset / 4 + 1);
  item->kind = kValueRegister;
  item->location = first;
  item->base_register = second == first + 1 ? 0 : second + 1;
  // In bit_field the width stands above the low byte and the start bit in it. Two bytes at offset
  // 6 lie in word 1 from bit 16, giving 16 << 8 | 16 = 0x1010. A member's own bit field just moves
  // up: 0x0305 at byte 1 becomes 0x030D.
  const uint32_t shift = (offset % 4) * 8;
  if (bit_field)
    item->bit_field = bit_field + shift;
  else if (shift || size < 4)
    item->bit_field = (size >= 4 ? 32 - shift : size * 8) << 8 | shift;
  else
    item->bit_field = 0;
}

void PlaceParameterValue(ValueRecord* value, const LocalPlacementState& place) {
  if (CompilerKind != kCompilerKindGnu) {
    if (place.kind == kScopeRegister) {
      value->kind = kValueRegister;
      value->location = place.location;
    }
    return;
  }
  if (place.kind == kScopeRegister) {
    value->kind = kValueRegister;
    value->location = place.location;
  } else {
    value->kind = kValueFrame;
    value->location = place.location;
  }
  // Offsets from the frame base; a register named by the debugging information keeps its
  // second word's register.
  value->base_register = place.kind == kScopeRegister ? place.second_register : 0;
  // The place holds the aggregate's address, not its bytes. Outside registers base_register is 0
  // by now, so ValueAddress counts from the frame base.
  if (place.indirect) {
    const uint32_t address = value->kind == kValueRegister
                                 ? FrameScopes.register_value(value->location)
                                 : ReadTargetWord(ValueAddress(*value));
    value->kind = kValueAbsolute;
    value->location = address;
  }
}

int SelectMember(ValueRecord* value, const char* name) {
  AggregateHeader header;
  // Nothing has been written to `value` yet, so a failed search leaves it as it was.
  if (!ReadAggregateHeader(value->type, &header) || header.count == 0) return 0;
  MemberInfo member;
  if (!FindMemberByName(value->type, name, &member)) return 0;
  value->type = member.type;
  value->bit_field = member.bit_field;
  if (member.is_static) {
    value->kind = kValueStatic;
    value->location = member.static_address;
  } else if (AggregateInRegisters(*value)) {
    PlaceInRegisters(value, *value, member.offset, TypeSize(member.type), member.bit_field);
  } else {
    value->location += member.offset;
  }
  return 1;
}

int IndexValue(ValueRecord* value, int32_t i) {
  const TypeIndex t = ResolveTypeIndex(value->type);
  uint32_t size_field = 0;
  TypeIndex element = kNoType;
  if (ReadArrayRecord(t, &size_field, &element)) {
    if (element == kNoType) return 0;
    // Still a located object: only the fetched-value bits go.
    value->kind &= kValueStorageMask;
    // An index of -1 with 4-byte elements wraps to 0xFFFFFFFC, which moves the location back by 4.
    const uint32_t element_size = TypeSize(element);
    if (AggregateInRegisters(*value))
      PlaceInRegisters(value, *value, static_cast<uint32_t>(i) * element_size, element_size, 0);
    else
      value->location += static_cast<uint32_t>(i) * element_size;
    value->type = element;
    return 1;
  }
  uint8_t kind = 0;
  TypeIndex target = kNoType;
  if (ReadPointerRecord(t, &kind, &target)) {
    if (kind == kPointerKindReference || target == kNoType) return 0;
  } else if (t < 256 && (t & kPointerBits)) {
    target = t & ~kPointerBits;
  } else {
    return 0;
  }
  // The pointer's own value comes from the record, a register or memory. It has to be fetched
  // before kind and location are overwritten, since ValueAddress needs both.
  uint32_t pointer;
  if (value->kind & (kValueAddressHeld | kValueScalarHeld))
    pointer = value->immediate;
  else if ((value->kind & kValueStorageMask) == kValueRegister)
    pointer = FrameScopes.register_value(value->location);
  else
    pointer = ReadTargetWord(ValueAddress(*value));
  value->kind = kValueAbsolute;
  // A pointer of 0x2000 to 4-byte objects gives 0x200C for element 3.
  value->location = pointer + static_cast<uint32_t>(i) * TypeSize(target);
  value->type = target;
  value->bit_field = 0;
  return 1;
}
