// The I/O register database's pages, records, string pool, error record and page swap.
#include "iowin/defs/io_store.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "support/byte_cursor.h"

// Keeps the register database in fixed-size pages: item, field and value-name records at fixed
// strides, and strings packed one after another. Appending takes a page from the installed source
// when one is first needed, while the getters look only at pages already held. ResetIoDatabase
// must run before the first item is added. Items last until the next reset, but fields, value
// names and strings stored after the mark give way at each RestartIoBody. Indexes and string ids
// survive a page swap; record pointers and string views do not.
IoDatabaseState IoDatabase = {};

namespace {

uint8_t* HostAllocateBlock() { return static_cast<uint8_t*>(std::calloc(1, kIoPageBytes)); }
void HostReleaseBlock(uint8_t* block) { std::free(block); }

constexpr IoPageSource kHostPageSource = {HostAllocateBlock, HostReleaseBlock};

// The installed source, and the source each held page came from (a page goes back to its own
// source, whatever is installed by then).
const IoPageSource* g_source = &kHostPageSource;
const IoPageSource* g_page_source[kIoPageKinds][kIoPageSlots] = {};

// The pages copied out by SwapOutIoDatabase: null where no page was held.
std::unique_ptr<uint8_t[]> g_swapped[kIoPageKinds][kIoPageSlots];
bool g_swap_lost = false;  // a page could not be copied out

// Indexed by page kind, so the order has to match the kinds. The last entry is for strings, which
// StoreIoString places by its own arithmetic and not through RecordAt.
constexpr uint32_t kRecordsPerPage[kIoPageKinds] = {kIoNodesPerPage, kIoFieldsPerPage,
                                                    kIoValueNamesPerPage, 1};
constexpr size_t kRecordBytes[kIoPageKinds] = {sizeof(IoItemNode), sizeof(IoFieldRecord),
                                               sizeof(IoValueName), 1};

// The page of `kind` in `slot`, taken from the source when it is not held yet; null when the
// slot is outside the table or no block can be had.
uint8_t* PageFor(int kind, uint32_t slot) {
  if (slot >= kIoPageSlots) return nullptr;
  uint8_t*& page = IoDatabase.pages[kind][slot];
  if (!page) {
    // A failed allocation leaves the slot null, so a later call tries again.
    page = g_source->allocate_block();
    g_page_source[kind][slot] = page ? g_source : nullptr;
  }
  return page;
}

// Record n of a kind: its page and slot; null when the page cannot be had.
uint8_t* RecordAt(int kind, uint32_t n, bool take_page) {
  // Field 700, for example, is in slot 700 / 655 = 1 as record 45, at byte 45 * 50 = 2250.
  const uint32_t slot = n / kRecordsPerPage[kind];
  if (slot >= kIoPageSlots) return nullptr;
  uint8_t* page = take_page ? PageFor(kind, slot) : IoDatabase.pages[kind][slot];
  if (!page) return nullptr;
  return page + static_cast<size_t>(n % kRecordsPerPage[kind]) * kRecordBytes[kind];
}

void ReleasePage(int kind, int slot) {
  uint8_t*& page = IoDatabase.pages[kind][slot];
  // A source may have no release function; its page is then only forgotten.
  if (page && g_page_source[kind][slot] && g_page_source[kind][slot]->release_block)
    g_page_source[kind][slot]->release_block(page);
  page = nullptr;
  g_page_source[kind][slot] = nullptr;
}

}  // namespace

void InstallIoPageSource(const IoPageSource* source) {
  // Only the pointer is kept, and held pages refer to it until they are released, so a source must
  // outlive the pages taken from it.
  g_source = source ? source : &kHostPageSource;
}

void ResetIoDatabase() {
  IoDatabase.error = {};
  IoDatabase.root_item = 0;
  // Index 0 stands for no item, so numbering starts at 1.
  IoDatabase.next_item = 1;
  IoDatabase.field_count = 0;
  IoDatabase.value_count = 0;
  // Page -1 makes the next StoreIoString begin page 0 at offset 0. Pages already held are not
  // released by a reset; new records overwrite them.
  IoDatabase.string_page = -1;
  IoDatabase.string_offset = kIoPageBytes;
  IoDatabase.mark_page = -1;
  IoDatabase.mark_offset = kIoPageBytes;
  IoDatabase.highest_item = 0;
}

void DropIoPages() {
  for (int kind = 0; kind < kIoPageKinds; ++kind) {
    for (int slot = 0; slot < kIoPageSlots; ++slot) {
      ReleasePage(kind, slot);
      g_swapped[kind][slot].reset();
    }
  }
  g_swap_lost = false;
  ResetIoDatabase();
  // Must follow the reset, which clears the error record. The dropped database then reports an
  // error until it is reset again.
  SetIoError(kIoErrorInternal, 0, 0);
}

// --- The preprocessed text ---

namespace {
std::string g_preprocessed_text;
}  // namespace

void SetIoPreprocessedText(std::string text) { g_preprocessed_text = std::move(text); }

// The span points into the stored text and ends with the next SetIoPreprocessedText or
// ClearIoPreprocessedText.
std::span<const uint8_t> IoPreprocessedText() {
  return {reinterpret_cast<const uint8_t*>(g_preprocessed_text.data()), g_preprocessed_text.size()};
}

void ClearIoPreprocessedText() {
  g_preprocessed_text.clear();
  // Clearing alone would keep the string's buffer; this asks for the memory back.
  g_preprocessed_text.shrink_to_fit();
}

// --- Records ---

IoItemNode* AppendIoItemNode(uint16_t* index) {
  // next_item is 0 until the first reset, and nothing can be appended then. The last index given
  // out is 8191.
  if (IoDatabase.next_item == 0 || IoDatabase.next_item > kIoMaxItems) return nullptr;
  uint8_t* at = RecordAt(kIoNodePages, IoDatabase.next_item, true);
  if (!at) return nullptr;
  // A page may hold records from before a reset, so the slot is wiped. The counter moves only once
  // the page is there, so a failure uses up no index.
  std::memset(at, 0, sizeof(IoItemNode));
  *index = IoDatabase.next_item++;
  return reinterpret_cast<IoItemNode*>(at);
}

IoItemNode* GetIoItemNode(uint16_t index) {
  // Noted before the range check, so an index that yields null counts too.
  if (index > IoDatabase.highest_item) IoDatabase.highest_item = index;
  if (index == 0 || index >= IoDatabase.next_item) return nullptr;
  return reinterpret_cast<IoItemNode*>(RecordAt(kIoNodePages, index, false));
}

void RestartIoBody() {
  IoDatabase.field_count = 0;
  IoDatabase.value_count = 0;
  // Strings stored since SaveIoStringMark are given up, and the next body writes over them, so
  // their ids must not be used any longer. If no mark was saved since the reset, writing restarts
  // at the beginning of the pool, over the items' strings too.
  RestoreIoStringMark();
}

IoFieldRecord* AppendIoFieldRecord(uint16_t* index) {
  if (IoDatabase.field_count >= kIoMaxFields) return nullptr;
  uint8_t* at = RecordAt(kIoFieldPages, IoDatabase.field_count, true);
  if (!at) return nullptr;
  std::memset(at, 0, sizeof(IoFieldRecord));
  *index = IoDatabase.field_count++;
  return reinterpret_cast<IoFieldRecord*>(at);
}

IoValueName* AppendIoValueName(uint16_t* index) {
  if (IoDatabase.value_count >= kIoMaxValueNames) return nullptr;
  uint8_t* at = RecordAt(kIoValuePages, IoDatabase.value_count, true);
  if (!at) return nullptr;
  std::memset(at, 0, sizeof(IoValueName));
  *index = IoDatabase.value_count++;
  return reinterpret_cast<IoValueName*>(at);
}

IoFieldRecord* GetIoFieldRecord(uint16_t index) {
  // Fields and value names count from 0, unlike items, so index 0 is a real record here.
  if (index >= IoDatabase.field_count) return nullptr;
  return reinterpret_cast<IoFieldRecord*>(RecordAt(kIoFieldPages, index, false));
}

IoValueName* GetIoValueName(uint16_t index) {
  if (index >= IoDatabase.value_count) return nullptr;
  return reinterpret_cast<IoValueName*>(RecordAt(kIoValuePages, index, false));
}

// --- Strings ---

bool StoreIoString(std::string_view text, IoStringId* id) {
  const uint32_t need = static_cast<uint32_t>(text.size()) + 1;
  if (text.size() >= kIoPageBytes) return false;
  int32_t page = IoDatabase.string_page;
  uint32_t offset = IoDatabase.string_offset;
  // A string is not split between pages. At offset 32760 a text of 10 characters needs 11 bytes
  // and would end at 32771, past 32768, so it opens the next page and the last 8 bytes stay
  // unused.
  if (page < 0 || offset + need > kIoPageBytes) {
    ++page;
    offset = 0;
  }
  uint8_t* base = PageFor(kIoStringPages, static_cast<uint32_t>(page));
  if (!base) return false;
  std::memcpy(base + offset, text.data(), text.size());
  base[offset + text.size()] = 0;
  *id = static_cast<IoStringId>(page) << 16 | offset;
  // Advanced only after the page was obtained, so a failed store leaves the position unchanged.
  IoDatabase.string_page = page;
  IoDatabase.string_offset = offset + need;
  return true;
}

std::string_view IoStringText(IoStringId id) {
  const uint32_t slot = id >> 16;
  const uint32_t offset = id & 0xFFFF;
  // The low half of an id can hold offsets up to 65535, beyond the end of a page.
  if (slot >= kIoPageSlots || offset >= kIoPageBytes) return {};
  const uint8_t* page = IoDatabase.pages[kIoStringPages][slot];
  if (!page) return {};
  vsupport::ByteCursor cursor(page, kIoPageBytes);
  cursor.Seek(offset);
  std::string_view text = cursor.CString(kIoStringBufferBytes - 1);
  return cursor.Ok() ? text : std::string_view();
}

char* GetIoString(IoStringId id, char* buffer, size_t size) {
  // There is no room for a terminator, and `size - 1` below would wrap around.
  if (size == 0) return buffer;
  std::string_view text = IoStringText(id);
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return buffer;
}

void SaveIoStringMark() {
  IoDatabase.mark_page = IoDatabase.string_page;
  IoDatabase.mark_offset = IoDatabase.string_offset;
}

void RestoreIoStringMark() {
  IoDatabase.string_page = IoDatabase.mark_page;
  IoDatabase.string_offset = IoDatabase.mark_offset;
}

// --- Errors ---

void SetIoError(uint16_t code, uint16_t value, uint16_t line) {
  // The first error is kept, and later ones are dropped until a reset clears the record.
  if (IoDatabase.error.code != 0) return;
  IoDatabase.error = IoErrorRecord{code, value, line};
}

IoErrorRecord GetIoError() { return IoDatabase.error; }

// --- Page swap ---

void SwapOutIoDatabase() {
  // The counters stay as they are while the pages are out, so until the swap back the getters
  // return null even for valid indexes.
  g_swap_lost = false;
  for (int kind = 0; kind < kIoPageKinds; ++kind) {
    for (int slot = 0; slot < kIoPageSlots; ++slot) {
      if (!IoDatabase.pages[kind][slot]) continue;
      std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[kIoPageBytes]);
      if (copy)
        std::memcpy(copy.get(), IoDatabase.pages[kind][slot], kIoPageBytes);
      else
        g_swap_lost = true;
      g_swapped[kind][slot] = std::move(copy);
      // Released even when the copy failed; SwapInIoDatabase then discards the whole database.
      ReleasePage(kind, slot);
    }
  }
}

void SwapInIoDatabase() {
  bool lost = g_swap_lost;
  g_swap_lost = false;
  for (int kind = 0; kind < kIoPageKinds; ++kind) {
    for (int slot = 0; slot < kIoPageSlots; ++slot) {
      // Taken out of the table even after a loss, so that every copy is freed.
      std::unique_ptr<uint8_t[]> copy = std::move(g_swapped[kind][slot]);
      if (!copy) continue;
      // The block comes from the source installed now and may have another address, but the slot
      // is the same, so indexes and string ids still fit.
      uint8_t* page = lost ? nullptr : PageFor(kind, static_cast<uint32_t>(slot));
      if (!page) {
        lost = true;
        continue;
      }
      std::memcpy(page, copy.get(), kIoPageBytes);
    }
  }
  if (lost) {
    // Some page is gone: nothing the database holds can be trusted until it is read again.
    for (int kind = 0; kind < kIoPageKinds; ++kind)
      for (int slot = 0; slot < kIoPageSlots; ++slot) ReleasePage(kind, slot);
    // The reset comes first because it clears the error record; SetIoError would not replace an
    // earlier error.
    ResetIoDatabase();
    SetIoError(kIoErrorNoMemory, 0, 0);
  }
}
