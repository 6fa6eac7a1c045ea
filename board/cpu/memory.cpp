// The simulated board's address space: region storage, the page tables of the fast path and
// the slow path for holes, the shared internal-RAM/I-O page, the peripheral registers and
// page-straddling accesses.
#include "board/cpu/memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vboard {

template <typename Visit>
void BoardMemory::ForEachWholePage(int region_index, Visit visit) const {
  const MemoryRegion& region = kDefaultRegions[region_index];
  if ((region.start & kPageMask) != 0 || (region.size & kPageMask) != 0) {
    if ((region.start >> kPageShift) == ((region.start + (region.size - 1)) >> kPageShift))
      return;  // a small region in a shared page: never on the fast path
  }
  const uint64_t end = uint64_t{region.start} + region.size;
  for (uint64_t page = (uint64_t{region.start} + kPageMask) >> kPageShift;
       ((page + 1) << kPageShift) <= end; ++page) {
    visit(page, storage_[region_index] + ((page << kPageShift) - region.start));
  }
}

template <typename T>
BoardMemory::Zeroed<T> BoardMemory::AllocateZeroed(size_t count) {
  void* p = std::calloc(count, sizeof(T));
  if (!p) throw std::bad_alloc();
  return Zeroed<T>(static_cast<T*>(p));
}

BoardMemory::BoardMemory()
    : read_pages_(AllocateZeroed<uint8_t*>(kPageCount)),
      write_pages_(AllocateZeroed<uint8_t*>(kPageCount)) {
  // The page-sized buffers of pages that small regions share, by page number.
  std::vector<std::pair<uint32_t, uint8_t*>> shared_pages;
  for (int i = 0; i < kRegionCount; ++i) {
    const MemoryRegion& region = kDefaultRegions[i];
    const uint32_t first_page = region.start >> kPageShift;
    const uint32_t last_page = (region.start + (region.size - 1)) >> kPageShift;
    const bool whole_pages = (region.start & kPageMask) == 0 && (region.size & kPageMask) == 0;
    if (!whole_pages && first_page == last_page) {
      // A small region inside one page: its bytes live in a page-sized buffer shared with the
      // page's other small regions, the rest of it 0xFF, so that reads of the page can take the
      // fast path. (In the board's map no such page also holds part of a large region.)
      uint8_t* page = nullptr;
      for (const auto& [number, buffer] : shared_pages)
        if (number == first_page) page = buffer;
      if (!page) {
        owned_.push_back(AllocateZeroed<uint8_t>(kPageSize));
        page = owned_.back().get();
        std::memset(page, 0xFF, kPageSize);
        shared_pages.emplace_back(first_page, page);
        read_pages_[first_page] = page;
      }
      storage_[i] = page + (region.start & kPageMask);
      std::memset(storage_[i], 0, region.size);
      continue;
    }
    owned_.push_back(AllocateZeroed<uint8_t>(region.size));
    storage_[i] = owned_.back().get();
    // Only pages that the region covers completely go on the fast path (for writes, from the
    // first write on).
    ForEachWholePage(i, [&](uint64_t page, uint8_t* base) { read_pages_[page] = base; });
  }
  // The peripheral registers have behaviour: every read of their page takes the slow path.
  read_pages_[kIoStart >> kPageShift] = nullptr;
  peripherals_ = std::make_unique<PeripheralArea>(Locate(kIoStart));
  peripherals_->Reset();
}

BoardMemory::~BoardMemory() = default;

uint8_t* BoardMemory::Locate(uint32_t address) const {
  for (int i = 0; i < kRegionCount; ++i) {
    const MemoryRegion& region = kDefaultRegions[i];
    if (address - region.start < region.size) return storage_[i] + (address - region.start);
  }
  return nullptr;
}

bool BoardMemory::IsMapped(uint32_t address) const {
  return IoOffset(address) < kIoSize || Locate(address) != nullptr;
}

bool BoardMemory::IsWritable(uint32_t address) const {
  if (IoOffset(address) < kIoSize) return true;
  for (const MemoryRegion& region : kDefaultRegions) {
    if (address - region.start < region.size) return region.writable;
  }
  return false;
}

uint8_t BoardMemory::SlowRead8(uint32_t address) const {
  if (const uint32_t io = IoOffset(address); io < kIoSize) return peripherals_->Read8(io);
  const uint8_t* p = Locate(address);
  return p ? *p : 0xFF;
}

void BoardMemory::FirstWrite() {
  untouched_ = false;
  for (int i = 0; i < kRegionCount; ++i) {
    if (!kDefaultRegions[i].writable) continue;
    ForEachWholePage(i, [&](uint64_t page, uint8_t* base) { write_pages_[page] = base; });
  }
}

void BoardMemory::SlowWrite8(uint32_t address, uint8_t value) {
  if (const uint32_t io = IoOffset(address); io < kIoSize) return peripherals_->Write8(io, value);
  if (!IsWritable(address)) return;
  if (untouched_) FirstWrite();
  *Locate(address) = value;
}

void BoardMemory::LoadImage(uint32_t address, const uint8_t* data, size_t size) {
  if (untouched_) FirstWrite();
  // Region by region, so a large image is a few copies rather than a byte loop.
  size_t done = 0;
  while (done < size) {
    const uint32_t at = address + static_cast<uint32_t>(done);
    uint8_t* p = Locate(at);
    if (!p) {
      ++done;  // a hole: the byte is dropped
      continue;
    }
    size_t run = size - done;
    for (const MemoryRegion& region : kDefaultRegions) {
      if (at - region.start < region.size)
        run = std::min<size_t>(run, region.size - (at - region.start));
    }
    std::memcpy(p, data + done, run);
    done += run;
  }
}

void BoardMemory::ClearRam() {
  for (int i = 0; i < kRegionCount; ++i) {
    if (!kDefaultRegions[i].writable) continue;
    // A region of whole pages that nothing has written since the construction is still the
    // system's zero-filled memory: it is left untouched.
    bool whole_pages = false;
    ForEachWholePage(i, [&](uint64_t, uint8_t*) { whole_pages = true; });
    if (untouched_ && whole_pages) continue;
    std::memset(storage_[i], 0, kDefaultRegions[i].size);
  }
  peripherals_->Reset();
}

}  // namespace vboard
