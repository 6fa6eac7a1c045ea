// The disassembler's service slots, all absent until the owning subsystems install theirs.
#include "target/disasm/disasm_services.h"

DisassemblerServices DisasmServices = {};

uint16_t DisasmReadHalf(uint32_t address) {
  return DisasmServices.read_target_half ? DisasmServices.read_target_half(address) : 0xFFFF;
}

// Without a memory reader nothing can be read, which the fetch treats as a failed read.
bool DisasmReadFailed() {
  if (!DisasmServices.read_target_half) return true;
  return DisasmServices.target_read_failed && DisasmServices.target_read_failed() != 0;
}
