// Wiring of the stack unwinder into the engine and the symbol tables.
#include "target/unwind/unwind_services.h"

#include <cstring>

#include "engine/command_table.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/storage/scopes.h"
#include "target/registers/register_table.h"
#include "target/unwind/backtrace_list.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/unwind_state.h"

namespace {

constexpr uint8_t kBacktraceToken = 0xA9;  // K

// The scope of a PC on the call chain. While a back-trace line prints its arguments the frame
// is the one being printed; otherwise the frame search walks to the function holding the PC,
// with the shared text buffers kept.
uint32_t ScopeOnCallChain(uint32_t pc) {
  if (CurrentScope.at_entry & kPrintingArguments) return FindScopeAtAddress(pc);
  char saved_line[kCommandLineBufferSize];
  char saved_input[kPendingInputBufferSize];
  std::memcpy(saved_line, CommandLineBuffer, sizeof saved_line);
  std::memcpy(saved_input, PendingInputBuffer, sizeof saved_input);
  const uint32_t scope = FindFrameForFunction(pc);
  std::memcpy(CommandLineBuffer, saved_line, sizeof saved_line);
  std::memcpy(PendingInputBuffer, saved_input, sizeof saved_input);
  return scope;
}

// At a function's first instruction the parameters are still where the caller put them: the
// first ones in r6 to r9, the rest from the frame base.
bool FramePassesRegisterParameters() { return (CurrentScope.at_entry & kAtFunctionEntry) != 0; }

uint32_t SelectedFrameBase() { return CurrentScope.frame_base; }

// Without a frame search (at assembler level, while the target runs) the selected frame is the
// innermost one: its registers are the live ones and none is saved in memory.
uint32_t SelectedFrameRegister(uint32_t register_number) {
  if (register_number >= kUnwindRegisters) return 0;
  if (UnwinderOff()) return RegisterValues[register_number];
  return RegisterVariableTables.values[register_number];
}

uint32_t SelectedFrameSaveAddress(uint32_t register_number) {
  if (register_number >= kUnwindRegisters || UnwinderOff()) return 0;
  return RegisterVariableTables.saved_at[register_number];
}

uint32_t QuietStepToCaller() { return static_cast<uint32_t>(StepToCaller()); }

// The frame whose arguments a back-trace line prints, else the frame the last search found; the
// live PC without a frame search.
uint32_t SelectedFramePc(bool* innermost) {
  const uint32_t live = RegisterValues[kRegisterSlotPc];
  const uint32_t pc = UnwinderOff()                                  ? live
                      : (CurrentScope.at_entry & kPrintingArguments) ? FramePc
                                                                     : UnwindState.SelectedPc;
  *innermost = pc == live;
  return pc;
}

}  // namespace

void InstallUnwinder() {
  SetCommandHandler(kBacktraceToken, BacktraceCommand);
  FrameScopes.scope_at_pc = ScopeOnCallChain;
  FrameScopes.register_parameters = FramePassesRegisterParameters;
  FrameScopes.frame_base = SelectedFrameBase;
  FrameScopes.register_value = SelectedFrameRegister;
  FrameScopes.register_save_address = SelectedFrameSaveAddress;
  FrameScopes.step_to_caller = QuietStepToCaller;
  FrameScopes.read_frame_word = ReadFrameWord;
  FrameScopes.frame_pc = SelectedFramePc;
}
