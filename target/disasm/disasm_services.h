// What the disassembler needs from the rest of the system: target memory reads, the register
// copy and symbol lookups. The target access layer, the register engine and the symbol tables
// fill these slots at start-up; a null slot means the service is absent (memory then reads as
// unreadable, and no register-based or symbol annotation is made).
#pragma once
#include <cstddef>
#include <cstdint>

// A symbol or variable found by one of the address lookups.
struct DisasmSymbol {
  const char* name;  // NUL-terminated; must stay valid until the disassembly call returns
  uint32_t address;  // start address (for a register variable: its register number)
  uint32_t handle;   // the symbol tables' own name handle, passed back to format_address_label
};

struct DisassemblerServices {
  // ReadTargetHalf: one halfword of target memory (little-endian); may set TargetAccessError.
  uint16_t (*read_target_half)(uint32_t address);
  // The target layer's TargetReadFailed word: nonzero once the driver reported unreadable memory.
  uint16_t (*target_read_failed)();
  // BeginTargetReadHook, called before the CALLT table is read.
  void (*begin_target_read)();
  // A slot of RegisterValues: 0-31 general registers, 32 PC, 33 + n system register n.
  uint32_t (*register_value)(int slot);
  // FindSymbolBelow + SymbolBySortedPosition: the nearest global symbol at or below `address`.
  bool (*nearest_global_symbol)(uint32_t address, DisasmSymbol* found);
  // FindStaticVariableAt (pc, address).
  bool (*static_variable_at)(uint32_t pc, uint32_t address, DisasmSymbol* found);
  // FindLocalVariable (pc, value, selector): selector 129 a static variable at or below
  // `value`, 0-31 the register variable living in that register.
  bool (*local_variable)(uint32_t pc, uint32_t value, uint16_t selector, DisasmSymbol* found);
  // FormatAddressLabel: the label of `symbol` with `offset` (NUL-terminated, bounded by `size`).
  // Null: the plain form, the name followed by "+" and the hexadecimal offset when nonzero.
  void (*format_address_label)(const DisasmSymbol& symbol, uint32_t offset, char* label,
                               size_t size);
  // SymbolLabelForAddress (address, allow offset): the label, or null when there is none.
  const char* (*symbol_label_for_address)(uint32_t address, bool allow_offset);
};

extern DisassemblerServices DisasmServices;

// RegisterValues slots the disassembler reads.
constexpr int kRegisterSlotGp = 4;
constexpr int kRegisterSlotCtbp = 33 + 20;

// Wrappers over the slots with the "absent" defaults.
uint16_t DisasmReadHalf(uint32_t address);
bool DisasmReadFailed();
