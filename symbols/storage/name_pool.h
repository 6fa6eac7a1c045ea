// The name pool: length-prefixed items (names, texts, type records, range records) kept in pool
// blocks, and the NameHandle that refers to a name either as a pool item or, for short names,
// packed into the handle itself.
//
// An item is a length prefix and its bytes: one byte for a length below 128, else two bytes (the
// high byte with bit 7 set, then the low byte). A pool handle is the block number << 16 | the
// offset of the prefix in the block. The first 4096 bytes of the first block are reserved by the
// reset, so no item has handle 0: handle 0 is "none" and the failure of every storing call.
#pragma once
#include <cstddef>
#include <cstdint>

using PoolHandle = uint32_t;
using NameHandle = uint32_t;

constexpr PoolHandle kNoPoolHandle = 0;
// Data bytes a block takes of new items; an item never crosses a block.
constexpr uint32_t kPoolItemDataLimit = 32765;
// The longest item that appends can build (the two-byte prefix holds up to 0x7FFF).
constexpr uint32_t kMaxPoolItemLength = 0x7FFE;
constexpr uint32_t kPoolReservedBytes = 4096;
// Handles from here on are packed names, below it pool handles.
constexpr NameHandle kPackedNameBase = 0x10000000;
constexpr NameHandle kUnderscoreNameBit = 0x80000000;
// StoreTextInPool stores its text in pieces of this size.
constexpr uint32_t kPoolTextPieceBytes = 2048;
// The longest name the pool keeps; longer names are cut here (and keep their terminator).
constexpr uint32_t kMaxPooledNameLength = kPoolItemDataLimit - 1;

// Empties the name pool: no blocks, then the first 4096 bytes reserved.
void ResetNamePool();
uint32_t NamePoolBlockCount();
// A prebuilt pool's blocks: the next block (empty, fill position 0) for the caller to fill, null
// when the pool has its 10P blocks or no page space is left; and the fill position of the last
// block (at most a full block).
uint8_t* AppendNamePoolBlock();
void SetNamePoolFill(uint32_t fill);

// Appends an item of `length` bytes copied from `source`; with a null source only reserves
// `length` bytes without a prefix. Returns its handle, 0 when the pool is full or the item is
// longer than a block takes.
PoolHandle AddPoolData(uint32_t length, const void* source);
// Extends an item by `length` bytes (handle 0: AddPoolData). Returns the item's handle, which
// changes when the item had to move; 0 when it cannot grow (longer than kMaxPoolItemLength, or
// no room left).
PoolHandle AppendPoolData(PoolHandle handle, uint32_t length, const void* source);
// Stores a text (at most kMaxPoolItemLength bytes) as one item, in 2048-byte pieces.
PoolHandle StoreTextInPool(uint32_t length, const char* text);

// The address of the item's prefix; null for a handle outside the blocks in use.
uint8_t* PoolDataPointer(PoolHandle handle);
// Decodes the prefix at `address`; returns the address of the data.
const uint8_t* ReadPoolLength(const uint8_t* address, uint32_t* length);
// The data of an item and its length, checked against its block's end; null when the handle
// names no item.
uint8_t* PoolItemData(PoolHandle handle, uint32_t* length);
// Copies at most size - 1 bytes of an item and a NUL; returns the bytes copied.
uint32_t CopyPoolString(PoolHandle handle, char* buffer, size_t size);

// A new pool item holding the name (cut to kMaxPooledNameLength) and its terminator; 0 when the
// pool is full. Symbol names are always stored this way.
PoolHandle StoreNameInPool(const char* name);
// The NameHandle of a name: packed when the name fits a packed form, else a new pool item
// holding the name and its terminator. 0 when the pool is full.
NameHandle MakeNameHandle(const char* name);
// True when a name fits a packed handle: 1 to 4 characters, or '_' and up to 4 more, all of
// them printable ASCII (so the packed value can never look like a pool handle or the '_' form).
bool NameFitsPacking(const char* name, size_t length);
// Writes the name and a NUL into the buffer (cut to size - 1 characters); returns the length
// written including the NUL (0 only when size is 0). Handle 0 and unknown handles give "".
uint32_t GetNameText(NameHandle handle, char* buffer, size_t size);
