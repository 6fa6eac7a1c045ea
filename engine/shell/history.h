// The command history: a 1400-byte ring of the lines typed at the prompt.
//
// The ring holds NUL-terminated lines one after the other and wraps at its end. Four words
// describe it: where the next line is written, where the oldest complete line starts, the line
// last recalled (browse position) and whether any line was ever stored. A new line that reaches
// the oldest one drops it whole, so the ring never holds a cut line. The state file saves the
// ring and three of the words between runs; the line editor recalls lines from it.
//
// The ring's bytes are kept behind CommandHistoryRing() so that the block can move into the
// symbol tables' name pool later without touching the users of the history.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/symbol_services.h"

constexpr int kCommandHistorySize = 1400;

struct CommandHistoryType {
  uint16_t write_position;   // where the next line is written
  uint16_t oldest_position;  // start of the oldest complete line
  uint16_t browse_position;  // start of the line last recalled (not saved)
  uint16_t filled;           // 1 once any line was stored
};
extern CommandHistoryType CommandHistory;

// The ring's kCommandHistorySize bytes.
uint8_t* CommandHistoryRing();
// Moves the ring into `storage` (kCommandHistorySize bytes, owned by the caller); nullptr puts it
// back into the built-in block. The bytes are not copied: callers reset or load the history.
void SetCommandHistoryStorage(uint8_t* storage);

// Empties the history: the four words become 0.
void ResetHistory();
// Appends a line. Empty lines and a repeat of the newest line are not stored; the oldest lines
// are dropped whole to make room.
void AddHistory(const char* line);

// Direction of HistorySearch: older (1) or newer (0) lines; bit 7 searches the symbol names
// instead (symbol completion).
constexpr int kHistoryNewer = 0;
constexpr int kHistoryOlder = 1;
constexpr int kHistorySymbols = 0x80;

// Recall: from the browse position, the next older or newer line that begins with `prefix` is
// copied to `out` (at most out_size - 1 bytes) and becomes the browse position; returns 1. Returns
// 0 when the oldest line (older) or the write position (newer) is reached first.
int HistorySearch(const char* prefix, char* out, size_t out_size, int direction);

// Puts the browse position behind the newest line, where every new recall starts.
void RewindHistoryBrowse();
// True when the browse position stands behind the newest line.
bool HistoryBrowseAtNewest();
// Copies the newest line to `out`; returns 0 (and an empty text) when the history is empty.
int NewestHistoryLine(char* out, size_t out_size);

// Position of the symbol search used by the symbol completion: the last symbol matched.
// kSymbolBrowseStart (engine/symbol_services.h) makes the next upward search begin at the first
// symbol.
extern uint32_t SymbolBrowseIndex;
