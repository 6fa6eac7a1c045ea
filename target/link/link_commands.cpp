// The monitor commands: unit and block memory access, fills, I/O, the half-word exchange and
// the register cache.
#include "target/link/link_commands.h"

#include <algorithm>

#include "engine/host_os/host_os_services.h"
#include "platform/driver/common_driver.h"
#include "target/link/driver_api.h"
#include "target/link/link_log.h"
#include "target/link/link_primitives.h"
#include "target/link/link_state.h"

namespace {

// A monitor that keeps sending register pairs is answered with a sequence error instead of
// being read for ever.
constexpr int kMaxRegisterPairs = 256;

void (*g_initial_registers_hook)(TvxInitialRegisters* out) = nullptr;

// A reply out of step with its command: the line is drained, so that the next command's reply
// comes in step again, and the failure is logged; the link goes on.
int32_t ReportReplyOutOfStep() {
  DrainWaitingInput();
  LogPrimitiveFailure("ZvnRcvReply()", "ZvnRcvReply() ", "stray", 0, kTvxErrSequence, TickCount(),
                      0, TickCount());
  return kTvxErrSequence;
}

// A reply with a stray byte in front of it leaves its own last byte waiting on the line: its
// bytes are not the ones asked for, and the read fails with a sequence error without failing
// the link.
int32_t CheckReplyInStep() {
  if (LinkError != 0) return LinkError;
  if (TvxGetCheckCommonDriver() <= 0) return 0;
  return ReportReplyOutOfStep();
}

int32_t UnitAccess(uint8_t command, uint32_t address, uint32_t unit) {
  LinkSendCommand(command);
  LinkSendWord(address);
  return ZvnSndByte(static_cast<uint8_t>(NormaliseLinkUnit(unit)));
}

int32_t ReadAck(uint32_t timeout_ms = kLinkByteTimeoutMs) {
  uint8_t ack = 0;
  return ZvnRcvAck(&ack, timeout_ms);
}

void LogBlockBytes(LinkDirection direction, const uint8_t* data, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) LogLinkByte(direction, LinkByteKind::kData, data[i], false);
}

// Sends a block through the driver; a failure is recorded under "ZvnSndBlock()".
int32_t PutBlock(const uint8_t* data, uint32_t length) {
  if (LinkError != 0) return LinkError;
  uint32_t before = TickCount();
  int32_t result = TvxPutBlockCommonDriver(data, length);
  if (result != 0) {
    LogLinkByte(LinkDirection::kSend, LinkByteKind::kData, length ? data[0] : 0, true);
    SetLinkError(result);
    LogPrimitiveFailure("ZvnSndBlock()", "ZvnSndBlock() ", "ZvnError",
                        static_cast<uint32_t>(result), 0, before, kLinkByteTimeoutMs, TickCount());
  } else {
    LogBlockBytes(LinkDirection::kSend, data, length);
  }
  return LinkError;
}

// 'D' for [start, start + length) with the size byte logged as `unit`, in chunks that a slow
// line carries within one receive time-out.
int32_t ReadMiddle(uint32_t start, uint8_t* buffer, uint32_t length, uint32_t unit) {
  while (length > 0 && LinkError == 0) {
    uint32_t chunk = std::min(length, kBlockReadChunk);
    LinkSendCommand(kCmdBlockRead);
    LinkSendWord(start);
    LinkSendWord(start + chunk);
    ZvnSndByteLoggedAs(1, static_cast<uint8_t>(unit), LinkByteKind::kData);
    if (LinkError != 0) break;
    uint32_t before = TickCount();
    int32_t result = TvxGetBlockCommonDriver(buffer, chunk, kLinkByteTimeoutMs);
    if (result != 0) {
      LogLinkByte(LinkDirection::kReceive, LinkByteKind::kData, 0, true);
      SetLinkError(result);
      LogPrimitiveFailure("ZvnRcvBlock()", "ZvnRcvBlock() ", "ZvnError",
                          static_cast<uint32_t>(result), 0, before, kLinkByteTimeoutMs,
                          TickCount());
      break;
    }
    LogBlockBytes(LinkDirection::kReceive, buffer, chunk);
    if (const int32_t step = CheckReplyInStep(); step != 0) return step;
    start += chunk;
    buffer += chunk;
    length -= chunk;
  }
  return LinkError;
}

// Head bytes of a block transfer, clamped to the length.
uint32_t ClampedPart(uint32_t part, uint32_t length) { return std::min(part, length); }

enum class RegisterReply { kInStep, kOutOfStep, kFailed };

// One byte of a register reply. A time-out right after a byte of the list's end mark means that
// the mark came where a value byte belonged (a stray byte in front of the reply shifted it) and
// nothing more is coming: the reply is out of step and the link goes on. Any other failure fails
// the link as ZvnRcvByte does. An index byte that is the end mark is logged as a reply byte.
RegisterReply ReceiveRegisterByte(uint8_t* byte, bool index, uint8_t* last) {
  *byte = 0;
  const uint32_t before = TickCount();
  const int32_t result = TvxGetCharCommonDriver(byte, kLinkByteTimeoutMs);
  const bool end = index && result == 0 && *byte == kRegisterListEnd;
  LogLinkByte(LinkDirection::kReceive, end ? LinkByteKind::kReply : LinkByteKind::kData, *byte,
              result != 0);
  if (result == 0) {
    *last = *byte;
    return RegisterReply::kInStep;
  }
  if (*last == kRegisterListEnd) return RegisterReply::kOutOfStep;
  SetLinkError(result);
  LogPrimitiveFailure("ZvnRcvByte()", "ZvnRcvByte()", "data", *byte, result, before,
                      kLinkByteTimeoutMs, TickCount());
  return RegisterReply::kFailed;
}

// The pairs of one register reply into `staged` (the part's slots). The reply
// is in step when it ends with the end mark and nothing is left waiting behind it.
RegisterReply ReadRegisterReply(uint8_t command, int slots, LinkRegisterSlot* staged) {
  LinkSendCommand(command);
  if (LinkError != 0) return RegisterReply::kFailed;
  uint8_t last = 0;
  for (int n = 0;; ++n) {
    if (n >= kMaxRegisterPairs) {
      SetLinkError(kTvxErrSequence);
      return RegisterReply::kFailed;
    }
    uint8_t index = 0;
    RegisterReply got = ReceiveRegisterByte(&index, true, &last);
    if (got != RegisterReply::kInStep) return got;
    if (index == kRegisterListEnd) break;
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      uint8_t b = 0;
      got = ReceiveRegisterByte(&b, false, &last);
      if (got != RegisterReply::kInStep) return got;
      value |= static_cast<uint32_t>(b) << shift;
    }
    // An index the cache has no slot for is dropped rather than written past the part.
    if (index < slots) staged[index] = {value, 0};
  }
  return TvxGetCheckCommonDriver() > 0 ? RegisterReply::kOutOfStep : RegisterReply::kInStep;
}

// The cache and its mirror take only a reply in step, so that no register ever holds bytes of
// another place. A reply out of step (a stray byte in front of it) is logged and the registers
// are asked for once more, so that one stray byte neither leaves the previous stop's values in
// the cache nor fails the link; a line that puts a stray byte before the second reply too has
// failed.
int32_t ReadRegisterPairs(uint8_t command, int slot_base, int slots) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    LinkRegisterSlot staged[kLinkRegisterSlots];
    std::copy_n(LinkRegisterCache + slot_base, slots, staged);
    const RegisterReply reply = ReadRegisterReply(command, slots, staged);
    if (reply == RegisterReply::kFailed) return LinkError;
    if (reply == RegisterReply::kInStep) {
      std::copy_n(staged, slots, LinkRegisterCache + slot_base);
      std::copy_n(staged, slots, LinkRegisterMirror + slot_base);
      return LinkError;
    }
    ReportReplyOutOfStep();
  }
  SetLinkError(kTvxErrSequence);
  return LinkError;
}

int32_t WriteRegisterPairs(uint8_t command, int slot_base, int slots) {
  LinkSendCommand(command);
  for (int i = 0; i < slots && LinkError == 0; ++i) {
    const int slot = slot_base + i;
    if (LinkRegisterCache[slot].value == LinkRegisterMirror[slot].value) continue;
    ZvnSndByte(static_cast<uint8_t>(i));
    LinkSendWord(LinkRegisterCache[slot].value);
  }
  ZvnSndByte(kRegisterListEnd);
  return ReadAck();
}

}  // namespace

int32_t LinkReadUnitDirect(uint32_t address, uint32_t unit, uint32_t* value) {
  *value = 0;
  if (LinkError != 0) return LinkError;
  UnitAccess(kCmdReadUnit, address, unit);
  LinkReceiveValue(value, unit);
  if (const int32_t step = CheckReplyInStep(); step != 0) {
    *value = 0;
    return step;
  }
  return LinkError;
}

int32_t LinkReadUnit(uint32_t address, uint32_t unit, uint32_t* value) {
  if (LinkReadCache.enabled) return LinkReadUnitFromCache(address, unit, value);
  return LinkReadUnitDirect(address, unit, value);
}

int32_t LinkWriteUnit(uint32_t address, uint32_t unit, uint32_t value) {
  if (LinkError != 0) return LinkError;
  UnitAccess(kCmdWriteUnit, address, unit);
  LinkSendValue(value, unit);
  return ReadAck();
}

int32_t LinkInputIo(uint32_t address, uint32_t unit, uint32_t* value) {
  *value = 0;
  if (LinkError != 0) return LinkError;
  UnitAccess(kCmdInputIo, address, unit);
  LinkReceiveValue(value, unit);
  if (const int32_t step = CheckReplyInStep(); step != 0) {
    *value = 0;
    return step;
  }
  return LinkError;
}

int32_t LinkOutputIo(uint32_t address, uint32_t unit, uint32_t value) {
  if (LinkError != 0) return LinkError;
  UnitAccess(kCmdOutputIo, address, unit);
  LinkSendValue(value, unit);
  return ReadAck();
}

int32_t ZvnRcvBlock(uint32_t start, uint8_t* buffer, uint32_t length, uint32_t unit) {
  if (LinkError != 0) return LinkError;
  uint32_t head = 0, tail = 0;
  if (unit == 2) {
    head = start & 1;
    tail = (start + length) & 1;
  } else if (unit == 4) {
    head = (4 - (start & 3)) & 3;
    tail = (start + length) & 3;
  }
  head = ClampedPart(head, length);
  tail = ClampedPart(tail, length - head);
  const uint32_t middle = length - head - tail;

  // The head and tail bytes ask the monitor straight ('@'), not the link read cache: a block
  // read is a fresh look at the target and leaves the cached line as it was.
  uint32_t value = 0;
  int32_t result = 0;
  for (uint32_t i = 0; i < head && result == 0; ++i) {
    result = LinkReadUnitDirect(start + i, 1, &value);
    buffer[i] = static_cast<uint8_t>(value);
  }
  if (result == 0) result = ReadMiddle(start + head, buffer + head, middle, unit);
  for (uint32_t i = head + middle; i < length && result == 0; ++i) {
    result = LinkReadUnitDirect(start + i, 1, &value);
    buffer[i] = static_cast<uint8_t>(value);
  }
  return result;
}

int32_t ZvnSndBlock(uint32_t start, const uint8_t* data, uint32_t length, uint32_t unit) {
  if (LinkError != 0) return LinkError;
  uint32_t head = 0, tail = 0;
  if (unit == 2) {
    head = start & 1;
    tail = (start + length) & 1;
  } else if (unit == 4) {
    head = start & 3;
    tail = (start + length) & 3;
  }
  head = ClampedPart(head, length);
  tail = ClampedPart(tail, length - head);
  const uint32_t middle = length - head - tail;

  for (uint32_t i = 0; i < head && LinkError == 0; ++i) LinkWriteUnit(start + i, 1, data[i]);
  for (uint32_t done = 0; done < middle && LinkError == 0;) {
    const uint32_t chunk = std::min(middle - done, kBlockWriteChunk);
    const uint32_t at = start + head + done;
    LinkSendCommand(kCmdBlockWrite);
    LinkSendWord(at);
    LinkSendWord(at + chunk);
    ZvnSndByteLoggedAs(1, static_cast<uint8_t>(unit), LinkByteKind::kData);
    PutBlock(data + head + done, chunk);
    ReadAck();
    done += chunk;
  }
  for (uint32_t i = head + middle; i < length && LinkError == 0; ++i)
    LinkWriteUnit(start + i, 1, data[i]);
  return LinkError;
}

int32_t LinkFill(uint32_t start, uint32_t pattern, uint32_t total, uint32_t unit) {
  if (LinkError != 0) return LinkError;
  unit = NormaliseLinkUnit(unit);
  LinkSendCommand(kCmdFill);
  LinkSendWord(start);
  LinkSendWord(start + total);
  ZvnSndByte(static_cast<uint8_t>(unit));
  LinkSendValue(pattern, unit);
  for (;;) {
    uint8_t ack = 0xFF;
    if (ZvnRcvAck(&ack, kLinkFillAckTimeoutMs) != 0 || ack == 0) break;
  }
  return LinkError;
}

int32_t LinkFillPattern(uint32_t start, uint32_t total, uint32_t unit, const uint8_t* pattern,
                        uint32_t pattern_length) {
  if (LinkError != 0) return LinkError;
  if (pattern_length == 0 || pattern == nullptr) total = 0;  // nothing to repeat: an empty block
  LinkSendCommand(kCmdBlockWrite);
  LinkSendWord(start);
  LinkSendWord(start + total);
  ZvnSndByte(static_cast<uint8_t>(NormaliseLinkUnit(unit)));
  for (uint32_t done = 0; done < total && LinkError == 0;) {
    const uint32_t n = std::min(pattern_length, total - done);
    PutBlock(pattern, n);
    done += n;
  }
  return ReadAck();
}

int32_t LinkExchangeHalf(uint32_t address, uint32_t new_half, uint32_t* old_half) {
  *old_half = 0;
  if (LinkError != 0) return LinkError;
  UnitAccess(kCmdExchangeHalf, address, 2);
  LinkSendHalf(new_half & 0xFFFF);
  return LinkReceiveHalf(old_half);
}

int32_t LinkRestoreHalf(uint32_t address, uint32_t saved_half) {
  if (LinkError != 0) return LinkError;
  UnitAccess(kCmdRestoreHalf, address, 2);
  LinkSendHalf(saved_half & 0xFFFF);
  uint32_t discarded = 0;
  return LinkReceiveHalf(&discarded);
}

int32_t LinkReadGeneralRegisters() {
  if (LinkError != 0) return LinkError;
  return ReadRegisterPairs(kCmdReadGeneral, 0, kLinkGeneralSlots);
}

int32_t LinkReadSystemRegisters() {
  if (LinkError != 0) return LinkError;
  return ReadRegisterPairs(kCmdReadSystem, kLinkSystemSlotBase, kLinkSystemSlots);
}

int32_t LinkWriteGeneralRegisters() {
  if (LinkError != 0) return LinkError;
  return WriteRegisterPairs(kCmdWriteGeneral, 0, kLinkGeneralSlots);
}

int32_t LinkWriteSystemRegisters() {
  if (LinkError != 0) return LinkError;
  return WriteRegisterPairs(kCmdWriteSystem, kLinkSystemSlotBase, kLinkSystemSlots);
}

int32_t LinkSetRegister(int slot) {
  if (LinkError != 0) return LinkError;
  if (slot < 0 || slot >= kLinkRegisterSlots) return LinkError;
  if (LinkRegisterCache[slot].value == LinkRegisterMirror[slot].value) return LinkError;
  const uint8_t register_byte = slot < kLinkSystemSlotBase
                                    ? static_cast<uint8_t>(slot)
                                    : static_cast<uint8_t>(0x80 + (slot - kLinkSystemSlotBase));
  LinkSendCommand(kCmdSetRegister);
  ZvnSndByte(register_byte);
  LinkSendWord(LinkRegisterCache[slot].value);
  if (LinkError == 0) LinkRegisterMirror[slot] = LinkRegisterCache[slot];
  return ReadAck();
}

int32_t ResetRegisterCache() {
  for (int i = 0; i < kLinkRegisterSlots; ++i) {
    LinkRegisterCache[i] = {0, 0};
    LinkRegisterMirror[i] = {0, 0};
  }
  LinkReadSystemRegisters();
  LinkReadGeneralRegisters();
  TvxInitialRegisters initial{};
  if (g_initial_registers_hook) g_initial_registers_hook(&initial);
  LinkRegisterCache[kLinkPcSlot].value = initial.pc_present ? initial.pc : kDefaultInitPc;
  LinkRegisterCache[kLinkSpSlot].value = initial.sp_present ? initial.sp : kDefaultInitSp;
  return LinkError;
}

void SetTvxInitialRegistersHook(void (*hook)(TvxInitialRegisters* out)) {
  g_initial_registers_hook = hook;
}
