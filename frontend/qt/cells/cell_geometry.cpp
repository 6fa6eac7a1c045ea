// The grid and placement rules of the character-cell windows.
#include "frontend/qt/cells/cell_geometry.h"

#include <algorithm>

// Turns pixel sizes into character grids and keeps a window's settings record in step with its
// show state, rectangle and stacking rank. RecordPlacement is the centre: the flag left by the
// previous recording, or changed since by a move or sizing note, decides how much of the rectangle
// is stored. The notes must therefore run before the recording they are meant to affect.
CellGrid ComputeCellGrid(int client_width, int client_height, int cell_width, int cell_height,
                         int kind, int scroll_bar_height) {
  CellGrid grid;
  if (cell_width <= 0 || cell_height <= 0) return grid;
  int width = std::max(client_width, 0);
  int height = std::max(client_height, 0);
  if (kind == kMemoKind) height = std::max(height - scroll_bar_height - cell_height / 3, 0);
  // Rounds up: 85 pixels over 8-pixel cells give (85 + 7) / 8 = 11 columns, the last one partly
  // visible.
  grid.columns = std::min((width + cell_width - 1) / cell_width, kMaxGridColumns);
  grid.rows = height / cell_height;
  return grid;
}

namespace {

CellRect RecordRect(const WindowSettingsRecord& record) {
  return {record.left, record.top, record.right, record.bottom};
}

void StoreRect(WindowSettingsRecord& record, const CellRect& rect) {
  record.left = rect.left;
  record.top = rect.top;
  record.right = rect.right;
  record.bottom = rect.bottom;
}

uint8_t ShowByte(WindowShow show) {
  switch (show) {
    case WindowShow::kMinimised: return kShowMinimised;
    case WindowShow::kMaximised: return kShowMaximised;
    case WindowShow::kNormal: break;
  }
  return kShowNormal;
}

}  // namespace

CellRect RestoredRectangle(const WindowSettingsRecord& record, int client_width,
                           int client_height) {
  CellRect rect = RecordRect(record);
  if (client_width <= 0 || client_height <= 0) return rect;
  // Right and bottom are exclusive, so a right edge of 0 shows nothing while 1 still leaves one
  // pixel inside.
  bool outside = rect.right < 1 || rect.left >= client_width || rect.bottom < 1 ||
                 rect.top >= client_height;
  if (outside) rect = {0, 0, client_width / 2, client_height / 2};
  return rect;
}

std::optional<CellRect> RecordPlacement(WindowSettingsRecord& record, const PlacementInput& in) {
  uint8_t before = record.show;
  record.show = ShowByte(in.show);
  if (in.show != WindowShow::kNormal) return std::nullopt;
  std::optional<CellRect> move_to;
  if (before == kShowNormal) {
    // Flag 1 fails this test, so the recorded rectangle survives untouched.
    if ((record.flag & 1) == 0) {
      if (record.flag == kPlacementWhole) {
        StoreRect(record, in.rect);
      } else {
        // Only the position is taken: a record of (10, 10, 110, 60) with the window now at (30,
        // 40) becomes (30, 40, 130, 90).
        int32_t width = record.right - record.left;
        int32_t height = record.bottom - record.top;
        StoreRect(record, {in.rect.left, in.rect.top, in.rect.left + width, in.rect.top + height});
      }
    }
  } else if (!in.inspector) {
    // Just restored: back to the recorded rectangle, or where it can be seen.
    move_to = RestoredRectangle(record, in.client_width, in.client_height);
  }
  // Reached only by a normal window; minimising or maximising returns earlier and keeps the old
  // flag.
  record.flag = static_cast<uint8_t>(in.resize_mode);
  return move_to;
}

void NoteWindowMoved(WindowSettingsRecord& record) {
  if (record.flag == kPlacementRescaled) record.flag = kPlacementMoved;
}

void NoteWindowSized(WindowSettingsRecord& record) { record.flag = kPlacementWhole; }

std::optional<CellRect> RecordBorderDrag(WindowSettingsRecord& record, const PlacementInput& in) {
  NoteWindowSized(record);
  std::optional<CellRect> move_to = RecordPlacement(record, in);
  // RecordPlacement has just replaced the flag with the resize mode, so it is set to 0 again.
  NoteWindowSized(record);
  return move_to;
}

void RaiseZOrder(WindowSettingsRecord* records, int count, int kind) {
  if (kind < 0 || kind >= count) return;
  uint8_t own = records[kind].z_order;
  // Closes the gap the raised window leaves: with ranks 11, 12, 13, raising the first gives 13,
  // 11, 12.
  for (int i = 0; i < count; ++i)
    if (records[i].z_order > own) --records[i].z_order;
  records[kind].z_order = kMaxZOrder;
}
