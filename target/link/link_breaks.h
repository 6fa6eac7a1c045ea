// Break instructions and running: the two break tables of the link, planting and restoring the
// break half-words around every go and step, the successors of the instruction at the PC for a
// single step, the break byte that reports a stop, go/step and the break signal.
//
// Software breakpoints live in target memory only while the target runs: they are planted just
// before it starts and the originals are written back as soon as it stops. Each entry learns its
// original before its first plant, and a planted entry (also one whose plant or restore did not
// complete) keeps it until it has been written back, whatever failed in between.
#pragma once
#include <cstdint>

// Break bytes from the monitor.
inline constexpr uint8_t kBreakByteHardware = 251;
inline constexpr uint8_t kBreakByteException = 252;
inline constexpr uint8_t kBreakByteTrap = 253;
inline constexpr uint8_t kBreakByteSignal = 254;
inline constexpr uint8_t kBreakByteInstruction = 255;

// RemoveLinkBreaks' result when no entry of that kind has the address.
inline constexpr int32_t kLinkBreakNotFound = 512;

// Lookups search from entry 31 down and return the index or -1.
int FindLinkBreakByAddress(uint32_t address);
// Kind 0 finds a free entry (one whose original is not still in target memory).
int FindLinkBreakByKind(uint32_t kind);
int FindLinkBreak(uint32_t kind, uint32_t address);
// The highest free entry takes kind and address; false when the table is full.
bool AddLinkBreak(uint32_t address, uint32_t kind);
// Kinds 1 and 4: frees the entry of that kind and address (kLinkBreakNotFound when none).
// Kind 2: frees the step entries of the last ComputeStepTargets.
int32_t RemoveLinkBreaks(uint32_t address, uint32_t kind);
// All entries of both tables become free (planted originals are kept until written back).
void ClearLinkBreakTables();
// True while some break half-word is still in target memory.
bool LinkBreaksPlanted();
// The host wrote [address, address + length): the originals known there must be read again
// before the next plant. Planted entries keep theirs (they are still to be written back).
void ForgetBreakOriginals(uint32_t address, uint32_t length);
// After a new connection, every original not planted is read again before its next plant.
void ForgetAllBreakOriginals();

// mode 1 go, 2 step.
int32_t PlantBreakInstructions(int mode);
// Writes back every planted original (after a stop, and after a reconnect).
int32_t RestoreBreakInstructions(int mode);

// Successor addresses of one instruction, as ComputeStepTargets finds them.
struct StepTargetSet {
  int count = 0;
  uint32_t target[2] = {0, 0};
};
// Reads the half-word at `address` (for SWITCH, CALLT and DISPOSE); returns false on failure.
using StepMemoryReader = bool (*)(void* context, uint32_t address, uint32_t size, uint32_t* value);
// Decodes the instruction `h | h2 << 16` at `pc` with the registers of `slots` (the register
// cache layout: r0..r31, PC, system registers).
StepTargetSet DecodeStepTargets(uint32_t pc, uint32_t instruction, const uint32_t* slots,
                                StepMemoryReader read, void* context);
// Reads the instruction at the cached PC, decodes it and enters each target as a step entry.
// 17 (without touching LinkError) when the table has no room for them.
int32_t ComputeStepTargets();

// Looks for the break byte of a stop; *status := LinkStatus.
int32_t PollBreakStatus(uint32_t* status);
// mode 1 go (returns when the target runs), 2 single step (waits for the stop, 19 after 3000 ms).
int32_t ZvnRun(int mode);
// Before the link is closed while the target runs with break instructions in its memory: stops
// it, writes every original back and lets it run on from where it was (it stays stopped after
// an exception of its own), so that the program goes on with its own code and a later session
// finds it unchanged. Nothing happens while nothing is planted.
int32_t ReleaseRunningTarget();
// The break signal, once per run.
int32_t LinkSendBreak();
