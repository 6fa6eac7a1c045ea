// The program's own window arrangements: Tile (columns in TileOrder, the main windows in the
// first column, the Register window half wide beside the Stack window) and the rectangles of
// Cascade, computed on the client's usable area without widgets, and their application to the
// windows of the child-window table.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The kinds in the order Tile places them; the first five are the main windows.
inline constexpr std::array<int, 13> TileOrder = {12, 13, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
inline constexpr int kTileMainWindows = 5;

struct ArrangedRect {
  int kind;
  int32_t left, top, right, bottom;
  bool operator==(const ArrangedRect&) const = default;
};

// Tile over a usable area of `width` x `height` (the client less 2 in each direction) for the
// windows that take part, in TileOrder (the caller leaves out the absent and minimised ones).
// No window: nothing. Every division has a divisor of at least 1.
std::vector<ArrangedRect> ComputeTile(std::span<const int> kinds, int width, int height);

// The kinds of the table that take part in Tile and Cascade: existing, shown, not minimised.
std::vector<int> ArrangedKinds();

// A window Cascade places: its kind, its outer size now and the smallest outer size it may take.
struct CascadedWindow {
  int kind;
  int width, height;
  int min_width, min_height;
};

// Cascade over a client of `width` x `height`, the windows from the back to the front: the n-th
// window goes to (n * step, n * step) and keeps its size, but not past the client's right or
// bottom edge (the client's size less its offset), and never below its minimum size. A window
// whose minimum would not fit at its offset starts the cascade again at the corner.
std::vector<ArrangedRect> ComputeCascade(std::span<const CascadedWindow> windows, int step,
                                         int width, int height);

// Tile (command 24362) and Cascade (24361) on the windows of the child-window table inside the
// client of `client_width` x `client_height`: the newest inspector closes, a maximised active
// child is restored; Tile gives each placed window's record its rectangle (show 4) and moves the
// window there, Cascade clears the placement flags and moves the windows in their stacking order
// (each records its whole new rectangle itself); the minimised ones stay icons and are lined up
// at the bottom; the client's record becomes the usable area.
void TileChildWindows(int client_width, int client_height);
void CascadeChildWindows(int client_width, int client_height);
// Lines the minimised windows up along the client's bottom edge.
void ArrangeIcons();

// RescaleChildWindows' scaling of the children's records below this usable size is not done:
// the client's record keeps the last size worth scaling from, so a client shrunk to a few pixels
// gets its layout back when it grows again.
inline constexpr int kMinRescaleExtent = 32;
