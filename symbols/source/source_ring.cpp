// The ring of recently read source lines: the lines of one file that the code pane has shown
// (read in mode 1), kept for the word selection and the text of the cursor line. It holds a
// run of consecutive line numbers; a line next to either end extends it (dropping the line at
// the other end when it is full), any other line starts it afresh.
#include <cstring>

#include "engine/settings/shared_buffers.h"
#include "symbols/source/source_files.h"

SourceRingState SourceRing;

namespace {

// The slots themselves: 155 lines of up to 1023 characters, allocated with the program.
SourceRingSlot g_ring_slots[kSourceRingSlots];

uint16_t Previous(uint16_t slot) { return slot == 0 ? kSourceRingSlots - 1 : slot - 1; }
uint16_t Next(uint16_t slot) { return slot == kSourceRingSlots - 1 ? 0 : slot + 1; }

}  // namespace

const SourceRingSlot* GetRingSourceLine(uint32_t line) {
  const SourceRingState& r = SourceRing;
  if (r.first_line == 0 || line < r.first_line || line > r.last_line) return nullptr;
  return &g_ring_slots[(line - r.first_line + r.first_slot) % kSourceRingSlots];
}

void AddRingSourceLine(uint32_t line, const char* text) {
  SourceRingState& r = SourceRing;
  if (line == 0 || line > 0xFFFF) return;
  const uint16_t n = static_cast<uint16_t>(line);
  uint16_t slot;
  if (r.first_line == 0) {
    r.first_line = r.last_line = n;
    r.first_slot = r.last_slot = 0;
    slot = 0;
  } else if (n >= r.first_line && n <= r.last_line) {
    return;
  } else if (n + 1 == r.first_line) {
    r.first_line = n;
    r.first_slot = Previous(r.first_slot);
    if (r.first_slot == r.last_slot) {
      // Full: the newest line gives way.
      r.last_slot = Previous(r.last_slot);
      --r.last_line;
    }
    slot = r.first_slot;
  } else if (n == r.last_line + 1) {
    r.last_line = n;
    r.last_slot = Next(r.last_slot);
    if (r.last_slot == r.first_slot) {
      r.first_slot = Next(r.first_slot);
      ++r.first_line;
    }
    slot = r.last_slot;
  } else {
    r.first_line = r.last_line = n;
    r.first_slot = r.last_slot = 0;
    slot = 0;
  }
  SourceRingSlot& s = g_ring_slots[slot];
  CopyText(s.text, sizeof s.text, text);
  s.length = static_cast<uint16_t>(std::strlen(s.text));
}

void ResetRingFile(const char* file) {
  SourceRingState& r = SourceRing;
  if (file && file[0] && std::strcmp(file, r.file_name) == 0) return;
  CopyText(r.file_name, sizeof r.file_name, file ? file : "");
  r.first_line = r.last_line = 0;
  r.first_slot = r.last_slot = 0;
}

void ResetSourceRing() { SourceRing = SourceRingState{}; }
