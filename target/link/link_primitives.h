// The monitor link's primitives: bytes, half-words and words over the communication driver,
// the acknowledgement, the host-clock wait, connecting and re-synchronising with the monitor,
// and the 16-byte link read cache.
//
// Wire conventions: every exchange starts with one command byte; a 16-bit value goes low byte
// first, a 32-bit value as two halves, low half first. There is no framing or checksum.
//
// Every primitive returns LinkError and first checks it: while it is nonzero nothing is sent or
// received. The first failure stays in LinkError until the next successful ZvnConnect.
#pragma once
#include <cstdint>

#include "target/link/link_facade.h"
#include "target/link/link_log.h"

// Time-outs of the link (milliseconds).
inline constexpr uint32_t kLinkByteTimeoutMs = 5000;
inline constexpr uint32_t kLinkFillAckTimeoutMs = 15000;
inline constexpr uint32_t kLinkStepTimeoutMs = 3000;
inline constexpr uint32_t kLinkSyncIntervalMs = 500;

// Monitor bytes of the connection.
inline constexpr uint8_t kLinkAttentionByte = 0xFE;
inline constexpr uint8_t kLinkSyncByte = 0xAA;
inline constexpr uint8_t kLinkGoodbyeByte = '{';
inline constexpr int kLinkComSyncTries = 10;
inline constexpr int kLinkBusSyncTries = 5;

int32_t ZvnSndByte(uint8_t byte, LinkByteKind kind = LinkByteKind::kData);
int32_t ZvnRcvByte(uint8_t* byte, LinkByteKind kind = LinkByteKind::kData);
// A command byte. While the target is stopped, bytes that arrived unasked are drained (and
// logged) first, so that one stray byte cannot shift the replies that follow.
int32_t LinkSendCommand(uint8_t byte);
// Reads and logs whatever bytes the line holds now (bounded).
void DrainWaitingInput();
int32_t LinkSendHalf(uint32_t value);
int32_t LinkSendWord(uint32_t value);
int32_t LinkReceiveHalf(uint32_t* value);
int32_t LinkReceiveWord(uint32_t* value);
// A unit value of 1, 2 or 4 bytes, low byte first.
int32_t LinkSendValue(uint32_t value, uint32_t unit);
int32_t LinkReceiveValue(uint32_t* value, uint32_t unit);
// Receives an acknowledgement (preset 0xFF); a failure becomes error 20.
int32_t ZvnRcvAck(uint8_t* byte, uint32_t timeout_ms);
// The engine's turn while the link waits for its board: a yield as a busy command, so that the
// window side paints and the keys typed meanwhile are kept. Null for none; set by the
// composition root.
extern void (*LinkWaitTurn)();
// LinkWaitTurnActive (target/link/link_facade.h) is true during such a turn.
// One turn of a wait: LinkWaitTurn with LinkWaitTurnActive set. The driver's waits for the line
// call it (TvxSetWaitTurnCommonDriver) and the link's own waits through LinkWaitTurns.
void GiveLinkWaitTurn();
// The turns of one wait of the link's own: Due() gives one when kDriverWaitTurnMs have passed
// since the wait began or since its last turn.
class LinkWaitTurns {
 public:
  LinkWaitTurns();
  void Due();

 private:
  uint32_t last_;
};

// Waits on the host clock, giving the wait's turns away meanwhile.
void BusyWait(uint32_t ms);
// The fixed waits of the connection: on the built-in board they pass on the board's own clock
// at once; on a serial line or a socket they are BusyWait.
void LinkFixedWait(uint32_t ms);
// Connects (full: with the identity, checksum and identity-text steps) or re-synchronises.
int32_t ZvnConnect(int full);
void ResetLinkStatus();

// The link read cache.
void InvalidateLinkReadCache();
void EnableLinkReadCache(bool on);
// Drops the line when [address, address + length) overlaps it.
void InvalidateLinkReadCacheRange(uint32_t address, uint32_t length);
// A unit read served from the line (loading it first when the unit lies outside it); a unit
// that crosses a line end is read straight from the target. Used by LinkReadUnit while the
// cache is enabled.
int32_t LinkReadUnitFromCache(uint32_t address, uint32_t unit, uint32_t* value);
// Sends `byte` but logs `logged` (block transfers log the requested unit as their size byte).
int32_t ZvnSndByteLoggedAs(uint8_t byte, uint8_t logged, LinkByteKind kind);

// The unit of '@', 'A', 'B', 'C' and 'F': 4 and 2 stay, anything else is 1.
inline uint32_t NormaliseLinkUnit(uint32_t unit) { return unit == 4 || unit == 2 ? unit : 1; }
