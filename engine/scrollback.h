// The scroll-back ring: the last 16 KB of console text as it was written, and the console's
// paging through it.
//
// Every console byte the engine shows is also appended here (ScrollBackPutChar, called beside
// ScreenPutChar by the console routing). Lines end with line feeds; a full ring drops its
// oldest line. Paging draws ring lines onto the console rows with ScreenPutChar, so colours,
// tabs and carriage returns come out as they did the first time; the console's bottom row keeps
// the live prompt line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/scrollback_facade.h"

constexpr uint32_t kScrollBackRingSize = 16384;
constexpr uint16_t kScrollBackViewAtEnd = 0xFFFF;  // view sentinel: the console shows the end
constexpr size_t kScrollBackCopyLimit = 1023;      // bytes a page copy takes at most

// Positions are offsets into the ring's bytes.
struct ScrollBackRingType {
  uint8_t* base;        // kScrollBackRingSize bytes, taken by InitScreen
  uint16_t oldest;      // start of the oldest line
  uint16_t write;       // where the next byte goes; == oldest only while empty
  uint16_t last_line;   // start of the last (unfinished) line
  uint16_t view;        // first ring line shown while scrolled back, or the sentinel
  uint32_t line_count;  // complete lines (line feeds) in the ring
  uint32_t view_line;   // lines up to the view: the rows above the bottom row show the
                        // page of lines before ring line view_line
  uint32_t appended;    // bytes appended minus bytes taken back (what a mark counts)
};
// The ring itself, ScrollBackView (1 while the console shows older text than its end) and
// ConsoleAtEnd (the view stood at the end when the position was last reported) are words of the
// screen's state record (screen.h).

// Allocates the ring once and empties it (InitScreen calls it).
void InitScrollBack();
void ResetScrollBack();

// Appends one console byte (see the file comment). Nothing while the cursor column is at or
// beyond ScreenColumns; a backspace takes the last byte back.
void ScrollBackPutChar(uint8_t c);

// The line editor takes its echo back out of the ring: Mark remembers the write position,
// Rewind steps back to it (nothing when the ring has dropped bytes behind the mark since).
uint32_t ScrollBackMark();
void ScrollBackRewind(uint32_t mark);
// Takes the ring's unfinished last line (the prompt line and what was typed behind it) back
// out of the ring, for output that is written over that line on the screen.
void ScrollBackDropCurrentLine();

// Console paging (the key functions and the window's scroll commands). Each returns true when
// the view moved. The line moves set bit 0 of ScrollFeedback. Every move reports the scroll
// position (GuiRequest 22).
bool ScrollBackPageUp();
bool ScrollBackPageDown();
bool ScrollBackLineUp();
bool ScrollBackLineDown();
bool ScrollBackToTop();
bool ScrollBackToEnd();
// Thumb position in per mille of the ring's lines.
bool ScrollBackToThumb(uint16_t per_mille);
// The view at `view_line` (kept between the first page and the end): the rows above the bottom
// row show the lines before it. The text search shows a hit with it.
bool ScrollBackToViewLine(uint32_t view_line);

// At the end of the ring, line down continues the last listing instead: the hook (installed
// by the memory dump and trace display, null when the last command was neither) prints one
// more line and returns true; the prompt line is taken out of the ring first and put back
// after it.
extern bool (*ContinueLastListing)();

// Draws `count` ring lines from `first_line` on the console rows from `first_row` on: each at
// column 0 of its row with the rest of the row erased; a line number beyond the ring gives a
// blank row. Cursor and attribute are restored afterwards.
void DrawScrollBackLines(int32_t first_line, uint16_t first_row, uint16_t count);
// The live console: the ring lines before the last one fill the console rows, the last line
// (with the prompt) goes to the bottom row, and the cursor is put back on it.
void RedrawConsolePane();
// RedrawConsoleAfterLayout, the console drawn anew after a new layout of the screen:
// engine/scrollback_facade.h.

// Text of ring line `line` (0 the oldest; line_count is the unfinished last line), without
// its line feed, NUL-terminated and cut to the buffer. Returns the length, or -1 when there is
// no such line.
int32_t ScrollBackLineText(uint32_t line, char* buffer, size_t size);
// The page shown in the console as text for the copy-page request: the lines the console
// shows, escapes and resets left out, each followed by CR LF, at most 1023 bytes. Returns the
// length.
size_t CopyScrollBackPage(char* buffer, size_t size);

// GuiRequest 22 for the console (argument 0 = 1): the view's place in the ring in per mille.
void ReportConsoleScrollPosition();
