// The OPTION command and the option record.
#include "engine/shell/option_command.h"

#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/shell/interpreter.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"

namespace {

constexpr size_t kWorkAreaSize = 32;  // a comma, at most 30 characters and the NUL

// A word's position in its list is the value stored in the record, so reordering a list changes
// what a setting means. The null pointer ends the search loop.
const char* const* KeywordsOf(int entry) {
  static const char* const kRunModes[] = {"0", "1", "2", nullptr};
  static const char* const kOnOff[] = {"ON", "OFF", nullptr};
  static const char* const kModels[] = {"SMALL", "LARGE", nullptr};
  switch (entry) {
    case 1: return kRunModes;
    case 2:
    case 3:
    case 4: return kOnOff;
    default: return kModels;
  }
}

}  // namespace

void ReadOptionRecord(OptionRecordType* record) {
  record->entry[0] = 0;
  record->entry[1] = ExecutionOptions & 0x0F;
  // Bit 7 is inverted here: set reads as 0, and ApplyOptionRecord sets it again for 0.
  record->entry[2] = (ExecutionOptions & 0x80) ? 0 : 1;
  record->entry[3] = (ExecutionOptions & 0x40) ? 1 : 0;
  record->entry[4] = CaseSensitiveSymbols ? 0 : 1;
  record->entry[5] = CodeModel == 2 ? 1 : 0;
  record->entry[6] = DataModel == 4 ? 1 : 0;
}

void ApplyOptionRecord(const OptionRecordType* record) {
  // Bits 4, 5 and 8 to 15 have no entry in the record and must survive. With entries 1 to 3
  // holding 1, 0, 0, the word 0x0132 becomes 0x01B1.
  uint16_t options = ExecutionOptions & static_cast<uint16_t>(~0xCFu);
  options |= record->entry[1] & 0x0F;
  if (record->entry[2] == 0) options |= 0x80;
  if (record->entry[3] != 0) options |= 0x40;
  ExecutionOptions = options;
  CaseSensitiveSymbols = record->entry[4] == 0 ? 1 : 0;
  CodeModel = record->entry[5] ? 2 : 1;
  DataModel = record->entry[6] ? 4 : 2;
}

void OptionCommand() {
  char work[kWorkAreaSize];
  SkipBlanks();
  if (*CommandCursor) {
    // A longer value than the work area holds is refused rather than cut.
    if (std::strlen(CommandCursor) > kWorkAreaSize - 2) AbortWithError(kErrorBadValue);
    // The added comma uses up the loop's pass for entry 1, so "ON" becomes ",ON" and reaches entry
    // 4 as value 0, which sets CaseSensitiveSymbols to 1.
    work[0] = ',';
    std::strcpy(work + 1, CommandCursor);
    CommandCursor = work;
  }
  OptionRecordType record;
  // The record starts from the current settings because ApplyOptionRecord writes all of them back,
  // including those given no value.
  ReadOptionRecord(&record);
  bool reached = false;
  for (int entry : {1, 4}) {
    SkipBlanks();
    if (*CommandCursor == '\0') break;
    reached = true;
    if (*CommandCursor == ',') {
      ++CommandCursor;
      continue;
    }
    const char* const* keywords = KeywordsOf(entry);
    int value = -1;
    for (int k = 0; keywords[k]; ++k) {
      if (MatchKeyword(keywords[k]) == 0) {
        value = k;
        break;
      }
    }
    if (value < 0) {
      CommandError = 1;
      break;
    }
    record.entry[entry] = static_cast<uint16_t>(value);
    SkipBlanks();
    if (*CommandCursor == ',') ++CommandCursor;
  }
  // Values have so far gone only into the local record. An empty command leaves `reached` false
  // and is refused too.
  if (CommandError || !reached) AbortWithError(kErrorBadValue);
  ApplyOptionRecord(&record);
}
