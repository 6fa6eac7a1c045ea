// What the disassembler needs from the target: memory reads and the register copy. The target
// access layer and the register engine are their owners; the slots stay so that the
// disassembler's tests can put a fake target behind them (test seam). A null slot means the
// service is absent: memory then reads as unreadable, and no register-based annotation is made.
// InstallDefaultServices (system/system_initializer.h) puts the owners back. The symbol lookups of the
// annotations come from the symbol side's table (engine/symbol_services.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/symbol_services.h"

struct DisassemblerServices {
  // ReadTargetHalf: one halfword of target memory (little-endian); may set TargetAccessError.
  uint16_t (*read_target_half)(uint32_t address);
  // The target layer's TargetReadFailed word: nonzero once the driver reported unreadable memory.
  uint16_t (*target_read_failed)();
  // BeginTargetReadHook, called before the CALLT table is read.
  void (*begin_target_read)();
  // A slot of RegisterValues: 0-31 general registers, 32 PC, 33 + n system register n.
  uint32_t (*register_value)(int slot);
};

extern DisassemblerServices DisasmServices;

// The slots filled with the target access layer and the register engine.
extern const DisassemblerServices kTargetDisasmServices;

// RegisterValues slots the disassembler reads.
constexpr int kRegisterSlotGp = 4;
constexpr int kRegisterSlotCtbp = 33 + 20;

// Wrappers over the slots with the "absent" defaults (inline: the fetch calls them for every
// instruction).
inline uint16_t DisasmReadHalf(uint32_t address) {
  return DisasmServices.read_target_half ? DisasmServices.read_target_half(address) : 0xFFFF;
}
// Without a memory reader nothing can be read, which the fetch treats as a failed read.
inline bool DisasmReadFailed() {
  if (!DisasmServices.read_target_half) return true;
  return DisasmServices.target_read_failed && DisasmServices.target_read_failed() != 0;
}
