// What the disassembler needs from the target: memory reads, the register copy and the run
// state. The target access layer, the register engine and the target state are their owners; the
// slots stay so that the disassembler's tests can put a fake target behind them (test seam). A null
// slot means the service is absent: memory then reads as unreadable, no register-based annotation
// is made, and the target counts as stopped.
// InstallDefaultServices (system/system_initializer.h) puts the owners back. The symbol lookups of
// the annotations come from the symbol side's table (engine/symbol_services.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/symbol_services.h"

struct DisassemblerServices {
  // One halfword of target memory (little-endian) into *value, which holds what the target
  // access layer's ReadTargetHalf gives (0xFFFF outside the memory map). False when the address
  // lies outside the map or the driver could not read it; the target's access error word is
  // left as it was before the read.
  bool (*read_target_half)(uint32_t address, uint16_t* value);
  // The target layer's TargetReadFailed word: nonzero once the driver reported unreadable memory.
  uint16_t (*target_read_failed)();
  // BeginTargetReadHook, called before the CALLT table is read.
  void (*begin_target_read)();
  // A slot of RegisterValues: 0-31 general registers, 32 PC, 33 + n system register n.
  uint32_t (*register_value)(int slot);
  // Whether the target runs (TargetRunState): the CALLT table is not read then.
  bool (*target_runs)();
};

extern DisassemblerServices DisasmServices;

// The slots filled with the target access layer and the register engine.
extern const DisassemblerServices kTargetDisasmServices;

// RegisterValues slots the disassembler reads.
constexpr int kRegisterSlotGp = 4;
constexpr int kRegisterSlotCtbp = 33 + 20;

// Wrappers over the slots with the "absent" defaults (inline: the fetch calls them for every
// instruction).
inline bool DisasmReadHalf(uint32_t address, uint16_t* value) {
  if (DisasmServices.read_target_half) return DisasmServices.read_target_half(address, value);
  *value = 0xFFFF;
  return false;
}
// Without the run state the target counts as stopped.
inline bool DisasmTargetRuns() {
  return DisasmServices.target_runs && DisasmServices.target_runs();
}
// Without a memory reader nothing can be read, which the fetch treats as a failed read.
inline bool DisasmReadFailed() {
  if (!DisasmServices.read_target_half) return true;
  return DisasmServices.target_read_failed && DisasmServices.target_read_failed() != 0;
}
