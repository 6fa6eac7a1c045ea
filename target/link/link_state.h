// The monitor link's one state record: sticky error, run status, connection facts, the link
// read cache, the register cache, both break tables, the step state and the log switches.
//
// There is one LinkState for the whole run. Its members are reached through the references
// below, by the names the link's code uses throughout (LinkError, LinkStatus, ...). The driver
// API (driver_api.h) is the only way into the link from the rest of the system; tests and the
// link's own files read the record directly.
#pragma once
#include <cstdint>

// Capacities.
inline constexpr int kLinkRegisterSlots = 65;   // r0..r31, PC, system registers 0..31
inline constexpr int kLinkGeneralSlots = 33;    // r0..r31 and PC (wire indexes 0..32)
inline constexpr int kLinkSystemSlots = 32;     // system registers 0..31
inline constexpr int kLinkSystemSlotBase = 33;  // slot of system register 0
inline constexpr int kLinkPcSlot = 32;
inline constexpr int kLinkSpSlot = 3;
inline constexpr int kLinkBreakEntries = 32;
inline constexpr int kLinkBreakSlotsB = 32;
inline constexpr int kLinkCacheLineSize = 16;
inline constexpr int kIdentityBlockSize = 128;
inline constexpr int kRomIdentityTextSize = 128;

// The identity word the monitor must report.
inline constexpr uint32_t kExpectedMonitorIdentity = 0x0850E200;

// System register numbers used by the link.
inline constexpr int kSysEipc = 0, kSysEipsw = 1, kSysFepc = 2, kSysFepsw = 3, kSysEcr = 4,
                     kSysPsw = 5, kSysCtpc = 16, kSysCtpsw = 17, kSysDbpc = 18, kSysDbpsw = 19,
                     kSysCtbp = 20;

// Break table kinds.
inline constexpr uint32_t kBreakFree = 0;
inline constexpr uint32_t kBreakUserKind = 1;
inline constexpr uint32_t kBreakStepKind = 2;
inline constexpr uint32_t kBreakSyscallKind = 4;

// Break half-words written into target memory.
inline constexpr uint16_t kUserBreakHalf = 0xC840;
inline constexpr uint16_t kStepBreakHalf = 0xD840;
inline constexpr uint16_t kSyscallBreakHalf = 0xE840;

struct LinkRegisterSlot {
  uint32_t value;
  uint32_t high;  // always 0
};

// One entry of the first break table. `planted` says that the entry's break half-word may be in
// target memory now (its plant was sent, or its restore did not complete) and `saved` holds the
// original: an entry that is still planted is never reused or dropped until its original has
// been written back, even when it was freed (kind 0) while the link had failed. `known` says
// that `saved` is the half-word the target holds at the address while nothing is planted there
// (read before the first plant, kept while no write of the host covers the address), so that a
// plant whose reply was lost can still be undone.
struct LinkBreakEntry {
  uint32_t kind;
  uint32_t address;
  uint32_t saved;
  uint32_t planted;
  uint32_t known;
};

struct LinkBreakSlot {
  uint32_t used;
  uint32_t address;
};

struct LinkReadCacheType {
  uint32_t valid;
  uint32_t line_start;  // a multiple of 16
  uint32_t line_end;    // line_start + 15
  uint8_t data[kLinkCacheLineSize];
  uint32_t enabled;  // single-unit reads may use the line
};

struct LinkStateType {
  int32_t LinkError;    // 0 or the first error since the last successful connect
  uint32_t LinkStatus;  // run mode in the low byte, or the stop cause bit
  uint32_t BreakSignalSent;
  uint32_t ExpectedMonitorIdentity;
  uint32_t MonitorIdentity;       // as received
  uint32_t IdentityBlockAddress;  // as received
  uint32_t DriverOpen;
  LinkReadCacheType LinkReadCache;
  uint8_t IdentityBlock[kIdentityBlockSize];
  char RomIdentityText[kRomIdentityTextSize];

  LinkRegisterSlot LinkRegisterCache[kLinkRegisterSlots];
  LinkRegisterSlot LinkRegisterMirror[kLinkRegisterSlots];

  LinkBreakEntry LinkBreakTable[kLinkBreakEntries];
  uint32_t SyscallBreakAddress;
  uint32_t SyscallBreakKind;  // 4 while a system-call point is set
  LinkBreakSlot LinkBreakTableB[kLinkBreakSlotsB];

  uint32_t StepInstruction;  // first half-word in the low 16 bits
  uint32_t StepTargetCount;  // 0 to 2
  uint32_t StepTargets[2];

  uint32_t LinkLogOn;
  uint32_t ErrorLogOn;
  uint32_t JapaneseTexts;  // language flag of TvxOpen (stays set)
  uint32_t InitCalled;     // TvxInit has run once in this run
};

extern LinkStateType LinkState;

inline int32_t& LinkError = LinkState.LinkError;
inline uint32_t& LinkStatus = LinkState.LinkStatus;
inline uint32_t& BreakSignalSent = LinkState.BreakSignalSent;
inline uint32_t& ExpectedMonitorIdentity = LinkState.ExpectedMonitorIdentity;
inline uint32_t& DriverOpen = LinkState.DriverOpen;
inline LinkReadCacheType& LinkReadCache = LinkState.LinkReadCache;
inline auto& LinkRegisterCache = LinkState.LinkRegisterCache;
inline auto& LinkRegisterMirror = LinkState.LinkRegisterMirror;
inline auto& LinkBreakTable = LinkState.LinkBreakTable;
inline auto& LinkBreakTableB = LinkState.LinkBreakTableB;
inline uint32_t& SyscallBreakAddress = LinkState.SyscallBreakAddress;
inline char (&RomIdentityText)[kRomIdentityTextSize] = LinkState.RomIdentityText;
inline uint32_t& LinkLogOn = LinkState.LinkLogOn;
inline uint32_t& ErrorLogOn = LinkState.ErrorLogOn;

// Records `code` as the link's error unless an earlier failure is already recorded: the first
// failure since the last successful connect is the one the user sees.
inline void SetLinkError(int32_t code) {
  if (LinkError == 0 && code != 0) LinkError = code;
}

// Power-on state of the whole record (tests; the process starts in it).
void ResetLinkState();
