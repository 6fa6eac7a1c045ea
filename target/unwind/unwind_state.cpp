// The unwinder's state record, the set-up of a walk from the registers, and its reads of the
// target.
#include "target/unwind/unwind_state.h"

#include "engine/settings/settings.h"
#include "target/access/target_access.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"

UnwindStateType UnwindState;

void ResetUnwinder() { UnwindState = UnwindStateType{}; }

void SetupUnwind() {
  FramePc = RegisterValues[kRegisterSlotPc];
  UnwindState.SelectedPc = FramePc;
  FrameSp = RegisterValues[kRegisterSlotSp];
  FrameFp = FrameConvention < kUnwindRegisters ? RegisterValues[FrameConvention] : 0;
  BacktraceStop = 0;
  for (int r = 0; r < kUnwindRegisters; ++r) {
    RegisterVariableTables.values[r] = RegisterValues[r];
    RegisterVariableTables.saved_at[r] = 0;
  }
  for (auto& slot : UnwindState.code_cache) slot = {};
}

uint32_t ReadFrameWord(uint32_t index) {
  uint32_t word = 0xFFFFFFFF;
  if (!UnwindReadWord(FrameSp + 4 * index, &word)) return 0xFFFFFFFF;
  return word;
}

uint32_t GetFramePc() { return FramePc; }

bool UnwinderOff() {
  return CompilerKind == kCompilerKindAssembler || (TargetRunState & kRunStateRunning) != 0;
}

namespace {

// A read through the access layer whose map check and driver failure are the unwinder's own
// business: the access error word is put back as it was.
template <typename Read>
bool QuietRead(uint32_t address, uint32_t size, Read read) {
  const uint16_t saved = TargetAccessError;
  TargetAccessError = 0;
  bool ok = IsValidTargetRange(address, size);
  if (ok) {
    read();
    ok = TargetAccessError == 0;
  }
  TargetAccessError = saved;
  return ok;
}

}  // namespace

bool UnwindReadHalf(uint32_t address, uint16_t* value) {
  return QuietRead(address, 2, [&] { *value = ReadTargetHalf(address); });
}

bool UnwindReadWord(uint32_t address, uint32_t* value) {
  return QuietRead(address, 4, [&] { *value = ReadTargetWord(address); });
}

bool UnwindCodeHalf(uint32_t address, uint16_t* value) {
  auto& slot = UnwindState.code_cache[(address >> 1) % kCodeCacheSlots];
  if (slot.used && slot.address == address) {
    *value = slot.value;
    return true;
  }
  if (!UnwindReadHalf(address, value)) return false;
  slot = {true, address, *value};
  return true;
}
