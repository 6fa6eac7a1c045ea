// The disassembler's services over the target access layer, the register copy and the run state.
// The access error a read sets is the target layer's word: the read reports it to the
// disassembler in its result and puts the word back as it found it.
#include "target/access/target_access.h"
#include "target/disasm/disasm_services.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"

namespace {
bool ReadHalfForDisassembly(uint32_t address, uint16_t* value) {
  const uint16_t saved = TargetAccessError;
  TargetAccessError = 0;
  *value = ReadTargetHalf(address);
  const bool read = TargetAccessError == 0;
  TargetAccessError = saved;
  return read;
}
uint16_t TargetReadFailedWord() { return TargetReadFailed; }
uint32_t RegisterSlotValue(int slot) {
  return slot >= 0 && slot < kRegisterValueCount ? RegisterValues[slot] : 0;
}
bool TargetRuns() { return (TargetRunState & kRunStateRunning) != 0; }
}  // namespace

extern const DisassemblerServices kTargetDisasmServices;
constexpr DisassemblerServices kTargetDisasmServices = {
    .read_target_half = ReadHalfForDisassembly,
    .target_read_failed = TargetReadFailedWord,
    .begin_target_read = BeginTargetReadHook,
    .register_value = RegisterSlotValue,
    .target_runs = TargetRuns,
};
