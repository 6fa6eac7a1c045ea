// The geometry rules of the character-cell windows that need no widget: the grid a client area
// holds, and the placement flag with which a window records its rectangle into its settings
// record as it is moved, sized, minimised, maximised and restored.
#pragma once
#include <cstdint>
#include <optional>

#include "frontend/project/window_settings.h"

// The grid of a client area. Columns are the ceiling of width / cell width (a part cell at the
// right still shows), at most 256; rows the floor of height / cell height. The Memo window
// (kind 7) first loses its horizontal scroll bar and a third of a cell from the height. A cell
// size of 0 (no font measured yet) gives no grid.
struct CellGrid {
  int columns = 0;
  int rows = 0;
};
inline constexpr int kMaxGridColumns = 256;
inline constexpr int kMemoKind = 7;
CellGrid ComputeCellGrid(int client_width, int client_height, int cell_width, int cell_height,
                         int kind, int scroll_bar_height);

// A rectangle in the MDI client's coordinates, right and bottom exclusive.
struct CellRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CellRect&) const = default;
};

// The placement flag's values (WindowSettingsRecord::flag).
inline constexpr uint8_t kPlacementWhole = 0;     // the whole rectangle is recorded
inline constexpr uint8_t kPlacementRescaled = 1;  // rescaled by the frame: keep the size
inline constexpr uint8_t kPlacementMoved = 2;     // rescaled, then moved: position only
inline constexpr uint8_t kPlacementPosition = 4;  // the frame's rescaling: position only

enum class WindowShow { kNormal, kMinimised, kMaximised };

// What the window is when its placement is recorded.
struct PlacementInput {
  WindowShow show = WindowShow::kNormal;
  CellRect rect;                 // the window's rectangle now
  bool inspector = false;        // kind 9: placed by its creator
  int client_width = 0;          // the frame's last recorded client size
  int client_height = 0;
  uint16_t resize_mode = 0;      // WindowResizeMode
};

// Records a window's show state and rectangle into `record` (RecordWindowPlacement). When the
// window has just been restored from minimised or maximised, the result is the rectangle it is
// to be moved to: the record's own, or the top-left quarter of the client when the record's
// lies outside the client. Afterwards a normal window's flag is WindowResizeMode.
std::optional<CellRect> RecordPlacement(WindowSettingsRecord& record, const PlacementInput& in);

// The rectangle a restored window takes: the record's, or the top-left quarter of the client
// area when the record's lies wholly outside it. Before the frame has recorded a client size
// (0 wide or high) the record's rectangle stands: there is nothing to measure it against.
CellRect RestoredRectangle(const WindowSettingsRecord& record, int client_width,
                           int client_height);

// The flag's other writers. A move turns flag 1 into 2 before recording; the size system
// command sets flag 0; a border drag records with flag 0 and leaves flag 0 (the user's size
// stays whatever WindowResizeMode says).
void NoteWindowMoved(WindowSettingsRecord& record);
void NoteWindowSized(WindowSettingsRecord& record);
std::optional<CellRect> RecordBorderDrag(WindowSettingsRecord& record, const PlacementInput& in);

// Activation of a window that is not an inspector: every record ranked above `record` drops by
// one and `record` becomes the topmost (13).
void RaiseZOrder(WindowSettingsRecord* records, int count, int kind);
