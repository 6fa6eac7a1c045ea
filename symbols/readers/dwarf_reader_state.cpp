// The walk state of the two DWARF readers and the words every part of a walk reports through
// (the first failure, the transfer's cancel flag, the parent's tag, an entry's type-map slot).
// They live apart from the walks so that the attribute, entry, type and scope readers, which the
// walks call, use only this state and not the walks themselves.
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/load_result.h"

Dwarf1ReaderState Dwarf1Reader = {};
Dwarf2ReaderState Dwarf2Reader = {};

bool DwarfFail(uint16_t error) {
  if (Dwarf2Reader.error == 0) Dwarf2Reader.error = error;
  return false;
}

bool DwarfCancelled() {
  const volatile uint16_t* flag = Dwarf2Reader.options.cancelled;
  return flag && *flag != 0;
}

uint8_t DwarfParentTag() {
  const Dwarf2ReaderState& reader = Dwarf2Reader;
  return reader.depth > 0 ? reader.nesting[reader.depth - 1] : 0;
}

TypeIndex EntrySlotType(uint32_t key) {
  uint32_t* slot = TypeMapSlot(key);
  if (!slot) {
    DwarfFail(kLoadBadFormat);
    return 0;
  }
  if (*slot == 0) *slot = TakeNewTypeIndex();
  return *slot;
}
