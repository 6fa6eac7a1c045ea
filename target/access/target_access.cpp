// The target access layer: memory map checks, sized and block accesses, the running read cache,
// fills, I/O registers and the reporting of driver results.
#include "target/access/target_access.h"

#include <algorithm>
#include <cstring>

#include "engine/coroutine.h"
#include "engine/engine_printf.h"
#include "engine/messages.h"
#include "engine/subsystem_hooks.h"
#include "support/byte_cursor.h"
#include "symbols/readers/transfer_progress.h"
#include "target/link/driver_api.h"

// Carries the engine's memory and I/O register accesses down to the Tvx driver calls and turns
// driver results into engine state. The sized memory accesses test the memory map first. With the
// target stopped they then go straight to the driver; during a background run, reads pass through
// the line cache and writes pause and resume the run. The block, fill and I/O paths skip the map
// test. Results end in CheckTvxResult or ReportTvxError, which share TargetReadFailed with the
// readers, so that flag reflects the latest reported driver call rather than a history.
int32_t TvxHandle = 0;
uint16_t TargetReadFailed = 0;
uint32_t ReadCacheAddress = kReadCacheEmpty;
uint8_t ReadCacheBuffer[kReadCacheLineSize] = {};
uint32_t RunningReadBase = 0;
int32_t LastIoResult = 0;
uint32_t LastIoLength = 0;
int32_t LastReadResult = 0;

namespace {

constexpr int32_t kTvxUnreadableA = 101;
constexpr int32_t kTvxUnreadableB = 117;
constexpr int32_t kTvxQuietCode = 116;

bool RunsInBackground() { return (TargetRunState & kRunStateRunning) != 0; }

// The separate case for four bytes is needed because shifting a 32-bit value by 32 is undefined.
// For unit 2 the shift gives 0x10000 - 1 = 0xFFFF.
uint32_t AllOnes(int unit) { return unit >= 4 ? 0xFFFFFFFFu : (1u << (8 * unit)) - 1u; }

// The block lies inside the window read directly while the target runs.
bool InRunningReadWindow(uint32_t address, uint32_t length) {
  // The 32-bit subtraction turns an address below the base into a huge offset, which then fails
  // the test. The 64-bit sum cannot wrap. With base 0x1000, address 0x13F0 and length 16 the sum
  // is 0x3F0 + 16 = 1024 and passes; length 17 does not.
  uint64_t offset = static_cast<uint32_t>(address - RunningReadBase);
  return offset + length <= kRunningReadWindowSize;
}

// ReadTargetBlock; true when the bytes came from the target (false: the window side got 0xFF
// bytes while the target runs).
bool ReadBlockFromTarget(uint8_t* buffer, uint32_t address, uint16_t length) {
  bool paused = false;
  if (RunsInBackground() && !InRunningReadWindow(address, length)) {
    // With the engine inactive the run is not paused. The caller gets filler bytes, and the false
    // result keeps ReadTargetByte from caching them.
    if (EngineActive == 0) {
      std::memset(buffer, 0xFF, length);
      return false;
    }
    Hooks.PauseBackgroundRun();
    paused = true;
  }
  TargetReadRaw(buffer, address, length);
  if (paused) {
    // The resume talks to the driver again: what the read itself reported stays.
    const uint16_t failed = TargetReadFailed;
    const int32_t result = LastReadResult;
    Hooks.ResumeBackgroundRun();
    TargetReadFailed = failed;
    LastReadResult = result;
  }
  return true;
}

void SetTargetMessage(int32_t code) {
  SuppressBeep = 1;
  TvxGetErrorString(TvxHandle, code, TargetMessage, kTargetMessageSize);
  // Ends the text even if the driver filled the whole buffer.
  TargetMessage[kTargetMessageSize - 1] = '\0';
  // Sets the flag but does not clear it for other codes; clearing happens on a zero result in the
  // two callers.
  if (IsUnreadableMemoryCode(code)) TargetReadFailed = 1;
}

}  // namespace

// False means outside the map and nothing else. The restore covers the map test, so a driver error
// inside ReadTargetByte still shows in TargetAccessError.
bool PrintfTargetByte(uint32_t address, uint8_t* value) {
  uint16_t saved = TargetAccessError;
  if (!IsValidTargetAddress(address)) {
    TargetAccessError = saved;
    return false;
  }
  *value = ReadTargetByte(address);
  return true;
}

// --- Memory map ---

uint32_t IsValidTargetAddress(uint32_t address) {
  // An empty map places no restriction on addresses.
  if (MemoryMapCount == 0) return 1;
  for (int i = 0; i < kMemoryMapWords; i += 2) {
    uint32_t start = MemoryMapTable[i];
    uint32_t end = MemoryMapTable[i + 1];
    // A pair of zeros ends the table early, so a range holding just address 0 cannot be expressed.
    if (start == 0 && end == 0) break;
    // Both ends are inclusive. The table index steps by two, so a hit in the second range has i =
    // 2 and returns 3.
    if (address >= start && address <= end) return static_cast<uint32_t>(i + 1);
  }
  TargetAccessError = 3;
  return 0;
}

bool IsValidTargetRange(uint32_t address, uint32_t size) {
  if (size == 0) return true;
  // Tests the last byte in 64 bits. Address 0xFFFFFFFE with size 2 ends at 0xFFFFFFFF and passes;
  // size 3 would wrap and is refused before the loop.
  if (static_cast<uint64_t>(address) + size - 1 > 0xFFFFFFFFull) {
    TargetAccessError = 3;
    return false;
  }
  // Byte by byte: a unit may straddle two adjacent ranges, but not a gap between them.
  for (uint32_t i = 0; i < size; ++i)
    if (!IsValidTargetAddress(address + i)) return false;
  return true;
}

bool TargetRangeInMemoryMap(uint32_t address, uint32_t size) {
  const uint16_t saved = TargetAccessError;
  const bool inside = IsValidTargetRange(address, size);
  TargetAccessError = saved;
  return inside;
}

bool IsLoadAddressInRange(uint32_t address) { return address <= 0xFFFFFu; }

// --- Sized memory access ---

uint8_t ReadTargetByte(uint32_t address) {
  if (!IsValidTargetAddress(address)) return 0xFF;
  if (!RunsInBackground()) return static_cast<uint8_t>(TargetReadUnit(address, 1));
  // The empty marker needs its own test: subtracting all ones from addresses 0xFFFFFFFF and 0 to
  // 0xE gives 0 to 15, which would look like hits. The cache is consulted during a background run
  // only; a stopped target is read directly above.
  if (ReadCacheAddress != kReadCacheEmpty &&
      static_cast<uint32_t>(address - ReadCacheAddress) < kReadCacheLineSize)
    return ReadCacheBuffer[address - ReadCacheAddress];
  uint32_t line = address & ~static_cast<uint32_t>(kReadCacheLineSize - 1);
  uint8_t bytes[kReadCacheLineSize];
  bool from_target = ReadBlockFromTarget(bytes, line, kReadCacheLineSize);
  // A line that could not be read is not kept: its all-ones bytes are not memory.
  if (from_target && !TargetReadFailed) {
    std::memcpy(ReadCacheBuffer, bytes, sizeof bytes);
    ReadCacheAddress = line;
  }
  return bytes[address - line];
}

uint16_t ReadTargetHalf(uint32_t address) {
  if (!IsValidTargetRange(address, 2)) return 0xFFFF;
  if (!RunsInBackground()) return static_cast<uint16_t>(TargetReadUnit(address, 2));
  // During a run the value is built from cached bytes, low byte first: 0x34 then 0x12 gives
  // 0x1234. Both bytes are already known to be in the map.
  uint32_t low = ReadTargetByte(address);
  uint32_t high = ReadTargetByte(address + 1);
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t ReadTargetWord(uint32_t address) {
  if (!IsValidTargetRange(address, 4)) return 0xFFFFFFFFu;
  if (!RunsInBackground()) return TargetReadUnit(address, 4);
  uint32_t value = 0;
  // Goes from the highest address down so that each shift makes room for the next lower byte: 78
  // 56 34 12 in memory becomes 0x12345678.
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | ReadTargetByte(address + static_cast<uint32_t>(i));
  return value;
}

void WriteTargetByte(uint32_t address, uint8_t value) {
  // Comes before the map test, so even a refused write empties the cache.
  InvalidateTargetReadCache();
  if (!IsValidTargetAddress(address)) return;
  if (RunsInBackground()) {
    Hooks.PauseBackgroundRun();
    TargetWriteUnit(address, value, 1);
    Hooks.ResumeBackgroundRun();
    return;
  }
  if (TvxHandle != 0) TargetWriteUnit(address, value, 1);
}

namespace {

void WriteTargetUnitChecked(uint32_t address, uint32_t value, int unit) {
  if (RunsInBackground()) {
    // During a run the unit goes out as single bytes, low byte first, each with its own map test
    // and its own pause and resume. With the target stopped, the whole range must pass before one
    // driver write is made.
    for (int i = 0; i < unit; ++i)
      WriteTargetByte(address + static_cast<uint32_t>(i), static_cast<uint8_t>(value >> (8 * i)));
    return;
  }
  InvalidateTargetReadCache();
  if (IsValidTargetRange(address, static_cast<uint32_t>(unit)))
    TargetWriteUnit(address, value, unit);
}

}  // namespace

void WriteTargetHalf(uint32_t address, uint16_t value) {
  WriteTargetUnitChecked(address, value, 2);
}

void WriteTargetWord(uint32_t address, uint32_t value) {
  WriteTargetUnitChecked(address, value, 4);
}

void WriteTargetByteVerified(uint32_t address, uint8_t value) {
  WriteTargetByte(address, value);
  // The write has emptied the cache, so the comparison cannot be answered from a line fetched
  // before it.
  if (ReadTargetByte(address) != value) CommandError = 1;
}

void WriteTargetHalfVerified(uint32_t address, uint16_t value) {
  WriteTargetHalf(address, value);
  if (ReadTargetHalf(address) != value) CommandError = 1;
}

void WriteTargetWordVerified(uint32_t address, uint32_t value) {
  WriteTargetWord(address, value);
  if (ReadTargetWord(address) != value) CommandError = 1;
}

void ReadTargetBlock(uint8_t* buffer, uint32_t address, uint16_t length) {
  ReadBlockFromTarget(buffer, address, length);
}

void WriteTargetBlock(const uint8_t* data, uint32_t address, uint16_t length) {
  // Returns early so that an empty block does not interrupt a background run.
  if (length == 0) return;
  InvalidateTargetReadCache();
  bool paused = false;
  if (RunsInBackground()) {
    Hooks.PauseBackgroundRun();
    paused = true;
  }
  TargetWriteRaw(data, address, length);
  if (paused) Hooks.ResumeBackgroundRun();
}

// --- Driver level ---

uint32_t TargetReadUnit(uint32_t address, int unit) {
  TvxAccessRecord record{static_cast<uint16_t>(unit), 0, address};
  uint8_t bytes[4];
  std::memset(bytes, 0xFF, sizeof bytes);
  // The driver takes the wanted size through this variable and hands back the size moved, which is
  // tested below.
  uint32_t length = static_cast<uint32_t>(unit);
  int32_t result = TvxReadMemory(TvxHandle, &record, &length, bytes);
  // On failure this sets TargetReadFailed for the unreadable-memory codes alone; the branch below
  // extends it to every failure. It must run first, since a zero result clears the flag.
  ReportTvxError(result);
  if (result != 0) {
    // As with a block read: a unit the link could not read is unreadable, not 0.
    TargetReadFailed = 1;
    TargetAccessError = 1;
    return 0;
  }
  // A read refused while the target runs moved nothing: its bytes stay all ones.
  if (length != static_cast<uint32_t>(unit)) return AllOnes(unit);
  return static_cast<uint32_t>(vsupport::ByteCursor(bytes, sizeof bytes).Unsigned(unit));
}

// Does not empty the read cache or pause the run; the callers here do both before coming in.
void TargetWriteUnit(uint32_t address, uint32_t value, int unit) {
  TvxAccessRecord record{static_cast<uint16_t>(unit), 0, address};
  uint8_t bytes[4];
  vsupport::StoreLittleEndian({bytes, static_cast<size_t>(unit)}, value);
  uint32_t length = static_cast<uint32_t>(unit);
  int32_t result = TvxWriteMemory(TvxHandle, &record, &length, bytes);
  ReportTvxError(result);
  if (result != 0) TargetAccessError = 1;
}

// A cancelled or empty read returns before the driver call and leaves LastReadResult from the
// earlier read.
int TargetReadRaw(uint8_t* buffer, uint32_t address, uint16_t length) {
  if (DownloadCancelled) {
    // Nothing is read once a transfer has been cancelled; no stale bytes go back either.
    std::memset(buffer, 0xFF, length);
    return 1;
  }
  if (length == 0) return 0;
  TvxAccessRecord record{4, 0, address};
  uint32_t done = length;
  int32_t result = TvxReadMemory(TvxHandle, &record, &done, buffer);
  CheckTvxResult(result);
  LastReadResult = result;
  // Bytes the driver did not deliver (a failure, or a refusal while the target runs) read as
  // all ones rather than as whatever the buffer held. A read that failed on the link is as
  // unreadable as memory the driver reports unreadable: the printers show question marks
  // instead of those ones.
  if (result != 0) {
    done = 0;
    TargetReadFailed = 1;
  }
  // If 10 of 16 bytes arrived, bytes 10 to 15 are filled. After a failure done is 0, so the whole
  // buffer is.
  if (done < length) std::memset(buffer + done, 0xFF, length - done);
  return 0;
}

int TargetWriteRaw(const uint8_t* data, uint32_t address, uint16_t length) {
  if (DownloadCancelled) return 1;
  InvalidateTargetReadCache();
  if (length == 0) return 0;
  TvxAccessRecord record{4, 0, address};
  uint32_t done = length;
  CheckTvxResult(TvxWriteMemory(TvxHandle, &record, &done, data));
  return 0;
}

int TargetFillPattern(uint32_t address, uint32_t length, int count, const uint32_t* values,
                      int unit_code) {
  InvalidateTargetReadCache();
  // Unit codes other than 1 and 2 are taken as bytes.
  int unit = unit_code == 2 ? 4 : unit_code == 1 ? 2 : 1;
  // The clamp also keeps the pattern inside its 64-byte buffer: 16 units of 4 bytes at most.
  count = std::clamp(count, 1, kFillPatternUnits);
  uint8_t pattern[kFillPatternUnits * 4];
  for (int i = 0; i < count; ++i)
    vsupport::StoreLittleEndian({pattern + i * unit, static_cast<size_t>(unit)}, values[i]);
  uint32_t pattern_bytes = static_cast<uint32_t>(count * unit);
  uint32_t remaining = length;
  uint32_t at = address;
  while (remaining > 0) {
    int32_t result;
    uint32_t piece;
    TvxAccessRecord record{static_cast<uint16_t>(unit), 0, at};
    // A single value uses the driver's fill in pieces of up to 0x10000 bytes, a multiple of every
    // unit size, so units stay aligned across pieces. Several values are written one pattern at a
    // time: three half-words over 16 bytes go out as 6, 6 and 4 bytes, the last cut short.
    if (count == 1) {
      piece = std::min(kFillPieceBytes, remaining);
      result = TvxFillMemory(TvxHandle, &record, piece, pattern_bytes, pattern);
    } else {
      piece = std::min(pattern_bytes, remaining);
      uint32_t done = piece;
      result = TvxWriteMemory(TvxHandle, &record, &done, pattern);
    }
    // Stops at the first failing piece; pieces already written stay in the target.
    if (CheckTvxResult(result) != 0) return 1;
    at += piece;
    remaining -= piece;
  }
  return 0;
}

// --- I/O registers ---

namespace {

uint32_t ReadIoUnit(uint32_t address, int size, uint8_t* bytes) {
  std::memset(bytes, 0xFF, static_cast<size_t>(size));
  TvxAccessRecord record{static_cast<uint16_t>(size), 0, address};
  uint32_t length = static_cast<uint32_t>(size);
  LastIoResult = CheckTvxResult(TvxInIo(TvxHandle, &record, &length, bytes));
  if (LastIoResult != 0) length = 0;
  LastIoLength = length;
  // Covers bytes not delivered, whatever the driver left there. A word read that moves only 34 12
  // returns 0xFFFF1234; a failed one returns all ones.
  if (length < static_cast<uint32_t>(size))
    std::memset(bytes + length, 0xFF, static_cast<size_t>(size) - length);
  // An 8-byte value does not fit the result, so it goes back through the buffer alone and the
  // return is 0.
  return size <= 4 ? static_cast<uint32_t>(vsupport::ByteCursor(bytes, size).Unsigned(size)) : 0;
}

void WriteIoUnit(uint32_t address, int size, const uint8_t* bytes) {
  TvxAccessRecord record{static_cast<uint16_t>(size), 0, address};
  uint32_t length = static_cast<uint32_t>(size);
  LastIoResult = CheckTvxResult(TvxOutIo(TvxHandle, &record, &length, bytes));
  LastIoLength = LastIoResult != 0 ? 0 : length;
}

}  // namespace

uint8_t ReadIoByte(uint32_t address) {
  uint8_t bytes[1];
  return static_cast<uint8_t>(ReadIoUnit(address, 1, bytes));
}

uint16_t ReadIoHalf(uint32_t address) {
  uint8_t bytes[2];
  return static_cast<uint16_t>(ReadIoUnit(address, 2, bytes));
}

uint32_t ReadIoWord(uint32_t address) {
  uint8_t bytes[4];
  return ReadIoUnit(address, 4, bytes);
}

void ReadIoDouble(uint32_t address, uint8_t* buffer) { ReadIoUnit(address, 8, buffer); }

void WriteIoByte(uint32_t address, uint8_t value) { WriteIoUnit(address, 1, &value); }

void WriteIoHalf(uint32_t address, uint16_t value) {
  uint8_t bytes[2];
  vsupport::StoreLittleEndian(bytes, value);
  WriteIoUnit(address, 2, bytes);
}

void WriteIoWord(uint32_t address, uint32_t value) {
  uint8_t bytes[4];
  vsupport::StoreLittleEndian(bytes, value);
  WriteIoUnit(address, 4, bytes);
}

void WriteIoDouble(uint32_t address, const uint8_t* buffer) { WriteIoUnit(address, 8, buffer); }

// --- Results ---

bool IsUnreadableMemoryCode(int32_t code) {
  return code == kTvxUnreadableA || code == kTvxUnreadableB;
}

int32_t CheckTvxResult(int32_t code) {
  if (code == 0) {
    // CommandError is left alone on success, so an error from an earlier step of the command
    // survives.
    TargetReadFailed = 0;
    return 0;
  }
  SetTargetMessage(code);
  // The quiet code still shows its message and is returned as nonzero, so a fill stops on it and
  // LastIoResult keeps it, but the command itself is not marked as failed.
  CommandError = static_cast<int16_t>(code == kTvxQuietCode ? 0 : code);
  PostStatusMessage(kStatusCodeTargetMessage, kStatusKindCode);
  return code;
}

// Used by the unit accesses, which signal failure through TargetAccessError instead of
// CommandError.
void ReportTvxError(int32_t code) {
  if (code == 0) {
    TargetReadFailed = 0;
    return;
  }
  SetTargetMessage(code);
  PostStatusMessage(kStatusCodeTargetMessage, kStatusKindCode);
}

// Resetting the address is enough: the old bytes remain in the buffer but are not served until a
// new line is stored.
void InvalidateTargetReadCache() { ReadCacheAddress = kReadCacheEmpty; }

void BeginTargetReadHook() {}
void EndTargetReadHook() {}
