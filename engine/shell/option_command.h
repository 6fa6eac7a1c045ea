// The OPTION command and the engine's seven-entry option record.
#pragma once
#include <cstdint>

constexpr int kOptionRecordEntries = 7;

struct OptionRecordType {
  uint16_t entry[kOptionRecordEntries];  // entry 0 carries no option
};

// Fills the record from the settings words: 1 run mode (0..2), 2 forced break, 3 display swap,
// 4 case-sensitive symbols, 5 code model, 6 data model; ON and SMALL are value 0.
void ReadOptionRecord(OptionRecordType* record);
void ApplyOptionRecord(const OptionRecordType* record);

// OPTION [value]: the value reaches the case-sensitivity entry.
void OptionCommand();
