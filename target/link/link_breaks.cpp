// Break tables, break instructions, step targets, stop detection, go, step and the break signal.
#include "target/link/link_breaks.h"

#include "engine/settings/command_phase.h"
#include "engine/host_os/host_os_services.h"
#include "platform/driver/common_driver.h"
#include "target/link/driver_api.h"
#include "target/link/link_commands.h"
#include "target/link/link_log.h"
#include "target/link/link_primitives.h"
#include "target/link/link_state.h"

namespace {

bool EntryFree(const LinkBreakEntry& e) { return e.kind == kBreakFree && !e.planted; }

void FreeEntry(int index) {
  // A planted entry keeps its original (and its planted mark) until it is written back.
  LinkBreakEntry& e = LinkBreakTable[index];
  e.kind = kBreakFree;
  if (!e.planted) {
    e.address = 0;
    e.saved = 0;
    e.known = 0;
  }
}

// True when nothing beyond the reply just read is waiting on the line: a reply with a stray
// byte in front of it leaves its own last byte behind.
bool ReplyCameAlone() { return TvxGetCheckCommonDriver() <= 0; }

int32_t Plant(LinkBreakEntry& e, uint16_t half) {
  if (e.planted) return LinkError;  // its break half-word is already there
  if (!e.known) {
    // The original is read before the exchange, so that it is known even when the exchange's
    // reply (which also brings it) is lost after the board has written the break half-word.
    uint32_t original = 0;
    if (LinkReadUnitDirect(e.address, 2, &original) != 0) return LinkError;
    if (ReplyCameAlone()) {
      e.saved = original;
      e.known = 1;
    }
  }
  uint32_t old = 0;
  const int32_t result = LinkExchangeHalf(e.address, half, &old);
  // Whether its reply came or not, the exchange may have reached the board: the entry counts as
  // planted until its original is known to be back.
  e.planted = 1;
  if (result == 0 && ReplyCameAlone()) {
    // The exchange's answer is the half-word as it is now (the program may have changed its
    // own code since the last look).
    e.saved = old;
    e.known = 1;
  }
  return LinkError;
}

int32_t Restore(LinkBreakEntry& e) {
  if (!e.planted) return LinkError;
  if (LinkRestoreHalf(e.address, e.saved) == 0) {
    e.planted = 0;
    if (e.kind == kBreakFree) {
      e.address = 0;
      e.known = 0;
    }
  }
  return LinkError;
}

uint32_t Sext(uint32_t value, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  value &= (sign << 1) - 1;
  return (value ^ sign) - sign;
}

bool ReadThroughLink(void*, uint32_t address, uint32_t size, uint32_t* value) {
  return LinkReadUnit(address, size, value) == 0;
}

// Registers r20..r31 in the order DISPOSE loads them from the stack (lowest slot first), with
// the bit of the instruction word that lists each.
struct ListRegister {
  int reg;
  int bit;
};
constexpr ListRegister kDisposeOrder[12] = {
    {31, 21}, {30, 0},  {29, 22}, {28, 23}, {27, 28}, {26, 29},
    {25, 30}, {24, 31}, {23, 24}, {22, 25}, {21, 26}, {20, 27},
};

void AddTarget(StepTargetSet* set, uint32_t target) {
  target &= ~1u;  // the CPU ignores bit 0 of the PC
  if (set->count == 1 && set->target[0] == target) return;
  if (set->count < 2) set->target[set->count++] = target;
}

}  // namespace

int FindLinkBreakByAddress(uint32_t address) {
  for (int i = kLinkBreakEntries - 1; i >= 0; --i) {
    if (LinkBreakTable[i].kind != kBreakFree && LinkBreakTable[i].address == address) return i;
  }
  return -1;
}

int FindLinkBreakByKind(uint32_t kind) {
  for (int i = kLinkBreakEntries - 1; i >= 0; --i) {
    if (kind == kBreakFree ? EntryFree(LinkBreakTable[i]) : LinkBreakTable[i].kind == kind)
      return i;
  }
  return -1;
}

int FindLinkBreak(uint32_t kind, uint32_t address) {
  if (kind == kBreakFree) return -1;
  for (int i = kLinkBreakEntries - 1; i >= 0; --i) {
    if (LinkBreakTable[i].kind == kind && LinkBreakTable[i].address == address) return i;
  }
  return -1;
}

bool AddLinkBreak(uint32_t address, uint32_t kind) {
  const int i = FindLinkBreakByKind(kBreakFree);
  if (i < 0) return false;
  LinkBreakTable[i] = {kind, address, 0, 0, 0};
  return true;
}

void ForgetBreakOriginals(uint32_t address, uint32_t length) {
  if (length == 0) return;
  for (LinkBreakEntry& e : LinkBreakTable) {
    if (e.planted || !e.known) continue;
    // The half-word [e.address, e.address + 2) against [address, address + length), compared
    // as offsets so that ranges across the top of memory work too.
    const bool overlaps = e.address - address < length || address - e.address < 2;
    if (overlaps) e.known = 0;
  }
}

void ForgetAllBreakOriginals() {
  for (LinkBreakEntry& e : LinkBreakTable) {
    if (!e.planted) e.known = 0;
  }
}

int32_t RemoveLinkBreaks(uint32_t address, uint32_t kind) {
  if (kind == kBreakStepKind) {
    for (uint32_t n = 0; n < LinkState.StepTargetCount; ++n) {
      const int i = FindLinkBreakByKind(kBreakStepKind);
      if (i >= 0) FreeEntry(i);
    }
    LinkState.StepTargetCount = 0;
    return 0;
  }
  const int i = FindLinkBreak(kind, address);
  if (i < 0) return kLinkBreakNotFound;
  FreeEntry(i);
  return 0;
}

void ClearLinkBreakTables() {
  for (int i = 0; i < kLinkBreakEntries; ++i) FreeEntry(i);
  for (auto& slot : LinkBreakTableB) slot = {0, 0};
  SyscallBreakAddress = 0;
  LinkState.SyscallBreakKind = 0;
  LinkState.StepTargetCount = 0;
}

bool LinkBreaksPlanted() {
  for (const auto& e : LinkBreakTable) {
    if (e.planted) return true;
  }
  return false;
}

int32_t PlantBreakInstructions(int mode) {
  if (LinkError != 0) return LinkError;
  if (mode == kLinkStatusStepping) {
    for (int i = kLinkBreakEntries - 1; i >= 0 && LinkError == 0; --i) {
      if (LinkBreakTable[i].kind == kBreakStepKind) Plant(LinkBreakTable[i], kStepBreakHalf);
    }
    return LinkError;
  }

  for (int i = kLinkBreakEntries - 1; i >= 0 && LinkError == 0; --i) {
    LinkBreakEntry& e = LinkBreakTable[i];
    if (e.kind == kBreakUserKind) {
      Plant(e, kUserBreakHalf);
    } else if (e.kind == kBreakStepKind) {
      // A stale step entry where a user breakpoint sits: the user's break instruction serves.
      if (FindLinkBreak(kBreakUserKind, e.address) >= 0) {
        if (!e.planted) FreeEntry(i);
      } else {
        Plant(e, kStepBreakHalf);
      }
    }
  }

  if (LinkError == 0 && LinkState.SyscallBreakKind == kBreakSyscallKind) {
    const int s = FindLinkBreak(kBreakSyscallKind, SyscallBreakAddress);
    if (s >= 0) {
      const bool shared = FindLinkBreak(kBreakUserKind, SyscallBreakAddress) >= 0 ||
                          FindLinkBreak(kBreakStepKind, SyscallBreakAddress) >= 0;
      if (shared) {
        if (!LinkBreakTable[s].planted) LinkBreakTable[s].saved = 0;
      } else {
        Plant(LinkBreakTable[s], kSyscallBreakHalf);
        if (LinkError == 0 && LinkRegisterCache[kLinkPcSlot].value == SyscallBreakAddress) {
          LinkRegisterCache[kLinkPcSlot].value += 2;
          LinkSetRegister(kLinkPcSlot);
        }
      }
    }
  }
  return LinkError;
}

int32_t RestoreBreakInstructions(int mode) {
  // Whatever the mode, exactly what was planted goes back: the user and step entries from 31
  // down, then the system-call point.
  for (int i = kLinkBreakEntries - 1; i >= 0 && LinkError == 0; --i) {
    if (LinkBreakTable[i].kind != kBreakSyscallKind) Restore(LinkBreakTable[i]);
  }
  for (int i = kLinkBreakEntries - 1; i >= 0 && LinkError == 0; --i) {
    if (LinkBreakTable[i].kind == kBreakSyscallKind) Restore(LinkBreakTable[i]);
  }
  return LinkError;
}

StepTargetSet DecodeStepTargets(uint32_t pc, uint32_t instruction, const uint32_t* slots,
                                StepMemoryReader read, void* context) {
  StepTargetSet set;
  const uint32_t h = instruction & 0xFFFF;
  const uint32_t h2 = instruction >> 16;
  const uint32_t op = (h >> 5) & 0x3F;
  const uint32_t reg2 = h >> 11;
  const uint32_t reg1 = h & 0x1F;
  const uint32_t* r = slots;
  const uint32_t* sr = slots + kLinkSystemSlotBase;
  uint32_t value = 0;

  if (op == 2) {
    if (reg2 == 0) {  // SWITCH reg1
      const uint32_t base = pc + 2;
      if (read(context, (base + (r[reg1] << 1)) & ~1u, 2, &value))
        AddTarget(&set, base + (Sext(value, 16) << 1));
    } else {
      AddTarget(&set, pc + 2);
    }
  } else if (op == 3) {
    AddTarget(&set, reg2 == 0 ? r[reg1] & ~1u : pc + 2);  // JMP [reg1]
  } else if (op == 16 || op == 17) {
    if (reg2 == 0) {  // CALLT imm6
      const uint32_t ctbp = sr[kSysCtbp];
      if (read(context, (ctbp + ((h & 0x3F) << 1)) & ~1u, 2, &value))
        AddTarget(&set, ctbp + (value & 0xFFFF));
    } else {
      AddTarget(&set, pc + 2);
    }
  } else if (op >= 44 && op <= 47) {  // Bcond disp9
    const uint32_t disp = Sext(((h >> 3) & 0xE) | ((h >> 7) & 0x1F0), 9);
    AddTarget(&set, pc + disp);
    if ((h & 0xF) != 5) AddTarget(&set, pc + 2);
  } else if (op <= 47) {
    AddTarget(&set, pc + 2);
  } else if (op == 49) {
    AddTarget(&set, reg2 == 0 ? pc + 6 : pc + 4);  // MOV imm32 / MOVEA
  } else if ((op == 50 || op == 51) && reg2 == 0 && (h2 & 0x1F) != 0) {
    // DISPOSE imm5, list12, [reg1]: the jump register may itself be loaded from the stack.
    // A jump through sp goes to the stack pointer as DISPOSE leaves it.
    const uint32_t jump = h2 & 0x1F;
    uint32_t sp = r[kLinkSpSlot] + (((h >> 1) & 0x1F) << 2);
    bool loaded = false;
    for (const ListRegister& lr : kDisposeOrder) {
      if (!(instruction >> lr.bit & 1)) continue;
      if (static_cast<uint32_t>(lr.reg) == jump) {
        if (read(context, sp & ~3u, 4, &value)) AddTarget(&set, value);
        loaded = true;
        break;
      }
      sp += 4;
    }
    if (!loaded) AddTarget(&set, jump == static_cast<uint32_t>(kLinkSpSlot) ? sp : r[jump]);
  } else if (op == 60 || op == 61) {
    if ((h2 & 1) == 0) {  // JR, JARL disp22
      AddTarget(&set, pc + Sext(((h << 16) | h2) & 0x3FFFFE, 22));
    } else if (reg2 == 0 && ((h2 & 0x1F) == 0x0B || (h2 & 0x1F) == 0x13)) {
      AddTarget(&set, pc + 6);  // PREPARE with a 16-bit immediate
    } else if (reg2 == 0 && (h2 & 0x1F) == 0x1B) {
      AddTarget(&set, pc + 8);  // PREPARE with a 32-bit immediate
    } else {
      AddTarget(&set, pc + 4);
    }
  } else if (instruction == 0x014407E0) {  // CTRET
    AddTarget(&set, sr[kSysCtpc]);
  } else if (instruction == 0x014007E0) {  // RETI: EP first, then NP, as the CPU returns
    const uint32_t psw = sr[kSysPsw];
    const bool from_fe = !(psw & 0x40) && (psw & 0x80);
    AddTarget(&set, from_fe ? sr[kSysFepc] : sr[kSysEipc]);
  } else if (instruction == 0x014607E0) {  // DBRET
    AddTarget(&set, sr[kSysDbpc]);
  } else {
    AddTarget(&set, pc + 4);
  }
  return set;
}

int32_t ComputeStepTargets() {
  if (LinkError != 0) return LinkError;
  EnableLinkReadCache(false);
  const uint32_t pc = LinkRegisterCache[kLinkPcSlot].value;
  uint32_t instruction = 0;
  LinkReadUnit(pc, 4, &instruction);
  LinkState.StepInstruction = instruction;
  LinkState.StepTargetCount = 0;
  if (LinkError != 0) {
    EnableLinkReadCache(true);
    return LinkError;
  }
  uint32_t slots[kLinkRegisterSlots];
  for (int i = 0; i < kLinkRegisterSlots; ++i) slots[i] = LinkRegisterCache[i].value;
  slots[0] = 0;
  const StepTargetSet set = DecodeStepTargets(pc, instruction, slots, ReadThroughLink, nullptr);
  EnableLinkReadCache(true);
  if (LinkError != 0) return LinkError;

  int32_t result = 0;
  for (int i = 0; i < set.count; ++i) {
    if (!AddLinkBreak(set.target[i], kBreakStepKind)) {
      result = kTvxErrBreakpoint;
      break;
    }
    LinkState.StepTargets[i] = set.target[i];
    ++LinkState.StepTargetCount;
  }
  if (result != 0) RemoveLinkBreaks(0, kBreakStepKind);
  return result;
}

int32_t PollBreakStatus(uint32_t* status) {
  *status = LinkStatus;
  if (LinkError != 0) return LinkError;
  const uint32_t mode = LinkStatus & kLinkStatusModeMask;
  if (CommandPhase == kCommandPhaseClosing && mode == kLinkStatusRunning) return LinkError;
  if (mode < kLinkStatusRunning || mode > kLinkStatusBreakSent) return LinkError;
  const int32_t waiting = TvxGetCheckCommonDriver();
  const uint32_t before = TickCount();
  if (waiting == kDriverLineGone) {
    // The board's end of the line closed while the target ran: no break byte can come, and
    // this poll is the one that finds it.
    SetLinkError(kDriverIoError);
    LogPrimitiveFailure("ZvnRcvAck()", "ZvnRcvAck() ", "Ack.code", 0, LinkError, before,
                        kLinkByteTimeoutMs, TickCount());
    return LinkError;
  }
  if (waiting <= 0) return LinkError;

  uint8_t byte = 0;
  const int32_t result = TvxGetCharCommonDriver(&byte, kLinkByteTimeoutMs);
  LogLinkByte(LinkDirection::kReceive, LinkByteKind::kReply, byte, result != 0);
  if (result != 0) {
    SetLinkError(result);
    LogPrimitiveFailure("ZvnRcvAck()", "ZvnRcvAck() ", "Ack.code", byte, result, before,
                        kLinkByteTimeoutMs, TickCount());
    return LinkError;
  }
  if (byte < kBreakByteHardware) return LinkError;  // not a break byte: dropped

  // The target has stopped: from here on the link talks to a stopped monitor (and drains what
  // it did not ask for before each command), whatever the rest of this exchange brings.
  LinkStatus &= ~kLinkStatusModeMask;
  uint8_t ack = 0;
  LinkSendCommand(kCmdAfterStop1);
  ZvnRcvAck(&ack, kLinkByteTimeoutMs);
  LinkSendCommand(kCmdAfterStop2);
  ZvnRcvAck(&ack, kLinkByteTimeoutMs);
  RestoreBreakInstructions(static_cast<int>(mode));
  LinkReadSystemRegisters();
  LinkReadGeneralRegisters();

  switch (byte) {
    case kBreakByteHardware:
    case kBreakByteInstruction: {
      const uint32_t after_go =
          byte == kBreakByteHardware ? kStopHardwareBreak : kStopSoftwareBreak;
      LinkStatus = mode == kLinkStatusStepping    ? kStopStepDone
                   : mode == kLinkStatusBreakSent ? kStopForcedBreak
                                                  : after_go;
      break;
    }
    case kBreakByteException: LinkStatus = kStopUnknownException; break;
    case kBreakByteTrap: LinkStatus = kStopExceptionTrap; break;
    default: LinkStatus = kStopBreakSignal; break;  // 254
  }
  *status = LinkStatus;
  BreakSignalSent = 0;
  return LinkError;
}

int32_t ZvnRun(int mode) {
  if (LinkError != 0) return LinkError;
  uint8_t ack = 0;
  PlantBreakInstructions(mode);
  LinkWriteGeneralRegisters();
  LinkWriteSystemRegisters();
  LinkSendCommand(kCmdPrepareRun);
  ZvnRcvAck(&ack, kLinkByteTimeoutMs);
  InvalidateLinkReadCache();
  LinkSendCommand(kCmdGo);
  // The run mode is taken only when 'g' went out: a sequence that failed before it left the
  // target stopped, and the status keeps saying so.
  if (LinkError != 0) return LinkError;
  LinkStatus = static_cast<uint32_t>(mode);
  if (mode != kLinkStatusStepping) return LinkError;

  const uint32_t start = TickCount();
  LinkWaitTurns turns;
  for (;;) {
    uint32_t status = 0;
    PollBreakStatus(&status);
    if (LinkError != 0 || (LinkStatus & kLinkStatusModeMask) == 0) break;
    turns.Due();
    if (TickCount() - start >= kLinkStepTimeoutMs) {
      SetLinkError(kTvxErrCpuHung);
      LogPrimitiveFailure("ZvnRun()", "ZvnRun()", "status  ", LinkStatus, LinkError, start,
                          kLinkStepTimeoutMs, TickCount());
      break;
    }
    if (TvxGetCheckCommonDriver() <= 0) DelayMs(1);
  }
  return LinkError;
}

int32_t ReleaseRunningTarget() {
  const uint32_t mode = LinkStatus & kLinkStatusModeMask;
  if (LinkError != 0 || mode == 0 || !LinkBreaksPlanted()) return LinkError;

  // Stop it: the break signal (unless this run has had it) and the break byte it brings; a stop
  // the target made by itself meanwhile brings its own byte instead.
  if (BreakSignalSent == 0) {
    const int32_t sent = TvxSendBreakCommonDriver();
    LogLinkByte(LinkDirection::kSend, LinkByteKind::kCommand, kLinkAttentionByte, sent != 0);
    SetLinkError(sent);
    BreakSignalSent = 1;
  }
  uint8_t byte = 0;
  ZvnRcvByte(&byte, LinkByteKind::kReply);
  if (LinkError == 0) {
    LinkStatus &= ~kLinkStatusModeMask;
    uint8_t ack = 0;
    LinkSendCommand(kCmdAfterStop1);
    ZvnRcvAck(&ack, kLinkByteTimeoutMs);
    LinkSendCommand(kCmdAfterStop2);
    ZvnRcvAck(&ack, kLinkByteTimeoutMs);
  } else {
    // No answer to the break (a target that ignores it, a line that cannot carry it): a sync
    // stops a running target as well, without a break byte.
    ZvnConnect(0);
    byte = kBreakByteSignal;
  }
  RestoreBreakInstructions(static_cast<int>(mode));
  // The program goes on from where it stopped, unless it stopped by itself at an exception:
  // from a break instruction of ours its PC is on the original instruction, now back.
  const bool own_stop = byte >= kBreakByteHardware && byte <= kBreakByteTrap;
  if (LinkError == 0 && !own_stop) {
    uint8_t ack = 0;
    LinkSendCommand(kCmdPrepareRun);
    ZvnRcvAck(&ack, kLinkByteTimeoutMs);
    InvalidateLinkReadCache();
    LinkSendCommand(kCmdGo);
    if (LinkError == 0) {
      LinkStatus = kLinkStatusRunning;
      BreakSignalSent = 0;
    }
  }
  return LinkError;
}

int32_t LinkSendBreak() {
  // After a failure the link stays quiet like every other primitive: letting the signal's
  // result replace the error would report a broken line as working until the next connect.
  if (LinkError != 0 || BreakSignalSent != 0) return LinkError;
  const int32_t result = TvxSendBreakCommonDriver();
  LogLinkByte(LinkDirection::kSend, LinkByteKind::kCommand, kLinkAttentionByte, result != 0);
  SetLinkError(result);
  LinkStatus = kLinkStatusBreakSent;
  BreakSignalSent = 1;
  return LinkError;
}
