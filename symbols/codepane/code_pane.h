// The code pane: the upper part of the engine's character screen (screen region 1), which shows
// disassembly from an address, with symbol labels and source lines interleaved, or the lines
// of one source file with their numbers.
//
// It marks the PC line (attribute 0x60), breakpoint lines (15), the cursor line (48 on its
// number cells) and a jump target (0x20); it follows the PC after every stop, scrolls, switches
// between its two views, remembers each file's view in its module record, keeps a history of
// the positions it jumped to, and gives the code windows the text of any of its lines. A code
// window saves the pane's state into its CodeViewState when the other one becomes current.
//
// Each screen row has an entry (the address or line it shows) and, in disassembly, a mark of
// what it holds; the mark of the row above the first row decides what the first row may show.
//
// The pieces: code_pane_fill.cpp (the fills and the view switch), code_pane_marks.cpp (the
// highlights and the cursor mark), code_pane_pc.cpp (the PC, the jump history and the saved
// views), code_pane_scroll.cpp (scrolling, the cursor moves, the scroll bar), code_search.cpp
// (the text search and the line text), code_navigation.cpp (run to cursor, breakpoints, the
// source-file choice), word_selection.cpp, listing_commands.cpp (U, V, UPUSH, UPOP, UEND) and
// code_pane_install.cpp (the extension-table slots).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/screen.h"
#include "symbols/codepane/code_pane_facade.h"
#include "symbols/source/source_files.h"

constexpr int kCodeRowCount = 160;
constexpr int kJumpHistoryEntries = 32;
constexpr uint16_t kNoPcSourceLine = 0x8000;
constexpr uint16_t kFirstTextColumn = 5;  // behind the line number and its separator
constexpr uint16_t kScrollStep = 5;

// CodeRowMarks: what a disassembly row holds.
enum CodeRowMark : uint8_t {
  kRowInstruction = 0,
  kRowLabel = 1,
  kRowSource = 2,
};

// Attributes the pane puts on its rows.
constexpr uint8_t kAttrPcLine = 0x60;
constexpr uint8_t kAttrJumpTarget = 0x20;
constexpr uint8_t kAttrBreakpointLine = 15;
constexpr uint8_t kAttrCursorMark = 48;
constexpr uint8_t kAttrSearchHit = 32;

// JumpHistoryEntry.module values besides module numbers.
constexpr uint16_t kHistoryAddress = 0xFFFE;
constexpr uint16_t kHistoryEnd = 0xFFFF;

struct JumpHistoryEntry {
  uint16_t module;    // the module of a source position, kHistoryAddress, or kHistoryEnd
  uint32_t position;  // the first line or first address shown
  uint8_t mark;       // the mark of the row above the first row
  uint8_t unused;
  uint16_t row;  // the PC highlight row at the time
};

// A code window's copy of the pane's state (one per code window).
struct CodeViewState {
  uint32_t top_entry;  // low 16 bits of the first row's entry
  uint32_t cursor_column;
  uint32_t cursor_row;
  uint32_t cursor_text_column;
  uint32_t horizontal_scroll;
  uint32_t view_mode;
  char file_name[kSourcePathSize];  // only in the source view
  uint32_t source_mode_active;
  uint32_t saved;  // 1 after a save
  uint32_t module;
  uint32_t last_source_line;
};

// The pane's one state record; ResetCodePane puts it back with one assignment. CodeViewMode and
// HorizontalScroll are words of the screen's record (engine/screen.h), CodeViewAddress the
// disassembler listing's (target/disasm/disasm_listing.h).
struct CodePaneState {
  int16_t SourceModeActive = 0;  // 2 while the source view is chosen
  uint32_t CodeRowEntries[kCodeRowCount] = {};
  uint8_t CodeRowMarks[kCodeRowCount] = {};
  // The code cursor.
  uint16_t cursor_column = kFirstTextColumn;
  uint16_t cursor_row = 1;
  uint16_t cursor_text_column = kFirstTextColumn;
  char CurrentSourceFileName[kSourcePathSize] = {};
  uint16_t module = 0;                        // the module of the file shown
  uint16_t pc_source_line = kNoPcSourceLine;  // the PC's line in the file shown
  uint16_t last_source_line = 0;
  uint16_t remembered_top_line = 1;  // the first line shown when the source view was left
  int16_t shown = 0;                 // 1 after a disassembly fill, 2 after a source fill
  uint16_t pc_row = 0;               // the PC highlight row, 0 none
  uint8_t pc_saved[kScreenBufferColumns] = {};
  uint16_t jump_row = 0;  // the jump highlight row, 0 none
  uint8_t jump_saved[kScreenBufferColumns] = {};
  // The title for the current code window; null when it was taken.
  const char* PendingCodeTitle = nullptr;
  char title_text[kSourcePathSize] = {};
  JumpHistoryEntry history[kJumpHistoryEntries] = {};
  uint16_t history_position = 0;
  // The column of the listing line from which the code window shows disassembly: 0, 9 or 21.
  uint16_t DisassemblyDisplayOffset = 0;
  // While the text search fetches a disassembly line, the rows are formatted from its copies.
  uint32_t* entry_copy = nullptr;
  uint8_t* mark_copy = nullptr;
};
extern CodePaneState CodePaneView;
inline int16_t& SourceModeActive = CodePaneView.SourceModeActive;
inline auto& CodeRowEntries = CodePaneView.CodeRowEntries;
inline auto& CodeRowMarks = CodePaneView.CodeRowMarks;
inline auto& CurrentSourceFileName = CodePaneView.CurrentSourceFileName;
inline const char*& PendingCodeTitle = CodePaneView.PendingCodeTitle;
// TakePendingCodeTitle: symbols/codepane/code_pane_facade.h.

void ResetCodePane();
// The symbol-table reset's part: nothing shown, no current file, the ring and the located files
// forgotten, the jump history emptied.
void ResetCodePaneForTables();
// The first module made after a reset: its file becomes the current source file (so that a
// bare line number names a line of it before any file was shown).
void TakeFirstModuleAsSourceFile(uint32_t module, const char* name);

// The side frame of the text-mode layout (code_pane_frame.cpp).
struct SideFrameState {
  bool redraw_pending = true;   // the separator and the top row are drawn at the next call
  bool second_view = false;     // the registers above, the chosen view below row 13
  uint16_t selector = 0;        // 0 local, 1 memo, 2 back-trace, 3 stack, 4 and above registers
  uint16_t drawn_columns = 0;   // TextColumns when the separator was drawn
};
extern SideFrameState SideFrame;
// Draws the separator column (attribute 48) at the side view's left column, TextColumns, in
// every row, with the side view's top row, when a redraw is pending or the text width changed
// since; then the chosen view's title centred on row 0 (row 13 with the second view on).
// Returns the selector, bit 0 set for the local and back-trace views when no symbols are
// loaded or the tool chain is the assembler-level default.
int DrawPaneSeparator();

// --- Fills and views (code_pane_fill.cpp) ---

// Fills the pane with disassembly from CodeViewAddress, the row above the first row carrying
// `mark_above`. Safe to call from the window side (errors become PendingErrorId).
void ShowDisassembly(uint8_t mark_above);
// The plain fill: every mark cleared first.
void ShowDisassemblyFromView();
// The source view of `file` from `line`; with `reset_cursor` the cursor goes to the first text
// column and the horizontal scroll to 0. 0 shown, 1 the line is beyond the file.
int ShowSourceFrom(const char* file, uint32_t line, bool reset_cursor);
int ShowSourceLines(const char* file, uint32_t line);
// The source view of a file, marking the PC line only when the PC is in that file.
int ShowSourceFile(const char* file, uint32_t line);
void SetCodeViewMode(int16_t mode);
void SwitchCodeView(int16_t mode, bool at_cursor);
// The view in the form the other components ask for it: the file the source view shows (null
// before any was shown), whether the source view is shown, source mode left (disassembly
// shown), and the view switched with the cursor kept (1 source, 0 disassembly).
const char* ShownSourceFile();
bool InSourceView();
void LeaveSourceMode();
void SwitchToView(int source);
void RedrawCodePane();
void RequestCodePaneRedraw();
// Formats one row of the current view at screen row `row`.
void FormatDisassemblyRow(uint16_t row);
void FormatSourceRow(uint16_t row);
// The module's view saved into / taken from its record.
void SaveModuleView();
void RestoreModuleView(uint32_t module);
// The first and last pane rows (inclusive) of the code region.
uint16_t PaneFirstRow();
uint16_t PaneLastRow();
// Runs `fill` with the code region selected, CommandError saved and cleared.
template <typename Fill>
void WithCodeRegion(Fill&& fill);
void SelectCodeRegion(uint16_t* previous);
void RestoreRegion(uint16_t previous);
// The PC's source line in the file shown (kNoPcSourceLine when not there).
uint16_t PcSourceLineIn(const char* file);

// --- Marks (code_pane_marks.cpp) ---

void HighlightScreenLine(uint16_t row, uint8_t attribute);
// ClearPcHighlight: symbols/codepane/code_pane_facade.h.
void ClearJumpHighlight();
void MarkBreakpointRow(uint16_t row);
void ShowCodeCursor();
void HideCodeCursor();

// --- The PC, the history and saved views (code_pane_pc.cpp) ---

// Brings the PC into view: `file` and `line` give its source line (null: none); `stop_kind` is
// 0x1000 after a go has stopped. 0 done.
int ShowCodeAtPc(const char* file, uint32_t line, int stop_kind);
// The slot form: the PC's line found from the line tables.
int ShowCodeAtCurrentPc(int stop_kind);
void PushJumpHistory();
// 0 at the end of the history.
int StepJumpHistory(bool towards_newer);
void InitJumpHistory();
// SaveRestoreCodeView, NewCodeViewState, DeleteCodeViewState: symbols/codepane/code_pane_facade.h.

// --- Scrolling and the cursor (code_pane_scroll.cpp) ---

// In disassembly: finds the position `rows` rows above the first row; CodeViewAddress is set to
// it and the mark the row above must carry is returned.
uint8_t FindRowAddressAbove(uint16_t rows);
void ScrollCodePaneBy(int how);  // a CodePaneScroll value
void ScrollCodePaneToThumb(uint16_t per_mille);
uint16_t CodeScrollPosition();
void ReportCodeScrollPosition();
void KeepSourceColumnVisible();
void MoveCodeCursor(int how);  // a CodeCursorMove value
void PlaceCodeCursor(int in_pane);
void ClampCodeCursorRow(uint16_t highest_row);
bool CodeCursorCaret(uint16_t* column, uint16_t* row);
void CycleListDisplaySize();
// The length of a ring line that takes part in cursor moves (at most 128 characters).
uint16_t CursorLineLength(uint32_t line);
// The first line of the source view's last page (the file is read to its end when its length
// is not known yet).
uint32_t SourceLastPageLine();
// The source line shown in a row of the source view.
uint32_t RowSourceLine(uint16_t row);

template <typename Fill>
void WithCodeRegion(Fill&& fill) {
  uint16_t previous = 0;
  SelectCodeRegion(&previous);
  fill();
  RestoreRegion(previous);
}

// --- Scroll positions and thumbs (per mille) ---

// Source view: 1000 when the last line is visible.
uint16_t SourceScrollPosition(uint32_t first_line, uint32_t line_count, uint32_t pane_height);
// Disassembly view: where the first shown address lies in its memory-map range; 0 when none.
uint16_t DisassemblyScrollPosition(uint32_t address);
// The first line to show for a thumb position in source view.
uint32_t SourceThumbLine(uint16_t thumb, uint32_t line_count, uint32_t pane_height);
// The address to show for a thumb position in disassembly view, within the range that holds
// `current`; false when no range holds it.
bool DisassemblyThumbAddress(uint16_t thumb, uint32_t current, uint32_t* address);
