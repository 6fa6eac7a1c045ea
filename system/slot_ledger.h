// The check that keeps the composition root honest: every slot of an extension table has one
// owner.
//
// The root fills the tables in two steps: every table to its defaults (the answers of an absent
// owner), then each component's installer in turn. The ledger runs the installers, compares every
// table before and after each one, and remembers which installer filled which slot. An installer
// that changes a slot an earlier installer filled is a conflict: the earlier owner's function
// would never run (two installers, one slot, the later one wins silently).
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

// One extension table as the ledger sees it: a row of pointer-sized slots (function pointers).
struct ServiceTable {
  const char* name;
  void* table;
  size_t size;  // in bytes; a multiple of the slot size
};

// Makes the ServiceTable of a table variable (a struct of function pointers or an array of them).
template <typename Table>
ServiceTable ServiceTableOf(const char* name, Table& table) {
  static_assert(sizeof(Table) % sizeof(void*) == 0, "a service table is a row of pointers");
  return {name, &table, sizeof(Table)};
}

struct SlotConflict {
  std::string table;
  size_t slot;         // index of the pointer-sized slot in its table
  std::string first;   // the installer that filled it
  std::string second;  // the installer that filled it again
};

class SlotLedger {
 public:
  explicit SlotLedger(std::span<const ServiceTable> tables);

  // Runs one installer and records the slots it changed.
  void Run(const char* installer, void (*install)());

  const std::vector<SlotConflict>& conflicts() const { return conflicts_; }
  // The conflicts as lines of text ("Symbols slot 27: InstallCodePane, then InstallEvaluator").
  std::string Report() const;

 private:
  struct Watched {
    ServiceTable table;
    std::vector<const char*> owners;  // per slot; null: still the default
  };
  std::vector<Watched> watched_;
  std::vector<SlotConflict> conflicts_;
};
