// The monitor link's primitives, the connection sequence and the link read cache.
#include "target/link/link_primitives.h"

#include <cstring>

#include "engine/host_os/host_os_services.h"
#include "engine/settings/settings.h"
#include "platform/driver/common_driver.h"
#include "support/byte_cursor.h"
#include "target/link/driver_api.h"
#include "target/link/link_breaks.h"
#include "target/link/link_commands.h"
#include "target/link/link_log.h"
#include "target/link/link_state.h"

namespace {

// A line that keeps sending cannot hold the connection in its drain loop for ever.
constexpr int kMaxDrainBytes = 4096;

// Receives one byte with the driver, logs it and records a failure under `name`.
int32_t ReceiveLogged(uint8_t* byte, uint32_t timeout_ms, LinkByteKind kind) {
  uint32_t before = TickCount();
  int32_t result = TvxGetCharCommonDriver(byte, timeout_ms);
  LogLinkByte(LinkDirection::kReceive, kind, *byte, result != 0);
  if (result != 0) {
    SetLinkError(result);
    LogPrimitiveFailure("ZvnRcvByte()", "ZvnRcvByte()", "data", *byte, result, before, timeout_ms,
                        TickCount());
  }
  return LinkError;
}

}  // namespace

// Reads every byte the line holds now (stale replies, late sync echoes, stray bytes), so that
// the next command's reply is the first byte that arrives.
void DrainWaitingInput() {
  for (int n = 0; n < kMaxDrainBytes && TvxGetCheckCommonDriver() > 0; ++n) {
    uint8_t byte = 0;
    int32_t result = TvxGetCharCommonDriver(&byte, kLinkByteTimeoutMs);
    LogLinkByte(LinkDirection::kReceive, LinkByteKind::kReply, byte, result != 0);
    if (result != 0) return;
  }
}

namespace {

// Copies the NUL-terminated string at `*at` (ending at the block end when it has no NUL) and
// moves `*at` behind it.
void TakeIdentityString(const uint8_t* block, size_t size, size_t* at, char* out, size_t out_size) {
  size_t n = 0;
  while (*at < size && block[*at] != 0) {
    if (n + 1 < out_size) out[n++] = static_cast<char>(block[*at]);
    ++*at;
  }
  out[n] = '\0';
  if (*at < size) ++*at;  // the terminator
}

void AppendBounded(char* text, size_t size, const char* tail) {
  size_t used = std::strlen(text);
  while (*tail && used + 1 < size) text[used++] = *tail++;
  text[used] = '\0';
}

// RomIdentityText = s1 + "\nROM: " + s2 + " (" + s3 + ")\n", cut to the text's capacity.
void BuildRomIdentityText() {
  char s[3][kIdentityBlockSize + 1];
  size_t at = 0;
  for (auto& text : s)
    TakeIdentityString(LinkState.IdentityBlock, kIdentityBlockSize, &at, text, sizeof text);
  char* out = RomIdentityText;
  out[0] = '\0';
  AppendBounded(out, kRomIdentityTextSize, s[0]);
  AppendBounded(out, kRomIdentityTextSize, "\nROM: ");
  AppendBounded(out, kRomIdentityTextSize, s[1]);
  AppendBounded(out, kRomIdentityTextSize, " (");
  AppendBounded(out, kRomIdentityTextSize, s[2]);
  AppendBounded(out, kRomIdentityTextSize, ")\n");
}

// One try of the sync loop: 1 echoed, 0 no echo, -1 the send failed.
int SyncTry() {
  int32_t sent = TvxPutCharCommonDriver(kLinkSyncByte);
  LogLinkByte(LinkDirection::kSend, LinkByteKind::kCommand, kLinkSyncByte, sent != 0);
  if (sent != 0) return -1;
  LinkFixedWait(kLinkSyncIntervalMs);
  if (TvxGetCheckCommonDriver() <= 0) return 0;
  uint8_t byte = 0;
  int32_t got = TvxGetCharCommonDriver(&byte, kLinkByteTimeoutMs);
  LogLinkByte(LinkDirection::kReceive, LinkByteKind::kReply, byte, got != 0);
  return got == 0 && byte == kLinkSyncByte ? 1 : 0;
}

void ConnectIdentitySteps() {
  uint32_t identity = 0, address = 0;
  LinkSendCommand(kCmdIdentity);
  LinkReceiveWord(&identity);
  LinkReceiveWord(&address);
  if (LinkError != 0) return;
  LinkState.MonitorIdentity = identity;
  LinkState.IdentityBlockAddress = address;
  if (identity != ExpectedMonitorIdentity) {
    SetLinkError(kTvxErrWrongBoard);
    return;
  }

  uint32_t start = 0, end = 0, stored = 0, computed = 0;
  LinkSendCommand(kCmdRomRange);
  LinkReceiveWord(&start);
  LinkReceiveWord(&end);
  LinkReceiveWord(&stored);
  LinkSendCommand(kCmdRomSum);
  LinkSendWord(start);
  LinkSendWord(end);
  LinkReceiveWord(&computed);
  if (LinkError != 0) return;
  if (computed != stored) {
    SetLinkError(kTvxErrChecksum);
    return;
  }

  // A block out of step with its command (a stray byte in front of it) is not the monitor's
  // text: it is asked for once more, and a line that shifts the second reply too has failed.
  RomIdentityText[0] = '\0';
  for (int attempt = 0; attempt < 2 && LinkError == 0; ++attempt) {
    std::memset(LinkState.IdentityBlock, 0, sizeof LinkState.IdentityBlock);
    if (ZvnRcvBlock(address, LinkState.IdentityBlock, kIdentityBlockSize, 1) == 0) {
      BuildRomIdentityText();
      return;
    }
  }
  std::memset(LinkState.IdentityBlock, 0, sizeof LinkState.IdentityBlock);
  SetLinkError(kTvxErrSequence);
}

}  // namespace

int32_t ZvnSndByteLoggedAs(uint8_t byte, uint8_t logged, LinkByteKind kind) {
  if (LinkError != 0) return LinkError;
  uint32_t before = TickCount();
  int32_t result = TvxPutCharCommonDriver(byte);
  LogLinkByte(LinkDirection::kSend, kind, logged, result != 0);
  if (result != 0) {
    SetLinkError(result);
    LogPrimitiveFailure("ZvnSndByte()", "ZvnSndByte()", "data", byte, result, before,
                        kLinkByteTimeoutMs, TickCount());
  }
  return LinkError;
}

int32_t ZvnSndByte(uint8_t byte, LinkByteKind kind) { return ZvnSndByteLoggedAs(byte, byte, kind); }

int32_t ZvnRcvByte(uint8_t* byte, LinkByteKind kind) {
  *byte = 0;
  if (LinkError != 0) return LinkError;
  return ReceiveLogged(byte, kLinkByteTimeoutMs, kind);
}

int32_t LinkSendCommand(uint8_t byte) {
  // Every reply is read whole before the next command goes out, so a byte waiting now while
  // the target is stopped was never asked for (a stray or late byte). It is drained and logged
  // here: left on the line it would shift every reply that follows.
  if (LinkError == 0 && (LinkStatus & kLinkStatusModeMask) == 0) DrainWaitingInput();
  return ZvnSndByte(byte, LinkByteKind::kCommand);
}

int32_t LinkSendHalf(uint32_t value) {
  ZvnSndByte(static_cast<uint8_t>(value));
  return ZvnSndByte(static_cast<uint8_t>(value >> 8));
}

int32_t LinkSendWord(uint32_t value) {
  LinkSendHalf(value & 0xFFFF);
  return LinkSendHalf(value >> 16);
}

int32_t LinkReceiveHalf(uint32_t* value) {
  uint8_t low = 0, high = 0;
  ZvnRcvByte(&low);
  ZvnRcvByte(&high);
  *value = LinkError == 0 ? static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 8 : 0;
  return LinkError;
}

int32_t LinkReceiveWord(uint32_t* value) {
  uint32_t low = 0, high = 0;
  LinkReceiveHalf(&low);
  LinkReceiveHalf(&high);
  *value = LinkError == 0 ? low | high << 16 : 0;
  return LinkError;
}

int32_t LinkSendValue(uint32_t value, uint32_t unit) {
  switch (NormaliseLinkUnit(unit)) {
    case 4: return LinkSendWord(value);
    case 2: return LinkSendHalf(value & 0xFFFF);
    default: return ZvnSndByte(static_cast<uint8_t>(value));
  }
}

int32_t LinkReceiveValue(uint32_t* value, uint32_t unit) {
  switch (NormaliseLinkUnit(unit)) {
    case 4: return LinkReceiveWord(value);
    case 2: return LinkReceiveHalf(value);
    default: {
      uint8_t byte = 0;
      ZvnRcvByte(&byte);
      *value = byte;
      return LinkError;
    }
  }
}

int32_t ZvnRcvAck(uint8_t* byte, uint32_t timeout_ms) {
  *byte = 0xFF;
  if (LinkError != 0) return LinkError;
  uint32_t before = TickCount();
  int32_t result = TvxGetCharCommonDriver(byte, timeout_ms);
  LogLinkByte(LinkDirection::kReceive, LinkByteKind::kReply, *byte, result != 0);
  if (result != 0) {
    SetLinkError(kTvxErrSequence);
    LogPrimitiveFailure("ZvnRcvAck()", "ZvnRcvAck() ", "Ack.code", *byte, result, before,
                        timeout_ms, TickCount());
  }
  return LinkError;
}

void (*LinkWaitTurn)() = nullptr;

namespace {

bool g_wait_turn_active = false;
// The slices of the link's own waits: short enough that the turns come on time.
constexpr uint32_t kWaitSliceMs = 20;

}  // namespace

bool LinkWaitTurnActive() { return g_wait_turn_active; }

void GiveLinkWaitTurn() {
  // A turn inside a turn (a wait of engine code the window side ran meanwhile) gives nothing.
  if (!LinkWaitTurn || g_wait_turn_active) return;
  // Cleared also when the window side ends the engine in its turn (the engine's stack unwinds).
  struct ActiveTurn {
    ActiveTurn() { g_wait_turn_active = true; }
    ~ActiveTurn() { g_wait_turn_active = false; }
  } turn;
  LinkWaitTurn();
}

LinkWaitTurns::LinkWaitTurns() : last_(TickCount()) {}

void LinkWaitTurns::Due() {
  if (TickCount() - last_ < kDriverWaitTurnMs) return;
  GiveLinkWaitTurn();
  last_ = TickCount();
}

void BusyWait(uint32_t ms) {
  uint32_t start = TickCount();
  LinkWaitTurns turns;
  for (;;) {
    uint32_t elapsed = TickCount() - start;
    if (elapsed >= ms) return;
    uint32_t left = ms - elapsed;
    DelayMs(static_cast<uint16_t>(left > kWaitSliceMs ? kWaitSliceMs : left));
    turns.Due();
  }
}

void LinkFixedWait(uint32_t ms) {
  if (TvxPassTimeCommonDriver(ms) == 0) BusyWait(ms);
}

void ResetLinkStatus() {
  LinkStatus = kStopHardwareBreak;
  LinkError = 0;
  BreakSignalSent = 0;
  ExpectedMonitorIdentity = kExpectedMonitorIdentity;
}

namespace {

// Recovery of a failed link: a fresh driver (which drops whatever was half-received), then the
// attention and goodbye bytes end any command the monitor was still collecting.
void ReopenLine() {
  TvxCloseCommonDriver();
  BusyWait(100);
  LinkError = TvxOpenCommonDriver(LinkPort, LinkBaud);
  ZvnSndByte(kLinkAttentionByte, LinkByteKind::kCommand);
  LinkFixedWait(300);
  ZvnSndByte(kLinkGoodbyeByte, LinkByteKind::kCommand);
  LinkFixedWait(200);
}

// The sync loop: 1 echoed, 0 no echo within the tries, -1 a send failed (the line is gone).
int SyncLoop() {
  const int tries = LinkPort < kDriverIsaInterface ? kLinkComSyncTries : kLinkBusSyncTries;
  int synced = 0;
  for (int n = 0; n < tries && synced == 0; ++n) synced = SyncTry();
  return synced;
}

}  // namespace

int32_t ZvnConnect(int full) {
  InvalidateLinkReadCache();
  EnableLinkReadCache(true);

  bool reopened = false;
  if (LinkError != 0) {
    ReopenLine();
    reopened = true;
  } else {
    ZvnSndByte(kLinkAttentionByte, LinkByteKind::kCommand);
    LinkFixedWait(500);
    DrainWaitingInput();
  }

  int synced = reopened || LinkError == 0 ? SyncLoop() : -1;
  if (synced == -1 && !reopened) {
    // The line failed under a link that had not failed before (the board was replaced or its
    // connection closed while the link was idle): the line is opened afresh, as after a failure,
    // instead of leaving the reconnect to a second try.
    ReopenLine();
    synced = SyncLoop();
  }
  if (synced != 1) {
    LinkError = kTvxErrNoMonitor;
    AppendErrorLog(kLogBegin, ApiCallLabel(), "ZvnConnect()", 0);
    AppendErrorLog(kLogEnd, "ZvnConnect()", "ZvnError", static_cast<uint32_t>(LinkError));
    return LinkError;
  }

  // The line works: this is the successful connect that ends any earlier failure. Echoes that
  // arrived late are dropped before the first command.
  ResetLinkStatus();
  ForgetAllBreakOriginals();  // the board may have been reset meanwhile
  DrainWaitingInput();
  LinkSendCommand(0x00);
  LinkSendCommand(0x00);

  if (full && LinkError == 0) ConnectIdentitySteps();
  return LinkError;
}

void InvalidateLinkReadCache() { LinkReadCache.valid = 0; }

void EnableLinkReadCache(bool on) { LinkReadCache.enabled = on ? 1 : 0; }

void InvalidateLinkReadCacheRange(uint32_t address, uint32_t length) {
  if (!LinkReadCache.valid || length == 0) return;
  // Offsets from the line start, so that ranges wrapping the top of memory compare right.
  uint64_t begin = static_cast<uint64_t>(address - LinkReadCache.line_start);
  uint64_t end = begin + length;  // exclusive, may pass 2^32
  bool overlaps = begin < kLinkCacheLineSize || end > (uint64_t{1} << 32);
  if (overlaps) InvalidateLinkReadCache();
}

int32_t LinkReadUnitFromCache(uint32_t address, uint32_t unit, uint32_t* value) {
  *value = 0;
  if (LinkError != 0) return LinkError;
  unit = NormaliseLinkUnit(unit);
  const uint32_t last = address + unit - 1;
  if ((address & ~0xFu) != (last & ~0xFu)) return LinkReadUnitDirect(address, unit, value);

  if (!LinkReadCache.valid || address < LinkReadCache.line_start || last > LinkReadCache.line_end) {
    EnableLinkReadCache(false);
    LinkReadCache.line_start = address & ~0xFu;
    LinkReadCache.line_end = address | 0xFu;
    LinkReadCache.valid = 1;
    const int32_t result =
        ZvnRcvBlock(LinkReadCache.line_start, LinkReadCache.data, kLinkCacheLineSize, 1);
    EnableLinkReadCache(true);
    if (result != 0) {
      LinkReadCache.valid = 0;
      return result;
    }
  }
  vsupport::ByteCursor line(LinkReadCache.data, kLinkCacheLineSize);
  line.Seek(address - LinkReadCache.line_start);
  *value = static_cast<uint32_t>(line.Unsigned(unit));
  return LinkError;
}
