// The ledger of the extension tables' slots (system/slot_ledger.h).
#include "system/slot_ledger.h"

#include <cstring>

namespace {

// Finds slots changed by more than one installer by copying the tables' bytes before an installer
// runs and comparing them afterwards. Owners carry over from one Run to the next, so a conflict
// names its installers in call order.
constexpr size_t kSlotBytes = sizeof(void*);

std::vector<unsigned char> Snapshot(const ServiceTable& table) {
  std::vector<unsigned char> bytes(table.size);
  std::memcpy(bytes.data(), table.table, table.size);
  return bytes;
}

}  // namespace

SlotLedger::SlotLedger(std::span<const ServiceTable> tables) {
  for (const ServiceTable& table : tables) {
    watched_.push_back({table, std::vector<const char*>(table.size / kSlotBytes, nullptr)});
  }
}

// Stores the installer pointer itself as the owner, so the name must outlive the ledger.
void SlotLedger::Run(const char* installer, void (*install)()) {
  std::vector<std::vector<unsigned char>> before;
  before.reserve(watched_.size());
  for (const Watched& entry : watched_) before.push_back(Snapshot(entry.table));
  install();
  for (size_t t = 0; t < watched_.size(); ++t) {
    Watched& entry = watched_[t];
    const auto* now = static_cast<const unsigned char*>(entry.table.table);
    for (size_t slot = 0; slot < entry.owners.size(); ++slot) {
      const size_t at = slot * kSlotBytes;
      if (std::memcmp(now + at, before[t].data() + at, kSlotBytes) == 0) continue;
      if (entry.owners[slot] != nullptr) {
        conflicts_.push_back({entry.table.name, slot, entry.owners[slot], installer});
      }
      // The latest installer becomes the owner even after a conflict: A, B and C changing one slot
      // in turn give the pairs A, B and B, C.
      entry.owners[slot] = installer;
    }
  }
}

// Empty when no conflict was recorded, which callers can test as success.
std::string SlotLedger::Report() const {
  std::string text;
  for (const SlotConflict& conflict : conflicts_) {
    text += conflict.table + " slot " + std::to_string(conflict.slot) + ": " + conflict.first +
            ", then " + conflict.second + "\n";
  }
  return text;
}
