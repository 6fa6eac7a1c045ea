// ValueRecord: a typed value of the expression evaluator. It has the field layout of
// ScopeRecord, so that a variable's scope record can be copied into it.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct ValueRecord {
  uint16_t kind;       // low byte the storage class of a located object (0 a pure value)
  uint32_t location;   // address (3, 6), frame offset (4), register number (5)
  uint32_t type;       // TypeIndex; 0xFFFFFFFF for untyped literals
  uint32_t bit_field;  // width << 8 | bit position; 0 for plain objects
  uint32_t level;      // the parser's precedence level
  uint32_t immediate;
  uint32_t base_register;
};
#pragma pack(pop)
static_assert(sizeof(ValueRecord) == 26);

constexpr uint16_t kValueNone = 0;
constexpr uint16_t kValueStatic = 3;
constexpr uint16_t kValueFrame = 4;
constexpr uint16_t kValueRegister = 5;
constexpr uint16_t kValueAbsolute = 6;
// A variable that has no value at the frame's PC (outside the range where the debugging
// information places it): printed as "????", never read.
constexpr uint16_t kValueUnavailable = 0x7F;
constexpr uint16_t kValueStorageMask = 0x00FF;
constexpr uint16_t kValueAddressHeld = 0x4000;  // an address value is in `immediate`
constexpr uint16_t kValueScalarHeld = 0x8000;   // a scalar value is in `immediate`
