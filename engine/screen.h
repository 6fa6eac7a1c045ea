// The engine's character-cell text screen: the buffer the engine writes all its output into.
//
// The screen holds two panes: the code pane at the top and the console below it. The window
// side never formats text: the Command window and the code windows paint the rows of
// ScreenBuffer that the engine marked changed in PaneDirtyRects. Output goes to the cursor of
// the current screen region; colour escapes in the text (255 and a code 1..7, 254 to reset)
// choose the attribute of the following cells. Double-byte (CP932) characters take two cells
// while JapaneseMessages is set.
//
// The scroll-back ring of console text is in engine/scrollback.h.
#pragma once
#include <array>
#include <cstdint>

#include "engine/scrollback.h"

// One character cell: character byte, then attribute byte.
struct ConsoleCell {
  uint8_t character;
  uint8_t attribute;
};
static_assert(sizeof(ConsoleCell) == 2);

constexpr uint16_t kScreenBufferColumns = 200;
constexpr uint16_t kScreenBufferRows = 160;
constexpr uint32_t kScreenRowBytes = kScreenBufferColumns * sizeof(ConsoleCell);  // 400
constexpr uint32_t kScreenBufferBytes = kScreenBufferRows * kScreenRowBytes;      // 64000
constexpr uint16_t kMaxScreenRows = 159;  // code-pane rows plus console rows
constexpr uint16_t kMinCodePaneRows = 2;  // the pane's top row and its split row
constexpr uint16_t kMinConsoleRows = 1;

// Attributes.
constexpr uint8_t kAttrNormal = 7;
constexpr uint8_t kAttrHighlight = 3;  // also a byte after 255 that is no colour code
constexpr uint8_t kEscapeByte = 255;   // the next byte is a colour code 1..7
constexpr uint8_t kResetByte = 254;    // back to kAttrNormal
// Attribute selected by colour code 1..7 after kEscapeByte.
constexpr uint8_t kEscapeAttributes[7] = {32, 48, 96, 112, 2, 3, 6};

// CharClassTable bits.
constexpr uint8_t kClassLead = 0x01;     // Shift-JIS lead byte: 0x81-0x9F, 0xE0-0xFC
constexpr uint8_t kClassTrail = 0x02;    // trail byte: 0x40-0x7E, 0x80-0xFC
constexpr uint8_t kClassKana = 0x04;     // half-width katakana: 0xA1-0xDF
constexpr uint8_t kClassControl = 0x80;  // 8, 9, 10, 13, 254, 255
extern const std::array<uint8_t, 256> CharClassTable;

// The buffer: 160 rows of 200 cells, taken by InitScreen. Cell (c, r) is ScreenBuffer[r*200+c].
extern ConsoleCell* ScreenBuffer;

// Screen regions: 0 console, 1 code pane, 3 the temporary full-screen region of positioned
// writes (2 is not used). The current region's values live in the working words below; the
// table holds the others.
enum ScreenRegionId : uint16_t {
  kRegionConsole = 0,
  kRegionCode = 1,
  kRegionTemporary = 3,
};
constexpr int kScreenRegionCount = 4;
struct ScreenRegion {
  uint16_t cursor_column;
  uint16_t cursor_row;
  uint16_t top;
  uint16_t bottom;  // exclusive
};

// Changed cells per pane (0 console, 1 code): right and bottom exclusive; a bottom of 0 means
// nothing changed. The window side clears the bottom after it painted.
struct PaneDirtyRectsType {
  uint16_t lefts[2];
  uint16_t rights[2];
  uint16_t tops[2];
  uint16_t bottoms[2];
};

// Screen contexts saved by PushScreenContext.
constexpr int kScreenContextDepth = 3;
struct ScreenContext {
  uint16_t region;
  uint16_t text_columns;
  int16_t attribute;
};
struct ScreenContextStackType {
  ScreenContext entries[kScreenContextDepth];
  uint16_t depth;     // 0..3
  uint16_t overflow;  // pushes beyond the third, each matched by a pop that restores nothing
};

// The code pane's view (CodeViewMode): 0 nothing shown yet, 1 disassembly, 2 source. In region 1
// showing disassembly the tab stops are counted from column 5 (behind the address prefix).
inline constexpr int16_t kCodeViewNone = 0;
inline constexpr int16_t kCodeViewDisassembly = 1;
inline constexpr int16_t kCodeViewSource = 2;

// A lead byte held back until its trail byte comes.
struct DoubleByteState {
  bool trail_expected;
  uint8_t lead;
};

// The block cursor: where it stands and what each of its (up to two) cells held.
struct CellCursorState {
  bool shown;
  uint16_t column;
  uint16_t row;
  uint16_t cells;   // 1, or 2 for a double-byte character
  bool shifted[2];  // only attributes with a zero high nibble are shifted
  uint8_t shown_attribute[2];
};

// The screen's one state record, the scroll-back ring's words included. Its words are reached
// through the references below by the names the code uses; ResetScreenState puts the record
// back with one assignment. The two memory blocks (ScreenBuffer and the ring's bytes) are taken
// once and kept.
struct ScreenStateType {
  uint16_t ScreenColumns = kScreenBufferColumns;  // always 200
  uint16_t ScreenRows = 20;                       // code-pane rows + console rows, at most 159
  uint16_t TextColumns = 80;  // usable width; cells at or beyond it are not stored
  // [0] code-pane rows (code window rows + 2), [1] console rows.
  uint16_t PaneHeights[2] = {10, 10};
  uint16_t PaneSplitRow = 9;  // last row of the code pane; rows above it are pane 1
  ScreenRegion ScreenRegionTable[kScreenRegionCount] = {
      {0, 0, 10, 20}, {0, 1, 1, 9}, {0, 0, 0, 0}, {0, 0, 0, kScreenBufferRows}};
  // The working words of the current region (here the console's).
  uint16_t CurrentRegion = kRegionConsole;
  uint16_t CursorColumn = 0;  // may run beyond ScreenColumns: output there is dropped
  uint16_t CursorRow = 0;
  uint16_t RegionTop = 10;
  uint16_t RegionBottom = 20;     // exclusive
  uint32_t CursorCellOffset = 0;  // CursorRow*400 + CursorColumn*2
  PaneDirtyRectsType PaneDirtyRects = {};
  // Bit 0: a line-up or line-down command moved a pane by one line. The window side sets it to
  // 0x8000 before it sends such a command.
  uint16_t ScrollFeedback = 0;
  // The code pane's view: 0 nothing shown yet, 1 disassembly, 2 source. In region 1 showing
  // disassembly the tab stops are counted from column 5 (behind the address prefix).
  int16_t CodeViewMode = 0;
  // The first source column the code pane's source view shows, a multiple of 5.
  uint16_t HorizontalScroll = 0;

  // Words of screen.cpp alone.
  DoubleByteState double_byte = {};
  ScreenContextStackType context_stack = {};
  CellCursorState cell_cursor = {};

  // The scroll-back ring (scrollback.h).
  ScrollBackRingType ScrollBackRing = {nullptr, 0, 0, 0, kScrollBackViewAtEnd, 0, 0, 0};
  uint16_t ScrollBackView = 0;  // 1 while the console shows older text than its end
  uint16_t ConsoleAtEnd = 0;    // the view stood at the end when the position was last reported
};

extern ScreenStateType ScreenState;

inline uint16_t& ScreenColumns = ScreenState.ScreenColumns;
inline uint16_t& ScreenRows = ScreenState.ScreenRows;
inline uint16_t& TextColumns = ScreenState.TextColumns;
inline auto& PaneHeights = ScreenState.PaneHeights;
inline uint16_t& PaneSplitRow = ScreenState.PaneSplitRow;
inline auto& ScreenRegionTable = ScreenState.ScreenRegionTable;
inline uint16_t& CurrentRegion = ScreenState.CurrentRegion;
inline uint16_t& CursorColumn = ScreenState.CursorColumn;
inline uint16_t& CursorRow = ScreenState.CursorRow;
inline uint16_t& RegionTop = ScreenState.RegionTop;
inline uint16_t& RegionBottom = ScreenState.RegionBottom;
inline uint32_t& CursorCellOffset = ScreenState.CursorCellOffset;
inline PaneDirtyRectsType& PaneDirtyRects = ScreenState.PaneDirtyRects;
inline uint16_t& ScrollFeedback = ScreenState.ScrollFeedback;
inline int16_t& CodeViewMode = ScreenState.CodeViewMode;
inline uint16_t& HorizontalScroll = ScreenState.HorizontalScroll;
inline ScrollBackRingType& ScrollBackRing = ScreenState.ScrollBackRing;
inline uint16_t& ScrollBackView = ScreenState.ScrollBackView;
inline uint16_t& ConsoleAtEnd = ScreenState.ConsoleAtEnd;

// --- Life ---

// Start-up: takes the 64000-byte screen (zeroed) and the scroll-back ring, empties the ring,
// the changed-cell rectangles, the double-byte state, the context stack and the cell cursor.
void InitScreen();
// Puts every screen word back to its program-start value (a new engine, tests). The buffer
// and the ring stay allocated.
void ResetScreenState();

// Set by a window side whose screen shows no code pane (a text console without one): every
// stop at the start of a source line also prints that line on the console.
extern uint16_t CodePaneHidden;

// --- Layout ---

// After the command window (kind 11) or a code window changed size: the pane heights in
// PaneHeights are refitted into at most 159 rows (the pane that did not change gives way),
// the console region, the split row and the text width follow. Heights the window side wrote
// out of range are clamped first (code pane at least 2 rows, console at least 1).
void SetScreenLayout(int kind);
// Start-up step 1: SetScreenLayout, then the console region spans the screen and the text
// width is the screen width.
void StartScreenLayout(int kind);
// Start-up step 10: the row below the screen cleared, the console cursor to column 0 of the
// last row, the console region from ScreenRows*10/13 on and the split one row above it.
void StartConsoleLayout();
// The row's 200 cells become blanks with attribute 7 (rows outside the buffer are ignored).
void ClearScreenRow(uint16_t row);

// --- Regions and cursor ---

void SelectConsoleRegion();
// Stores the working words into entry `from` and loads entry `to`.
void SwitchScreenRegion(uint16_t from, uint16_t to);
void SetConsoleCursor(uint16_t column, uint16_t row);
// pop 0: pushes {region, text width, attribute}, sets the attribute, the width to the screen
// width and switches to region 3. pop 1: restores the top entry (nothing when empty). Three
// entries; a deeper push still switches but keeps nothing, and its pop restores nothing.
void PushScreenContext(int16_t attribute, int pop);

// --- Cells ---

void MarkCellDirty(uint16_t column, uint16_t row);
void InvalidateScreenRect(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
// Blanks from the column up to TextColumns, marks the cells up to ScreenColumns changed.
// Nothing while LineCapture is set or when the column is at or beyond ScreenColumns.
void ClearToEndOfLine(uint16_t column, uint16_t row);
// 0 for a cell outside the buffer.
uint8_t ScreenAttributeAt(uint16_t column, uint16_t row);
void SetScreenAttributeAt(uint16_t column, uint16_t row, uint8_t attribute);
// The block cursor: the cell's attribute (and its trail cell's) moves its low nibble into the
// high nibble; one cell at a time. Cells whose attribute already has a high nibble keep it.
void ShowCellCursor(uint16_t column, uint16_t row);
void HideCellCursor();

// --- Output ---

// The writer's own state (cursor of the current region, attribute, a held lead byte), saved
// around output that is drawn on the side, such as a redraw from the scroll-back ring.
struct ScreenWriteState {
  uint16_t column;
  uint16_t row;
  int16_t attribute;
  bool trail_expected;
  uint8_t lead;
};
ScreenWriteState SaveScreenWriteState();
void RestoreScreenWriteState(const ScreenWriteState& state);

// Writes one byte at the cursor of the current region (control bytes 8, 9, 10, 13, 254, 255
// act; every other byte is a cell).
void ScreenPutChar(uint8_t c);
void ScreenPutString(const char* text);

// The one-row scroll of the current region: GuiRequest 5 lets the window move its image, then
// the region's rows move by one row (down with the flag set, up without) and the freed row
// becomes blanks with attribute 7 over TextColumns. A line feed at the region's bottom uses
// it; so do the code pane's scroll keys.
void ScrollScreenRegion(bool down);

// Where the window side shows the text caret; 0xFFFF, 0xFFFF when none.
struct EngineCaretType {
  uint16_t column;
  uint16_t row;
};
extern EngineCaretType EngineCaret;
// Stores EngineCaret; while the engine runs it also polls the target, and a background run that
// has stopped returns to the command loop, so that the stop is reported at once.
void SetEngineCaret(uint16_t column, uint16_t row);
void HideEngineCaret();
