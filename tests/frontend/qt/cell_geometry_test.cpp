// The grid a client area holds and the placement flag's state machine, without widgets.
#include "frontend/qt/cells/cell_geometry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks two widget-free calculations by running tables of cases through them: how many character
// cells a client area holds, and how a window's placement record changes as the window moves,
// sizes and changes its show state. RecordAt builds the starting record. RecordPlacement and
// RecordBorderDrag then edit that record in place and may return a rectangle the window should
// move to, while NoteWindowMoved and NoteWindowSized change its flag between recordings. The last
// test covers the z-order ranks kept in the same record type.
TEST(CellGrid, SizesFromTheClientAndTheCell) {
  struct Case {
    const char* name;
    int width, height, cell_width, cell_height, kind, scroll_bar;
    int columns, rows;
  } cases[] = {
      {"exact cells", 800, 340, 8, 17, 0, 16, 100, 20},
      {"a part column shows, a part row does not", 801, 356, 8, 17, 0, 16, 101, 20},
      {"one pixel is one column", 1, 17, 8, 17, 12, 16, 1, 1},
      {"columns stop at 256", 2100, 170, 8, 17, 11, 16, 256, 10},
      {"lower than a cell", 400, 16, 8, 17, 2, 16, 50, 0},
      // The memo loses its scroll bar and a third of a cell: 340 - 16 - 5 = 319.
      {"memo", 400, 340, 8, 17, 7, 16, 50, 18},
      {"memo lower than its scroll bar", 400, 10, 8, 17, 7, 16, 50, 0},
      {"another kind keeps its scroll bar's height", 400, 340, 8, 17, 8, 16, 50, 20},
      {"no client", 0, 0, 8, 17, 0, 16, 0, 0},
      {"negative client", -5, -5, 8, 17, 0, 16, 0, 0},
      {"no cell width", 800, 340, 0, 17, 0, 16, 0, 0},
      {"no cell height", 800, 340, 8, 0, 0, 16, 0, 0},
  };
  // Columns round up and rows round down: 801 pixels at 8 per column give 100 full columns and a
  // part, so 101, while 356 pixels at 17 per row give 20 rows and 16 pixels left over, so 20. The
  // column limit applies after rounding: 2100 / 8 rounds up to 263 and is cut to 256.
  for (const Case& c : cases) {
    // A cell width or height of zero must give an empty grid in both directions instead of a
    // division by zero. A zero or negative client gives the same 0 by 0 result.
    CellGrid grid = ComputeCellGrid(c.width, c.height, c.cell_width, c.cell_height, c.kind,
                                    c.scroll_bar);
    EXPECT_EQ(grid.columns, c.columns) << c.name;
    EXPECT_EQ(grid.rows, c.rows) << c.name;
  }
}

// Builds a record from edges, not sizes: right and bottom are coordinates, so {100, 50, 400, 250}
// is 300 wide and 200 high.
WindowSettingsRecord RecordAt(CellRect rect, uint8_t show, uint8_t flag) {
  WindowSettingsRecord record;
  // Clearing first gives the fields not set below a known value, so no case depends on what was on
  // the stack.
  std::memset(&record, 0, sizeof record);
  record.left = rect.left;
  record.top = rect.top;
  record.right = rect.right;
  record.bottom = rect.bottom;
  record.show = show;
  record.flag = flag;
  return record;
}

// Walks the record through one recording per case. When the window was and stays normal, the old
// flag decides how much of the rectangle is stored, and the flag then takes the resize mode.
// Minimising or maximising changes the show state and leaves rectangle and flag alone. Restoring
// keeps the saved rectangle in the record and returns where to put the window.
TEST(PlacementFlag, RecordingFollowsTheFlagAndTheShowState) {
  // Saved and current rectangles differ in position and in size (300 by 200 against 400 by 300),
  // so a position-only recording matches neither: 120 + 300 = 420 and 70 + 200 = 270 give {120,
  // 70, 420, 270}.
  const CellRect kSaved{100, 50, 400, 250};
  const CellRect kNow{120, 70, 520, 370};
  // The fallback for a saved place with no pixel inside the client: it starts at the origin and
  // takes half the 1000 by 600 client each way. Touching an edge counts as outside, so left 1000
  // or right 0 falls back, while right 1 and bottom 1 still leave a pixel showing.
  const CellRect kQuarter{0, 0, 500, 300};
  struct Case {
    const char* name;
    uint8_t show_before, flag_before;
    WindowShow show_now;
    CellRect saved;
    bool inspector;
    int client_width, client_height;
    uint16_t resize_mode;
    CellRect rect_after;
    uint8_t show_after, flag_after;
    std::optional<CellRect> move_to;
  } cases[] = {
      {"normal, flag 0: the whole rectangle", kShowNormal, 0, WindowShow::kNormal, kSaved, false,
       1000, 600, 0, kNow, kShowNormal, 0, std::nullopt},
      {"the flag becomes the resize mode", kShowNormal, 0, WindowShow::kNormal, kSaved, false,
       1000, 600, 1, kNow, kShowNormal, 1, std::nullopt},
      {"flag 1 (rescaled): nothing is stored", kShowNormal, 1, WindowShow::kNormal, kSaved, false,
       1000, 600, 1, kSaved, kShowNormal, 1, std::nullopt},
      {"flag 1 and the resize mode off", kShowNormal, 1, WindowShow::kNormal, kSaved, false, 1000,
       600, 0, kSaved, kShowNormal, 0, std::nullopt},
      {"flag 2 (moved): the position only", kShowNormal, 2, WindowShow::kNormal, kSaved, false,
       1000, 600, 1, {120, 70, 420, 270}, kShowNormal, 1, std::nullopt},
      {"flag 4 (frame's rescaling): the position only", kShowNormal, 4, WindowShow::kNormal,
       kSaved, false, 1000, 600, 0, {120, 70, 420, 270}, kShowNormal, 0, std::nullopt},
      {"minimised now", kShowNormal, 2, WindowShow::kMinimised, kSaved, false, 1000, 600, 0,
       kSaved, kShowMinimised, 2, std::nullopt},
      {"maximised now", kShowNormal, 0, WindowShow::kMaximised, kSaved, false, 1000, 600, 1,
       kSaved, kShowMaximised, 0, std::nullopt},
      {"restored from minimised: back to the record", kShowMinimised, 0, WindowShow::kNormal,
       kSaved, false, 1000, 600, 0, kSaved, kShowNormal, 0, kSaved},
      {"restored from maximised", kShowMaximised, 1, WindowShow::kNormal, kSaved, false, 1000,
       600, 0, kSaved, kShowNormal, 0, kSaved},
      {"restored, saved right of the client", kShowMinimised, 0, WindowShow::kNormal,
       {1000, 50, 1300, 250}, false, 1000, 600, 0, {1000, 50, 1300, 250}, kShowNormal, 0,
       kQuarter},
      {"restored, saved left of the client", kShowMinimised, 0, WindowShow::kNormal,
       {-300, 50, 0, 250}, false, 1000, 600, 0, {-300, 50, 0, 250}, kShowNormal, 0, kQuarter},
      {"restored, saved above the client", kShowMinimised, 0, WindowShow::kNormal,
       {100, -200, 400, 0}, false, 1000, 600, 1, {100, -200, 400, 0}, kShowNormal, 1, kQuarter},
      {"restored, saved below the client", kShowMaximised, 0, WindowShow::kNormal,
       {100, 600, 400, 800}, false, 1000, 600, 0, {100, 600, 400, 800}, kShowNormal, 0, kQuarter},
      {"restored, one pixel inside the client", kShowMinimised, 0, WindowShow::kNormal,
       {-299, -199, 1, 1}, false, 1000, 600, 0, {-299, -199, 1, 1}, kShowNormal, 0,
       CellRect{-299, -199, 1, 1}},
      {"restored before the client has a size", kShowMinimised, 0, WindowShow::kNormal,
       {1000, 50, 1300, 250}, false, 0, 0, 0, {1000, 50, 1300, 250}, kShowNormal, 0,
       CellRect{1000, 50, 1300, 250}},
      {"an inspector is placed by its creator", kShowMinimised, 0, WindowShow::kNormal, kSaved,
       true, 1000, 600, 1, kSaved, kShowNormal, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    WindowSettingsRecord record = RecordAt(c.saved, c.show_before, c.flag_before);
    PlacementInput in{c.show_now, kNow, c.inspector, c.client_width, c.client_height,
                      c.resize_mode};
    // The fallback rectangle comes back through the return value alone; the record still holds the
    // off-screen one, which is why rect_after and move_to differ in those cases.
    std::optional<CellRect> move_to = RecordPlacement(record, in);
    CellRect after{record.left, record.top, record.right, record.bottom};
    EXPECT_EQ(after, c.rect_after) << c.name;
    EXPECT_EQ(record.show, c.show_after) << c.name;
    EXPECT_EQ(record.flag, c.flag_after) << c.name;
    EXPECT_EQ(move_to, c.move_to) << c.name;
  }
}

// A move turns flag 1 into 2 and leaves 0, 2 and 4 as they are. A size change brings every listed
// flag to 0, so the next recording stores the whole rectangle.
TEST(PlacementFlag, MovesSizesAndBorderDrags) {
  struct Case {
    uint8_t flag;
    uint8_t after_move, after_size;
  } cases[] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {4, 4, 0}};
  for (const Case& c : cases) {
    WindowSettingsRecord record = RecordAt({0, 0, 10, 10}, kShowNormal, c.flag);
    NoteWindowMoved(record);
    // The cast makes a failure print the flag as a number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(record.flag, c.after_move) << int(c.flag);
    // The move may have changed the flag, so it is put back before the size change is tried from
    // the same start.
    record.flag = c.flag;
    NoteWindowSized(record);
    EXPECT_EQ(record.flag, c.after_size) << int(c.flag);
  }
  // A rescaled window (flag 1) that the user drags to a new size keeps that size, and the flag
  // stays 0 although the resize mode is on.
  WindowSettingsRecord record = RecordAt({100, 50, 400, 250}, kShowNormal, 1);
  PlacementInput in{WindowShow::kNormal, {120, 70, 520, 370}, false, 1000, 600, 1};
  // RecordPlacement with flag 1 would have kept {100, 50, 400, 250}; the border drag stores the
  // new rectangle in spite of that flag.
  EXPECT_EQ(RecordBorderDrag(record, in), std::nullopt);
  EXPECT_EQ((CellRect{record.left, record.top, record.right, record.bottom}),
            (CellRect{120, 70, 520, 370}));
  EXPECT_EQ(record.flag, 0);
  // A moved window then records its whole rectangle again.
  NoteWindowMoved(record);
  // The drag left flag 0 and the move does not change a 0, so this recording takes size as well as
  // position.
  in.rect = {10, 20, 410, 320};
  in.resize_mode = 0;
  RecordPlacement(record, in);
  EXPECT_EQ((CellRect{record.left, record.top, record.right, record.bottom}), in.rect);
}

// Ranks start equal to the index. Raising window 4 gives it the top rank 13, and the windows that
// stood above it drop by one (5 becomes 4, 13 becomes 12), so the ranks stay distinct and without
// gaps.
TEST(PlacementFlag, ActivationRaisesTheZOrderRanking) {
  WindowSettingsRecord records[kChildWindowKinds];
  std::memset(records, 0, sizeof records);
  for (int i = 0; i < kChildWindowKinds; ++i) records[i].z_order = static_cast<uint8_t>(i);
  records[13].z_order = 13;
  RaiseZOrder(records, kChildWindowKinds, 4);
  EXPECT_EQ(records[4].z_order, 13);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(records[i].z_order, i) << i;
  for (int i = 5; i < kChildWindowKinds; ++i) EXPECT_EQ(records[i].z_order, i - 1) << i;
  // The topmost window stays topmost; nothing else moves.
  RaiseZOrder(records, kChildWindowKinds, 4);
  // A second raise must find window 4 already on top; lowering the others again would give two
  // windows the same rank.
  EXPECT_EQ(records[4].z_order, 13);
  EXPECT_EQ(records[13].z_order, 12);
  RaiseZOrder(records, kChildWindowKinds, 14);  // no such kind: nothing
  EXPECT_EQ(records[4].z_order, 13);
}

}  // namespace
