// The command history ring: storing lines, dropping the oldest, and prefix recall.
//
// Every walk over the ring is bounded by its size, so a ring loaded from a damaged state file
// yields odd lines at worst, never a loop without end or a read outside the block.
#include "engine/shell/history.h"

#include <cstring>

#include "engine/symbol_services.h"

CommandHistoryType CommandHistory = {};
uint32_t SymbolBrowseIndex = kSymbolBrowseStart;

namespace {

uint8_t g_builtin_ring[kCommandHistorySize] = {};
uint8_t* g_ring = g_builtin_ring;

constexpr uint16_t kSize = kCommandHistorySize;

uint16_t Norm(uint32_t p) { return static_cast<uint16_t>(p % kSize); }
uint16_t Next(uint16_t p) { return Norm(p + 1u); }
uint16_t Prev(uint16_t p) { return p == 0 ? kSize - 1 : static_cast<uint16_t>(p - 1); }

uint16_t WritePos() { return Norm(CommandHistory.write_position); }
uint16_t OldestPos() { return Norm(CommandHistory.oldest_position); }

bool HoldsLines() { return CommandHistory.filled != 0 && WritePos() != OldestPos(); }

// Start of the line whose NUL lies just before `end` (a line start or the write position).
uint16_t LineStartBefore(uint16_t end) {
  uint16_t oldest = OldestPos();
  uint16_t s = Prev(end);  // the NUL
  for (int i = 0; i < kSize; ++i) {
    if (s == oldest) return s;
    uint16_t before = Prev(s);
    if (g_ring[before] == 0) return s;
    s = before;
  }
  return s;
}

// Position behind the NUL of the line that starts at `start`.
uint16_t LineEndAfter(uint16_t start) {
  uint16_t p = start;
  for (int i = 0; i < kSize; ++i) {
    if (g_ring[p] == 0) return Next(p);
    p = Next(p);
  }
  return Next(start);
}

void CopyLine(uint16_t start, char* out, size_t out_size) {
  if (out_size == 0) return;
  size_t n = 0;
  uint16_t p = start;
  for (int i = 0; i < kSize && g_ring[p] != 0 && n + 1 < out_size; ++i) {
    out[n++] = static_cast<char>(g_ring[p]);
    p = Next(p);
  }
  out[n] = '\0';
}

bool LineBeginsWith(uint16_t start, const char* prefix) {
  uint16_t p = start;
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= kSize || g_ring[p] != static_cast<uint8_t>(prefix[i])) return false;
    p = Next(p);
  }
  return true;
}

bool LineEquals(uint16_t start, const char* line) {
  if (!LineBeginsWith(start, line)) return false;
  return g_ring[Norm(start + std::strlen(line))] == 0;
}

}  // namespace

uint8_t* CommandHistoryRing() { return g_ring; }

void SetCommandHistoryStorage(uint8_t* storage) { g_ring = storage ? storage : g_builtin_ring; }

void ResetHistory() {
  CommandHistory = {};
  // No old text stays behind in the ring (the state file saves it byte for byte).
  std::memset(g_ring, 0, kSize);
}

void AddHistory(const char* line) {
  if (!line || line[0] == '\0') return;
  // A stored line and its NUL must stay shorter than the ring, or it would drop itself.
  size_t length = strnlen(line, kSize - 1);
  if (length >= kSize - 1u) length = kSize - 2u;
  if (HoldsLines()) {
    uint16_t newest = LineStartBefore(WritePos());
    if (std::strlen(line) == length && LineEquals(newest, line)) return;
  }
  uint16_t write = WritePos();
  uint16_t oldest = OldestPos();
  bool holds = HoldsLines();
  for (size_t i = 0; i <= length; ++i) {
    g_ring[write] = i < length ? static_cast<uint8_t>(line[i]) : 0;
    write = Next(write);
    if (write == oldest && holds) {
      // The oldest line goes, whole: the oldest position moves behind its NUL.
      oldest = LineEndAfter(oldest);
    }
    holds = true;
  }
  CommandHistory.write_position = write;
  CommandHistory.oldest_position = oldest;
  CommandHistory.filled = 1;
}

int HistorySearch(const char* prefix, char* out, size_t out_size, int direction) {
  if (!prefix) prefix = "";
  if (direction & kHistorySymbols) {
    return Symbols.SearchSymbolNames(prefix, out, out_size, direction & kHistoryOlder,
                                     &SymbolBrowseIndex);
  }
  if (!HoldsLines()) return 0;
  uint16_t write = WritePos();
  uint16_t oldest = OldestPos();
  uint16_t p = Norm(CommandHistory.browse_position);
  for (int i = 0; i < kSize; ++i) {
    uint16_t candidate;
    if (direction & kHistoryOlder) {
      if (p == oldest) return 0;
      candidate = LineStartBefore(p);
    } else {
      if (p == write) return 0;
      candidate = LineEndAfter(p);
      if (candidate == write) return 0;
    }
    if (LineBeginsWith(candidate, prefix)) {
      CopyLine(candidate, out, out_size);
      CommandHistory.browse_position = candidate;
      return 1;
    }
    p = candidate;
  }
  return 0;
}

void RewindHistoryBrowse() { CommandHistory.browse_position = WritePos(); }

bool HistoryBrowseAtNewest() { return Norm(CommandHistory.browse_position) == WritePos(); }

int NewestHistoryLine(char* out, size_t out_size) {
  if (out_size) out[0] = '\0';
  if (!HoldsLines()) return 0;
  CopyLine(LineStartBefore(WritePos()), out, out_size);
  return 1;
}
