// The text search in the code pane or on the console, and the line texts the window side
// fetches for it.
//
// The engine asks the window side to search (GuiRequest 4, the whole request block); the window
// side fetches the lines one by one with GetCodeLineText, searches them with its find dialog and
// returns the hit. The engine then brings the hit into view and shows it in attribute 32.
#pragma once
#include <cstddef>
#include <cstdint>

// Words of the text search's request block.
enum SearchBlockWord : int {
  kSearchPaneKind = 0,  // 1 console, 2 source view, 4 disassembly (+4096 a repeat)
  kSearchFlags = 1,     // bit 0 repeat, bit 1 backwards, bit 15 disassembly; back: direction
  kSearchStartLine = 2,
  kSearchStartColumn = 3,
  kSearchPreviousHit = 4,  // the previous hit's line + 1, 0 none
  kSearchFreshStart = 5,   // console: the fetches start afresh from the start line
  kSearchRingLine = 6,     // console: where the fetches stand in the ring
  kSearchListEnd = 7,      // disassembly: the code region's bottom row
  kSearchListStatus = 8,   // disassembly: 0xFFFF once the listing crossed a 64 KB boundary
  kSearchListRow = 9,      // disassembly: the list row of the next fetch
  kSearchEntryCopy = 10,   // disassembly: the copy of the row entries the fetches format
  kSearchMarkCopy = 11,    // disassembly: the copy of the row marks
  kSearchFound = 12,       // back: 1 found
  kSearchHitLine = 13,     // back: the hit's line, numbered as the start line
  kSearchHitColumn = 14,   // back: its first column in the line text
  kSearchHitEnd = 15,      // back: the column after its last character
};
constexpr int kSearchPaneConsole = 1;
constexpr int kSearchPaneSource = 2;
constexpr int kSearchPaneDisassembly = 4;
constexpr uint32_t kSearchRepeatKind = 4096;
constexpr uint32_t kSearchRepeat = 1;
constexpr uint32_t kSearchBackwards = 2;
constexpr uint32_t kSearchInDisassembly = 0x8000;
constexpr uint16_t kNoSuchLine = 0xFFFF;

// The search: `flags` 3 repeats the last search; with bit 0 set the flags the pane kept from
// its last search are added.
void FindTextInCodePane(uint32_t flags);
// The text of line `line` for the search (at most 1023 characters, also left in
// CommandLineBuffer): the source view's line, the disassembly's next list row, or the
// console's next ring line. 0, or 0xFFFF when there is no such line.
uint16_t GetCodeLineText(char* buffer, size_t size, uint32_t line);
void ResetCodeSearch();
