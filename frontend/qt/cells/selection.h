// The mouse text selection of the character-cell windows and the clipboard text it copies.
//
// One selection exists at a time (the selecting window holds the mouse): within one row it
// snaps to whole words, across rows it takes whole rows, and a drag beyond the window's top or
// bottom keeps scrolling one row per heartbeat tick. The state machine runs over the window's
// selection state (tvn_window.h): StartSelection arms it on a press inside the grid,
// StepTextSelection begins it once more than four ticks have passed since the press (so a quick
// press-and-drag selects nothing), TrackTextSelection extends it and, with column
// kFinishSelection, ends it and puts the text on the clipboard. A row's text never starts or
// ends inside a double-byte character.
#pragma once
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

class CellWindowServices;
class TVNWindow;

// TrackTextSelection's column that finishes the selection.
inline constexpr int kFinishSelection = 0x7FFF;
// More ticks than this between the press and the first step begin a selection.
inline constexpr int32_t kSelectionDelayTicks = 4;
// The line-number columns of a code window showing source, never selected.
inline constexpr int kLineNumberColumns = 5;

// The one selection in progress.
struct TextSelectionRecord {
  uint16_t start_column = 0;  // the selected span of the anchor row, end exclusive
  uint16_t end_column = 0;
  uint16_t line_width = 0;    // the window's columns when the selection began
  // Rows are counted in content rows: a window row plus the rows scrolled since the selection
  // began (a scroll down adds one), so the anchor stays where its text is.
  int32_t current_row = 0;    // the moving end
  int32_t rows_scrolled = 0;
  // The whole rows of a selection that left its anchor row, top first (CP932, without CR LF).
  bool rows_built = false;
  std::deque<std::string> rows;
  // The window whose selection follows the mouse, null when none.
  TVNWindow* SelectionWindow = nullptr;
  // The window whose rows are drawn selected.
  TVNWindow* shown_in = nullptr;
};
extern TextSelectionRecord TextSelection;

// One step of the state machine of `window` (the heartbeat calls it every tick for
// TextSelection.SelectionWindow).
void StepTextSelection(TVNWindow* window);
// The whole page of `window` to the clipboard, a CR LF after every row.
void CopyWholePage(TVNWindow* window);

// The class of a byte for word snapping: 1 an ASCII letter or digit or '_', 2 a blank, 3
// anything else.
int ClassifyCellByte(uint8_t byte);

// The span [start, end) a drag from column `anchor` to column `pointer` of a row selects:
// from the first to the last of them, widened over characters of the same class (not over
// punctuation, class 3), clamped to `width`, and widened again so that neither end falls on the
// trail byte of a double-byte character (which counts as class 3, whatever its byte).
struct CellSpan {
  int start = 0;
  int end = 0;
};
CellSpan SnapSelectionSpan(const uint8_t* characters, int width, int anchor, int pointer,
                           const std::function<int(uint8_t)>& classify = ClassifyCellByte);

// The clipboard text of CP932 cells: false when some bytes have no Unicode form (each becomes
// U+FFFD in `unicode`).
bool CellTextToClipboardText(std::string_view cp932, QString* unicode);
// Puts CP932 text on the clipboard. A text with bytes that have no Unicode form is put there
// with U+FFFD in their place and reported with a box.
void PutCellTextOnClipboard(CellWindowServices& services, std::string_view cp932);

// The texts of the boxes the selection shows.
inline constexpr const char* kMemoryErrorTitle = "Memory Error";
inline constexpr const char* kMemoryErrorText = "メモリが確保できません";
inline constexpr const char* kClipboardErrorTitle = "Clipboard Error";
inline constexpr const char* kClipboardErrorText =
    "Unicode にできない文字があります。U+FFFD に置き換えてコピーしました";
