// The disassembler's services over the target access layer and the register copy.
#include "target/access/target_access.h"
#include "target/disasm/disasm_services.h"
#include "target/registers/register_table.h"

namespace {
uint16_t TargetReadFailedWord() { return TargetReadFailed; }
uint32_t RegisterSlotValue(int slot) {
  return slot >= 0 && slot < kRegisterValueCount ? RegisterValues[slot] : 0;
}
}  // namespace

extern const DisassemblerServices kTargetDisasmServices;
constexpr DisassemblerServices kTargetDisasmServices = {
    .read_target_half = ReadTargetHalf,
    .target_read_failed = TargetReadFailedWord,
    .begin_target_read = BeginTargetReadHook,
    .register_value = RegisterSlotValue,
};
