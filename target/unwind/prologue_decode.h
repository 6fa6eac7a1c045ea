// Reading a function's prologue from target memory: how far it moved the stack pointer, where
// it saved the link pointer, the frame register and the other registers. The walk of the
// back-trace (backtrace_step.h) reads the prologue of every frame it passes; the frame search
// records the register saves of every frame it leaves.
//
// How a prologue looks depends on the tool chain (CompilerKind): out-of-line save routines
// reached by JARL disp22, r10 or CALLT, register saves by ST.W after one stack adjustment,
// branches to a shared prologue (-XN), PREPARE (V850E), and GCC's inline prologues (ADD or ADDI
// sp with ST.W saves in between at -O0, PREPARE at -O1 and above). GCC's frame base, to which
// its debugging information relates locals and parameters, is the stack pointer at the
// function's entry; the other tool chains relate them to the stack pointer after the prologue.
#pragma once
#include <cstdint>

// The caller of a frame as far as the walk has found it.
struct CallerFrame {
  uint32_t pc;
  uint32_t sp;
  uint32_t fp;
};

// Modes of DecodePrologueRoutine.
inline constexpr int kRoutineRecordSaves = 0;  // the saves go into RegisterVariableTables
inline constexpr int kRoutineUndo = 1;         // the frame's SP goes back, a saved lp is its PC

// Bounds of the walks: instructions of one prologue or routine, routine calls of a chain,
// branches followed to a shared prologue.
inline constexpr int kMaxPrologueInstructions = 64;
inline constexpr int kMaxRoutineCalls = 8;
inline constexpr int kMaxPrologueBranches = 8;

// The frame PC stands at the function's first instruction: ArgumentBase (the frame SP, which is
// the caller's SP) is moved to where the frame base will lie once the prologue has run, and
// ReturnSlotSize set.
void ReadPrologueAtEntry(uint32_t start);
// The frame PC lies inside the function: the prologue from `start` turns `caller` (set up with
// lp, the frame SP and the frame FP) into the caller's PC, SP and FP; ArgumentBase (set up with
// the frame FP) and ReturnSlotSize follow the tool chain's frame base.
void ReadPrologueInside(uint32_t start, CallerFrame& caller);

// An out-of-line prologue routine. kRoutineRecordSaves: frame.sp is the SP at the routine's
// entry; the saves are recorded and frame.sp moves on by the routine's allocation.
// kRoutineUndo: frame.sp is the SP after the routine; it goes back to the SP at its entry and
// a saved lp becomes frame.pc.
void DecodePrologueRoutine(uint32_t routine, int mode, CallerFrame& frame);
// The register saves of the frame at `frame_pc` in the function at `start`, whose caller's SP
// is `caller_sp`, into RegisterVariableTables (the values the caller's frame sees).
void DecodePrologue(uint32_t frame_pc, uint32_t start, uint32_t caller_sp);
