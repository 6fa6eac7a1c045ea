// The target access layer: every read and write of target memory and I/O registers by the
// engine goes through here.
//
// The sized operations check the address against the memory map (an address outside it never
// reaches the driver: reads give all ones, writes do nothing, TargetAccessError becomes 3),
// assemble little-endian values, serve byte reads of a background run from a 16-byte line
// cache, and pause and resume a background run around writes. The block and raw operations go
// to the driver API without a map check. Driver errors become TargetMessage and a status
// message (CheckTvxResult, ReportTvxError).
//
// A read the driver refuses (the target runs) or that fails never hands back bytes that were not
// read: the buffer holds 0xFF there.
#pragma once
#include <cstdint>

#include "target/access/access_facade.h"
#include "target/memory_map.h"
#include "target/state/target_state.h"

constexpr int kReadCacheLineSize = 16;
constexpr uint32_t kReadCacheEmpty = 0xFFFFFFFFu;
constexpr uint32_t kRunningReadWindowSize = 1024;

extern int32_t TvxHandle;          // from TvxOpen; 0 while no connection is open
// The driver's result of the last block read (TargetReadRaw): 0 when it worked (or was refused
// while the target runs).
extern int32_t LastReadResult;
extern uint32_t ReadCacheAddress;  // 16-aligned line in ReadCacheBuffer; all ones: empty
extern uint8_t ReadCacheBuffer[kReadCacheLineSize];
extern uint32_t RunningReadBase;  // start of the window read directly while running

// --- Memory map ---

// 0 outside the map (TargetAccessError := 3), else a nonzero token: 1 with an empty map, or
// 2 x range index + 1 of the first range that holds the address.
uint32_t IsValidTargetAddress(uint32_t address);
// True when every byte of [address, address + size) lies in the map; sets TargetAccessError to
// 3 otherwise (a unit that wraps past 0xFFFFFFFF is outside).
bool IsValidTargetRange(uint32_t address, uint32_t size);
// The same test for a caller outside the commands (the plug-in's services): TargetAccessError
// is left as it was.
bool TargetRangeInMemoryMap(uint32_t address, uint32_t size);
// The load address rule of the object loaders: at most 0xFFFFF.
bool IsLoadAddressInRange(uint32_t address);

// --- Sized memory access (host values, little-endian target) ---

uint8_t ReadTargetByte(uint32_t address);
uint16_t ReadTargetHalf(uint32_t address);
uint32_t ReadTargetWord(uint32_t address);
void WriteTargetByte(uint32_t address, uint8_t value);
void WriteTargetHalf(uint32_t address, uint16_t value);
void WriteTargetWord(uint32_t address, uint32_t value);
// The write, then a read-back of the same size; a different value sets CommandError to 1.
void WriteTargetByteVerified(uint32_t address, uint8_t value);
void WriteTargetHalfVerified(uint32_t address, uint16_t value);
void WriteTargetWordVerified(uint32_t address, uint32_t value);
// Target memory for the PRINTF command's %s (PrintfReadTargetByte): a byte inside the map;
// false outside it, leaving TargetAccessError as it was.
bool PrintfTargetByte(uint32_t address, uint8_t* value);

// --- Driver level (no map or run checks) ---

// Units 1, 2 and 4. A failure is reported (ReportTvxError) and a read then returns 0.
uint32_t TargetReadUnit(uint32_t address, int unit);
void TargetWriteUnit(uint32_t address, uint32_t value, int unit);
// One driver block transfer through CheckTvxResult; 0 done (also after a driver error, which
// CheckTvxResult has reported), 1 nothing done (download cancelled). A failed read sets
// TargetReadFailed and leaves its code in LastReadResult.
int TargetReadRaw(uint8_t* buffer, uint32_t address, uint16_t length);
int TargetWriteRaw(const uint8_t* data, uint32_t address, uint16_t length);
// Fills `length` bytes from `address` with a pattern of `count` values (1 to 16, each from a
// 32-bit slot of `values`) of unit code 0 byte, 1 half-word, 2 word. 0 success, 1 failure.
int TargetFillPattern(uint32_t address, uint32_t length, int count, const uint32_t* values,
                      int unit_code);

constexpr uint32_t kFillPieceBytes = 0x10000;
constexpr int kFillPatternUnits = 16;

// --- I/O registers ---

uint8_t ReadIoByte(uint32_t address);
uint16_t ReadIoHalf(uint32_t address);
uint32_t ReadIoWord(uint32_t address);
void ReadIoDouble(uint32_t address, uint8_t* buffer);  // 8 bytes
void WriteIoByte(uint32_t address, uint8_t value);
void WriteIoHalf(uint32_t address, uint16_t value);
void WriteIoWord(uint32_t address, uint32_t value);
void WriteIoDouble(uint32_t address, const uint8_t* buffer);
// The driver result of the last I/O access (0 when it succeeded), and the bytes it moved: a
// driver that refuses the access (the target runs) moves fewer than asked without an error.
extern int32_t LastIoResult;
extern uint32_t LastIoLength;

// --- Results ---

// 0: TargetReadFailed := 0. Else: the driver's text into TargetMessage, a status message
// showing it, and CommandError := the code (116 clears it). Returns the code.
int32_t CheckTvxResult(int32_t code);
// The same without touching CommandError.
void ReportTvxError(int32_t code);
// True for the driver codes of memory that cannot be read (the printers show question marks
// and go on); any other failure is one of the link.
bool IsUnreadableMemoryCode(int32_t code);

// InvalidateTargetReadCache, which empties the running read cache (every write through this
// layer, the end of every command): target/access/access_facade.h.

// Called before the register engine, the unwinder, the disassembler and the plug-in services
// read target tables or registers, and after the plug-in's register update. They do nothing.
void BeginTargetReadHook();
void EndTargetReadHook();
