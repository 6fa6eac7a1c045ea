// The text under the code pane's cursor: the identifier or C expression at the cursor of the
// source view (to inspect it, watch it, bind it to a function key or type it), and the
// instruction text of the cursor row in disassembly.
#pragma once
#include <cstddef>
#include <cstdint>

// Modes of SelectExpressionAtCursor.
enum SelectionMode : int {
  kSelectAutomatic = 0,        // identifiers and C access syntax; '[' and ']' as in identifiers
  kSelectAutomaticInside = 1,  // the same, but '[' or ']' take the text between the brackets
  kSelectInteractive = 2,      // the user extends the selection with the cursor keys
};

// Takes the text at the cursor of the cursor line (from the ring of recent source lines) into
// `output`. Modes 0 and 1: 0 when the line is not in the ring or nothing can be taken there.
// Mode 2: always 1; the output is empty unless the text was copied out.
int SelectExpressionAtCursor(char* output, size_t size, int mode);
// The same rules on a given line text and cursor index (modes 0 and 1).
int SelectExpressionInText(const char* text, size_t cursor, int mode, char* output, size_t size);
// The instruction text of the cursor row: its first word from the display offset on, and at
// the mnemonic column also the operands. 0 (and a beep) for a row without an instruction.
int GetCursorInstructionText(char* output, size_t size);
// A letter of either case, a digit or '_'.
bool IsIdentifierChar(int c);
// String edits in place: the first n characters removed (n at least the length empties it), a
// prefix put in front (the text cut to `size`).
void RemoveLeadingChars(char* text, size_t n);
void InsertLeadingText(char* text, size_t size, const char* prefix);
// The last text the selection took (for the inspector and the watch list).
const char* LastSelectionText();
// The text at the cursor for the key functions: the expression in the source view, the
// instruction text in disassembly.
bool TextAtCursor(char* output, size_t size);
void ResetWordSelection();
