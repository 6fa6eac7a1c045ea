// The disassembler's service slots: target memory and registers serve from the start, the
// symbol lookups once the symbol tables fill them.
#include "target/disasm/disasm_services.h"

#include "target/access/target_access.h"
#include "target/registers/register_table.h"

namespace {
uint16_t TargetReadFailedWord() { return TargetReadFailed; }
uint32_t RegisterSlotValue(int slot) {
  return slot >= 0 && slot < kRegisterValueCount ? RegisterValues[slot] : 0;
}
}  // namespace

// The target access layer and the register engine serve from the start; the symbol lookups
// are filled in by the symbol tables.
DisassemblerServices DisasmServices = {ReadTargetHalf,
                                       TargetReadFailedWord,
                                       BeginTargetReadHook,
                                       RegisterSlotValue,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};

uint16_t DisasmReadHalf(uint32_t address) {
  return DisasmServices.read_target_half ? DisasmServices.read_target_half(address) : 0xFFFF;
}

// Without a memory reader nothing can be read, which the fetch treats as a failed read.
bool DisasmReadFailed() {
  if (!DisasmServices.read_target_half) return true;
  return DisasmServices.target_read_failed && DisasmServices.target_read_failed() != 0;
}
