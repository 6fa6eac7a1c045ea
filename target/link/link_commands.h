// The monitor commands on top of the link primitives: unit and block memory access, fills, I/O
// access, the register cache and its transfers, and the half-word exchange used to plant break
// instructions.
//
// Every command stops at the first failing primitive; the sticky LinkError then turns the rest
// of the sequence into no-ops.
#pragma once
#include <cstdint>

// Command bytes.
inline constexpr uint8_t kCmdReadUnit = '@';
inline constexpr uint8_t kCmdWriteUnit = 'A';
inline constexpr uint8_t kCmdInputIo = 'B';
inline constexpr uint8_t kCmdOutputIo = 'C';
inline constexpr uint8_t kCmdBlockRead = 'D';
inline constexpr uint8_t kCmdBlockWrite = 'E';
inline constexpr uint8_t kCmdFill = 'F';
inline constexpr uint8_t kCmdSetRegister = 'Q';
inline constexpr uint8_t kCmdExchangeHalf = 'R';
inline constexpr uint8_t kCmdRestoreHalf = 'S';
inline constexpr uint8_t kCmdReadGeneral = 'q';
inline constexpr uint8_t kCmdReadSystem = 'r';
inline constexpr uint8_t kCmdWriteGeneral = 0x60;
inline constexpr uint8_t kCmdWriteSystem = 'a';
inline constexpr uint8_t kCmdPrepareRun = 'b';
inline constexpr uint8_t kCmdGo = 'g';
inline constexpr uint8_t kCmdAfterStop1 = 'U';
inline constexpr uint8_t kCmdAfterStop2 = 'w';
inline constexpr uint8_t kCmdIdentity = '|';
inline constexpr uint8_t kCmdRomRange = '}';
inline constexpr uint8_t kCmdRomSum = '~';
inline constexpr uint8_t kRegisterListEnd = 0xFF;

// Block writes go out in chunks of at most this many bytes, each acknowledged.
inline constexpr uint32_t kBlockWriteChunk = 256;
// Block reads ask for at most this many bytes per 'D', so that one chunk crosses the slowest
// line (9600 bit/s) well within the 5000 ms receive time-out.
inline constexpr uint32_t kBlockReadChunk = 1024;
static_assert(kBlockReadChunk * 10 * 1000 / 9600 < 5000 / 2, "a read chunk must cross 9600 bit/s");

// Unit access ('@', 'A', 'B', 'C'); the value is the unit's bytes, low byte first.
// LinkReadUnit is served by the link read cache while it is enabled; LinkReadUnitDirect always
// asks the monitor.
int32_t LinkReadUnit(uint32_t address, uint32_t unit, uint32_t* value);
int32_t LinkReadUnitDirect(uint32_t address, uint32_t unit, uint32_t* value);
int32_t LinkWriteUnit(uint32_t address, uint32_t unit, uint32_t value);
int32_t LinkInputIo(uint32_t address, uint32_t unit, uint32_t* value);
int32_t LinkOutputIo(uint32_t address, uint32_t unit, uint32_t value);
// Block transfers with the head and tail bytes of `unit` sent singly.
int32_t ZvnRcvBlock(uint32_t start, uint8_t* buffer, uint32_t length, uint32_t unit);
int32_t ZvnSndBlock(uint32_t start, const uint8_t* data, uint32_t length, uint32_t unit);
// 'F': fills [start, start + total) with one unit-sized pattern value.
int32_t LinkFill(uint32_t start, uint32_t pattern, uint32_t total, uint32_t unit);
// 'E' with the unit as size byte and the pattern sent again and again (pattern fills longer
// than one unit).
int32_t LinkFillPattern(uint32_t start, uint32_t total, uint32_t unit, const uint8_t* pattern,
                        uint32_t pattern_length);
// 'R' and 'S' with unit 2.
int32_t LinkExchangeHalf(uint32_t address, uint32_t new_half, uint32_t* old_half);
int32_t LinkRestoreHalf(uint32_t address, uint32_t saved_half);

// Register cache.
int32_t LinkReadGeneralRegisters();
int32_t LinkReadSystemRegisters();
int32_t LinkWriteGeneralRegisters();
int32_t LinkWriteSystemRegisters();
// 'Q' for one slot when it differs from its mirror; register byte = slot for r0..PC, 0x80 + n
// for system register n.
int32_t LinkSetRegister(int slot);
// Clears cache and mirrors, reads the system then the general registers, then sets PC and SP to
// the configuration's INIT_PC / INIT_SP (or the defaults).
int32_t ResetRegisterCache();
inline constexpr uint32_t kDefaultInitPc = 0x00400000;
inline constexpr uint32_t kDefaultInitSp = 0x004F7FF0;
