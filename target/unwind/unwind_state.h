// The stack unwinder's state: the frame being walked (PC, SP, FP and where its arguments begin),
// the function that holds it (CurrentScope, which the scope searches use for local variables),
// the register values of the selected frame (RegisterVariableTables) and the lines of the last
// back-trace. The walk itself is in backtrace_step.h, the prologue reading in prologue_decode.h.
//
// The unwinder reads code and stack words through the memory-map check without leaving an
// access error behind: a look at a frame never turns the next run into a bus error.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_records.h"

// CurrentScope.at_entry bits.
inline constexpr uint16_t kAtFunctionEntry = 1;  // the frame PC is the function's first instruction
inline constexpr uint16_t kPrintingArguments = 0x8000;  // a back-trace line prints the arguments

// The function of the frame the last walk step found.
struct CurrentScopeState {
  uint32_t function_start = 0;
  uint16_t at_entry = 0;
  uint16_t parameter_count = 0;
  uint32_t function_type = 0;  // 0 when none or no type record
  // The frame base of the local variables: the argument base of the frame FindFrameForFunction
  // found, or of the frame whose arguments a back-trace line prints.
  uint32_t frame_base = 0;
};

inline constexpr int kUnwindRegisters = 32;

// Each general register's value in the selected frame and the address where an inner frame saved
// it (0: not saved, the value is the live register's).
struct RegisterVariableTablesType {
  uint32_t values[kUnwindRegisters] = {};
  uint32_t saved_at[kUnwindRegisters] = {};
};

inline constexpr int kBacktraceLines = 159;
inline constexpr int kCodeCacheSlots = 256;  // half-words of code kept during one walk

// The unwinder's one state record; its words are reached through the references below.
struct UnwindStateType {
  uint32_t FramePc = 0;
  // The PC of the frame the last frame search found (the live PC after a set-up): a search
  // leaves FramePc at that frame's caller.
  uint32_t SelectedPc = 0;
  uint32_t FrameSp = 0;
  uint32_t FrameFp = 0;
  uint32_t ArgumentBase = 0;    // where the frame's arguments begin
  uint16_t ReturnSlotSize = 4;  // 8 for tool chain 1 with a frame register set up
  uint16_t BacktraceStop = 0;   // the walk reached main or cannot go on
  CurrentScopeState CurrentScope;
  RegisterVariableTablesType RegisterVariableTables;
  char BacktraceLineBuffer[kBacktraceLines][kBacktraceLineSize] = {};
  uint16_t BacktraceLineCount = 0;
  // The registers whose save DecodePrologue recorded for the frame it decodes (a bit each).
  uint32_t recorded_saves = 0;
  // The code half-words read since the last set-up (direct-mapped by address).
  struct CodeCacheSlot {
    bool used = false;
    uint32_t address = 0;
    uint16_t value = 0;
  } code_cache[kCodeCacheSlots];
};

extern UnwindStateType UnwindState;

inline uint32_t& FramePc = UnwindState.FramePc;
inline uint32_t& FrameSp = UnwindState.FrameSp;
inline uint32_t& FrameFp = UnwindState.FrameFp;
inline uint32_t& ArgumentBase = UnwindState.ArgumentBase;
inline uint16_t& ReturnSlotSize = UnwindState.ReturnSlotSize;
inline uint16_t& BacktraceStop = UnwindState.BacktraceStop;
inline CurrentScopeState& CurrentScope = UnwindState.CurrentScope;
inline RegisterVariableTablesType& RegisterVariableTables = UnwindState.RegisterVariableTables;
inline auto& BacktraceLineBuffer = UnwindState.BacktraceLineBuffer;
inline uint16_t& BacktraceLineCount = UnwindState.BacktraceLineCount;

// The whole record back to its start values (ResetModuleState).
void ResetUnwinder();

// Frame PC := PC, frame SP := r3, frame FP := the FrameConvention register, the register tables
// from the registers with no saves recorded.
void SetupUnwind();
// The 32-bit target word at frame SP + 4 x index (all ones when it cannot be read).
uint32_t ReadFrameWord(uint32_t index);
uint32_t GetFramePc();

// The back-trace and the frame search are off: at assembler level (CompilerKind 16) and while
// the target runs in the background.
bool UnwinderOff();

// Target reads inside the memory map that leave TargetAccessError as it was; false when the
// address lies outside the map or the read failed.
bool UnwindReadHalf(uint32_t address, uint16_t* value);
bool UnwindReadWord(uint32_t address, uint32_t* value);
// A half-word of code: the same read, kept for the rest of the walk (a back-trace through a
// recursion reads the same prologue again for every frame). SetupUnwind forgets what it kept.
bool UnwindCodeHalf(uint32_t address, uint16_t* value);
