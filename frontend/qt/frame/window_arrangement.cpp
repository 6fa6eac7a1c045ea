// Tile, Cascade and the icons' line.
#include "frontend/qt/frame/window_arrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/child_window_table.h"

namespace {

// Membership depends on the position in TileOrder, so reordering that array changes which kinds
// count as main: kind 1, fifth in it, does, and kind 2, sixth, does not.
bool IsMainWindow(int kind) {
  return std::find(TileOrder.begin(), TileOrder.begin() + kTileMainWindows, kind) !=
         TileOrder.begin() + kTileMainWindows;
}

// The rectangle starts at the origin, so right and bottom are also the width and height.
void StoreClientRecord(int width, int height) {
  WindowSettingsRecord& client = WindowSettings[kClientRecord];
  client.left = client.top = 0;
  client.right = width;
  client.bottom = height;
}

// A maximised active child is restored first: the arrangement places normal windows.
void RestoreMaximisedChild() {
  if (!ChildWindowClient) return;
  if (QMdiSubWindow* active = ChildWindowClient->activeSubWindow(); active && active->isMaximized())
    active->showNormal();
}

// Record and window get the same rectangle, but only the window is widened to at least 1 pixel
// each way; setGeometry takes a size, hence the differences.
void Place(const ArrangedRect& r) {
  WindowSettingsRecord& record = WindowSettings[r.kind];
  record.left = r.left;
  record.top = r.top;
  record.right = r.right;
  record.bottom = r.bottom;
  record.show = kShowArranged;
  if (QMdiSubWindow* window = ChildWindowTable[r.kind])
    window->setGeometry(r.left, r.top, std::max(r.right - r.left, 1),
                        std::max(r.bottom - r.top, 1));
}

}  // namespace

std::vector<ArrangedRect> ComputeTile(std::span<const int> kinds, int width, int height) {
  std::vector<ArrangedRect> placed;
  const int n = static_cast<int>(kinds.size());
  if (n == 0) return placed;
  const int W = std::max(width, 0);
  const int H = std::max(height, 0);
  int m = 0;
  for (int kind : kinds) m += IsMainWindow(kind) ? 1 : 0;
  // Columns: one without other windows; else the smallest c >= 2 with c * c > n - m, one
  // fewer when there are no main windows.
  int c = 1;
  // With main windows, 3 others give c = 2 and 4 others give c = 3. With none, 7 windows reach c =
  // 3 and drop to 2 columns, of 3 and 4 windows.
  if (n - m > 0) {
    c = 2;
    while (c * c <= n - m) ++c;
    if (m == 0) --c;
  }
  uint16_t w = static_cast<uint16_t>(W / c);
  uint16_t first_width = w;
  int k = n / c;
  int x = 0;
  int p = 0;
  int s = 0;
  uint16_t h = 0;
  for (int i = 0; i < c && p < n; ++i) {
    if (m > 0) {
      // The first column holds all the main windows. At W = 1200 it is 800 - 15 = 785 wide beside
      // one other column, or 600 beside several, which then share the remaining 600 evenly.
      if (i == 0) {
        k = m;
        if (c == 2) {
          w = static_cast<uint16_t>(2 * W / 3);
          if (w > 100) w = static_cast<uint16_t>(w - 15);
        } else if (c > 2) {
          w = static_cast<uint16_t>(W / 2);
        }
        first_width = w;
      } else if (i == 1) {
        k = (n - m) / (c - 1);
        w = static_cast<uint16_t>((W - first_width) / (c - 1));
      }
      // A Code window at the head of the column counts as two shares: with m = 3 and H = 900 it
      // gets 450, and the two below it get 225 each from the division after it is placed. Any
      // other head replaces this height with an even H / k.
      h = static_cast<uint16_t>(2 * H / (m + 1));
    }
    int right;
    // The last column takes every window left and runs to W, so remainders of the divisions leave
    // no window out and no gap at the right edge.
    if (i == c - 1) {
      k = n - p;
      right = W;
      w = static_cast<uint16_t>(std::max(W - x, 0));
    } else {
      right = x + w;
    }
    // The loop condition keeps n - p at 1 or more, so the range is valid, and k can serve as a
    // divisor below.
    k = std::clamp(k, 1, n - p);
    if (kinds[p] != window_kind::kCode) h = static_cast<uint16_t>(H / k);
    int top = 0;
    int bottom = h;
    for (int j = 0; j < k; ++j, ++p) {
      const int t = kinds[p];
      if (j == k - 1) bottom = H;
      // The Register window and its successor share two rows side by side. Heading a column with k
      // = 3 and H = 900, it takes the left half from 0 to 600, the next window the right half of
      // the same rows, and the third the full width from 600 to 900. With k = 2 both reach H.
      if (t == window_kind::kRegister && s != 1 && k > 1) {
        right = x + w / 2;
        bottom = k == 2 ? H : 2 * bottom;
        s = 1;
      }
      placed.push_back({t, x, top, right, bottom});
      if (t == window_kind::kCode && k > 1) h = static_cast<uint16_t>((H - h) / (k - 1));
      if (s == 1) {
        // The next window sits beside the Register window, in the same rows.
        right = x + w;
        x += w / 2;
        s = 2;
        continue;
      }
      // Undoes the half-column shift, so that later windows and the next column start from the
      // true left edge.
      if (s == 2) {
        x -= w / 2;
        s = 0;
      }
      top = bottom;
      bottom = top + h;
    }
    x += w;
  }
  return placed;
}

std::vector<int> ArrangedKinds() {
  std::vector<int> kinds;
  for (int kind : TileOrder) {
    QMdiSubWindow* window = ChildWindowTable[kind];
    if (window && !window->isHidden() && !window->isMinimized()) kinds.push_back(kind);
  }
  return kinds;
}

std::vector<ArrangedRect> ComputeCascade(std::span<const CascadedWindow> windows, int step,
                                         int width, int height) {
  std::vector<ArrangedRect> placed;
  const int W = std::max(width, 0);
  const int H = std::max(height, 0);
  step = std::max(step, 1);
  int n = 0;
  for (const CascadedWindow& window : windows) {
    int offset = n * step;
    // With W = 400, step 30 and minimum widths of 350, offsets 0 and 30 fit, but 60 + 350 exceeds
    // W and the third window returns to the corner. The n > 0 test lets a window too large even
    // for the corner be placed there.
    if (n > 0 && (offset + window.min_width > W || offset + window.min_height > H)) {
      n = 0;
      offset = 0;
    }
    // The minimum is applied last, so it wins over the client's edge and such a window overhangs
    // it.
    const int w = std::max(std::min(window.width, W - offset), window.min_width);
    const int h = std::max(std::min(window.height, H - offset), window.min_height);
    placed.push_back(
        {window.kind, offset, offset, offset + std::max(w, 1), offset + std::max(h, 1)});
    ++n;
  }
  return placed;
}

void ArrangeIcons() {
  if (!ChildWindowClient) return;
  QWidget* area = ChildWindowClient->viewport() ? ChildWindowClient->viewport() : ChildWindowClient;
  int x = 0;
  int y = area->height();
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    QMdiSubWindow* window = ChildWindowTable[kind];
    if (!window || window->isHidden() || !window->isMinimized()) continue;
    QSize size = window->size();
    // Here y is the bottom edge of the current row, and a full row moves it up. In an area 500
    // wide and 400 high, icons of 200 x 30 go to (0, 370), (200, 370) and then (0, 340). An icon
    // wider than the area still gets its place at x = 0.
    if (x > 0 && x + size.width() > area->width()) {
      x = 0;
      y -= size.height();
    }
    window->move(x, std::max(y - size.height(), 0));
    x += size.width();
  }
}

void TileChildWindows(int client_width, int client_height) {
  CloseTopInspector();
  RestoreMaximisedChild();
  const int W = std::max(client_width - 2, 0);
  const int H = std::max(client_height - 2, 0);
  // The client record gets the same reduced size the tiles are computed from, so the children's
  // records stay in proportion to it.
  StoreClientRecord(W, H);
  std::vector<int> kinds = ArrangedKinds();
  for (const ArrangedRect& r : ComputeTile(kinds, W, H)) Place(r);
  ArrangeIcons();
}

void CascadeChildWindows(int client_width, int client_height) {
  CloseTopInspector();
  RestoreMaximisedChild();
  const std::vector<int> kinds = ArrangedKinds();
  for (int kind : kinds) WindowSettings[kind].flag = 0;
  if (ChildWindowClient) {
    // From the back to the front, so that the window in front stands last, its stacking kept.
    std::vector<CascadedWindow> windows;
    int step = 0;
    for (QMdiSubWindow* window : ChildWindowClient->subWindowList(QMdiArea::StackingOrder)) {
      const int kind = KindOfWindow(window);
      // Subwindows outside the table, hidden ones and icons are skipped, which also guarantees a
      // non-null table entry for each kind moved below.
      if (kind < 0 || std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
      // The title bar and the frame around the window's contents.
      const QRect contents = window->contentsRect();
      const int frame_height = window->height() - contents.height();
      // The larger of two minimums counts: a hint of 60 against 50 for the contents plus 30 of
      // frame gives 80.
      const int rows = InstalledWindowManager().MinimumClientHeight(window);
      const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
      windows.push_back({kind, window->width(), window->height(), least.width(),
                         std::max(least.height(), rows + frame_height)});
      // Each step down and to the right shows the title bar of the window behind.
      step = std::max(step, contents.top());
    }
    for (const ArrangedRect& r : ComputeCascade(windows, step, client_width, client_height))
      ChildWindowTable[r.kind]->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  ArrangeIcons();
  StoreClientRecord(std::max(client_width - 2, 0), std::max(client_height - 2, 0));
}
