// The name pool and the packing of short names into their handles.
#include "symbols/storage/name_pool.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "symbols/storage/page_pool.h"

namespace {

constexpr uint32_t kBlockFull = kPoolBlockBytes;  // fill position of a block that takes nothing
constexpr uint32_t kLongPrefixBytes = 2;
constexpr uint32_t kShortLengthLimit = 128;

struct NamePoolState {
  std::vector<uint8_t*> blocks;  // capacity PoolCapacity.name_blocks
  uint32_t fill = kBlockFull;    // in the last block
};
NamePoolState g_names;

uint32_t PrefixBytes(uint32_t length) { return length < kShortLengthLimit ? 1 : 2; }

void WritePrefix(uint8_t* at, uint32_t length, bool long_form) {
  if (!long_form && length < kShortLengthLimit) {
    at[0] = static_cast<uint8_t>(length);
  } else {
    at[0] = static_cast<uint8_t>(0x80 | (length >> 8));
    at[1] = static_cast<uint8_t>(length);
  }
}

uint32_t CurrentBlock() { return static_cast<uint32_t>(g_names.blocks.size()) - 1; }

// Opens the next block; false when the pool has all its blocks or no page space is left.
bool OpenBlock() {
  if (g_names.blocks.size() >= PoolCapacity.name_blocks) return false;
  uint8_t* block = AllocPoolBlock();
  if (!block) return false;
  g_names.blocks.push_back(block);
  g_names.fill = 0;
  return true;
}

PoolHandle HandleAt(uint32_t block, uint32_t offset) { return block << 16 | offset; }

// Places an item whose data is `a` followed by `b` (either may be empty).
PoolHandle AddItem(const void* a, uint32_t na, const void* b, uint32_t nb) {
  const uint32_t length = na + nb;
  if (length > kPoolItemDataLimit) return kNoPoolHandle;
  if (g_names.blocks.empty() || length + g_names.fill > kPoolItemDataLimit) {
    if (!OpenBlock()) return kNoPoolHandle;
  }
  uint8_t* block = g_names.blocks.back();
  PoolHandle handle = HandleAt(CurrentBlock(), g_names.fill);
  uint8_t* at = block + g_names.fill;
  WritePrefix(at, length, false);
  at += PrefixBytes(length);
  if (na) std::memcpy(at, a, na);
  if (nb) std::memcpy(at + na, b, nb);
  g_names.fill += PrefixBytes(length) + length;
  return handle;
}

// The character after a packed handle's top byte: 7 bits in the '_' form.
bool Printable(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

void ResetNamePool() {
  g_names.blocks.clear();
  g_names.blocks.reserve(PoolCapacity.name_blocks);
  g_names.fill = kBlockFull;
  AddPoolData(kPoolReservedBytes, nullptr);
}

uint32_t NamePoolBlockCount() { return static_cast<uint32_t>(g_names.blocks.size()); }

uint8_t* AppendNamePoolBlock() {
  if (!OpenBlock()) return nullptr;
  return g_names.blocks.back();
}

void SetNamePoolFill(uint32_t fill) {
  if (!g_names.blocks.empty()) g_names.fill = std::min(fill, kBlockFull);
}

PoolHandle AddPoolData(uint32_t length, const void* source) {
  if (source) return AddItem(source, length, nullptr, 0);
  if (length > kPoolItemDataLimit) return kNoPoolHandle;
  if (g_names.blocks.empty() || length + g_names.fill > kPoolItemDataLimit) {
    if (!OpenBlock()) return kNoPoolHandle;
  }
  PoolHandle handle = HandleAt(CurrentBlock(), g_names.fill);
  g_names.fill += length;
  return handle;
}

PoolHandle AppendPoolData(PoolHandle handle, uint32_t length, const void* source) {
  if (handle == kNoPoolHandle) return AddPoolData(length, source);
  uint8_t* prefix = PoolDataPointer(handle);
  uint32_t old_length = 0;
  if (!prefix || !PoolItemData(handle, &old_length)) return kNoPoolHandle;
  const uint32_t new_length = old_length + length;
  if (new_length > kMaxPoolItemLength) return kNoPoolHandle;
  const uint32_t block = handle >> 16;
  const uint32_t offset = handle & 0xFFFF;
  const bool short_prefix = old_length < kShortLengthLimit;
  const uint32_t old_prefix = short_prefix ? 1 : kLongPrefixBytes;
  const bool at_end = block == CurrentBlock() && offset + old_prefix + old_length == g_names.fill;

  // In place: the item is the last of the current block and its prefix form still fits.
  if (at_end && g_names.fill + length < kPoolItemDataLimit + 1 &&
      (!short_prefix || new_length < kShortLengthLimit)) {
    if (source) {
      WritePrefix(prefix, new_length, !short_prefix);
      std::memcpy(prefix + old_prefix + old_length, source, length);
    }
    g_names.fill += length;
    return handle;
  }

  // Moved: to the rest of the current block when the whole item fits there, else to a new
  // block; the old copy stays unused. A short item gets the two-byte prefix that lets it grow.
  uint8_t* old_data = prefix + old_prefix;
  if (g_names.fill + kLongPrefixBytes + new_length > kPoolItemDataLimit + kLongPrefixBytes) {
    // Keep the old bytes reachable while a new block is opened (blocks never move).
    if (!OpenBlock()) return kNoPoolHandle;
  }
  PoolHandle moved = HandleAt(CurrentBlock(), g_names.fill);
  uint8_t* at = g_names.blocks.back() + g_names.fill;
  WritePrefix(at, source ? new_length : old_length, true);
  std::memmove(at + kLongPrefixBytes, old_data, old_length);
  if (source) std::memcpy(at + kLongPrefixBytes + old_length, source, length);
  g_names.fill += kLongPrefixBytes + new_length;
  return moved;
}

PoolHandle StoreTextInPool(uint32_t length, const char* text) {
  if (length > kMaxPoolItemLength) return kNoPoolHandle;
  uint32_t piece = std::min(length, kPoolTextPieceBytes);
  PoolHandle handle = AddPoolData(piece, text);
  for (uint32_t done = piece; handle && done < length; done += piece) {
    piece = std::min(length - done, kPoolTextPieceBytes);
    handle = AppendPoolData(handle, piece, text + done);
  }
  return handle;
}

uint8_t* PoolDataPointer(PoolHandle handle) {
  const uint32_t block = handle >> 16;
  const uint32_t offset = handle & 0xFFFF;
  if (block >= g_names.blocks.size() || offset >= kPoolBlockBytes) return nullptr;
  return g_names.blocks[block] + offset;
}

const uint8_t* ReadPoolLength(const uint8_t* address, uint32_t* length) {
  if (address[0] & 0x80) {
    *length = static_cast<uint32_t>(address[0] & 0x7F) << 8 | address[1];
    return address + 2;
  }
  *length = address[0];
  return address + 1;
}

uint8_t* PoolItemData(PoolHandle handle, uint32_t* length) {
  *length = 0;
  if (handle == kNoPoolHandle) return nullptr;
  uint8_t* prefix = PoolDataPointer(handle);
  if (!prefix) return nullptr;
  const uint32_t offset = handle & 0xFFFF;
  // A two-byte prefix on the block's last byte, or data beyond the block, names no item.
  if ((prefix[0] & 0x80) && offset + 1 >= kPoolBlockBytes) return nullptr;
  uint32_t n = 0;
  uint8_t* data = const_cast<uint8_t*>(ReadPoolLength(prefix, &n));
  if (static_cast<uint32_t>(data - prefix) + offset + n > kPoolBlockBytes) return nullptr;
  *length = n;
  return data;
}

uint32_t CopyPoolString(PoolHandle handle, char* buffer, size_t size) {
  if (size == 0) return 0;
  uint32_t length = 0;
  const uint8_t* data = PoolItemData(handle, &length);
  uint32_t n = data ? static_cast<uint32_t>(std::min<size_t>(length, size - 1)) : 0;
  if (n) std::memcpy(buffer, data, n);
  buffer[n] = '\0';
  return n;
}

bool NameFitsPacking(const char* name, size_t length) {
  if (length == 0) return false;
  if (length > (name[0] == '_' ? 5u : 4u)) return false;
  for (size_t i = 0; i < length; ++i) {
    if (!Printable(static_cast<uint8_t>(name[i]))) return false;
  }
  return true;
}

NameHandle MakeNameHandle(const char* name) {
  const size_t length = std::strlen(name);
  if (NameFitsPacking(name, length)) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(name);
    size_t skip = p[0] == '_' ? 1 : 0;
    uint32_t packed = 0;
    for (size_t i = 0; i < 4; ++i) {
      uint32_t c = skip + i < length ? p[skip + i] : 0;
      packed |= c << (24 - 8 * i);
    }
    return skip ? packed | kUnderscoreNameBit : packed;
  }
  return StoreNameInPool(name);
}

PoolHandle StoreNameInPool(const char* name) {
  const size_t length = std::strlen(name);
  const uint32_t kept = static_cast<uint32_t>(std::min<size_t>(length, kMaxPooledNameLength));
  return AddItem(name, kept, "", 1);
}

uint32_t GetNameText(NameHandle handle, char* buffer, size_t size) {
  if (size == 0) return 0;
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) buffer[n++] = c;
  };
  if (handle >= kPackedNameBase) {
    if (handle & kUnderscoreNameBit) {
      put('_');
      put(static_cast<char>(handle >> 24 & 0x7F));
    } else {
      put(static_cast<char>(handle >> 24));
    }
    for (int shift = 16; shift >= 0; shift -= 8) put(static_cast<char>(handle >> shift & 0xFF));
    // Zero bytes end the name (the '_' form may hold no character after the '_').
    buffer[n] = '\0';
    n = std::strlen(buffer);
  } else {
    uint32_t length = 0;
    const uint8_t* data = PoolItemData(handle, &length);
    for (uint32_t i = 0; data && i < length && data[i]; ++i) put(static_cast<char>(data[i]));
    buffer[n] = '\0';
  }
  return static_cast<uint32_t>(n + 1);
}
