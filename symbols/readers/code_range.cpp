// The program's code range while a reader runs.
#include "symbols/readers/code_range.h"

#include "symbols/storage/scopes.h"

namespace {

struct CodeRangeState {
  bool known = false;
  uint32_t start = 0;
  uint32_t end = 0;
};
CodeRangeState g_code_range;

}  // namespace

void BeginCodeRange() {
  // Either word being nonzero counts as a kept range, so one at address 0 is recognised by its
  // size.
  g_code_range.known = CodeRangeStart != 0 || CodeRangeSize != 0;
  g_code_range.start = CodeRangeStart;
  g_code_range.end = CodeRangeStart + CodeRangeSize;
}

bool CodeRangeKnown() { return g_code_range.known; }

void WidenCodeRange(uint32_t start, uint32_t end) {
  // The first range is taken whole; widening the initial zeros would pin the start at 0.
  if (!g_code_range.known) {
    g_code_range = {true, start, end};
    return;
  }
  if (start < g_code_range.start) g_code_range.start = start;
  if (end > g_code_range.end) g_code_range.end = end;
}

void EndCodeRange() {
  if (!g_code_range.known) return;
  CodeRangeStart = g_code_range.start;
  // Kept 0x1000 size 0x200, widened by 0x800 to 0x1100, gives start 0x800, size 0xA00.
  CodeRangeSize = g_code_range.end - g_code_range.start;
}
