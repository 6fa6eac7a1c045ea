// A window manager's services for tests: each answer runs what the test put there (nothing, and
// no rows, by default) and records its calls.
#pragma once
#include <functional>
#include <vector>

#include "frontend/qt/frame/child_window_table.h"

namespace qttest {

struct FakeWindowManager final : WindowManagerServices {
  std::function<void()> process_key;
  std::function<void()> post_tick;
  std::function<void(QMdiSubWindow*)> set_selection_idle;
  std::function<void(int)> apply_layout;
  std::function<int(const QMdiSubWindow*)> minimum_client_height;
  int process_keys = 0;
  int post_ticks = 0;
  std::vector<QMdiSubWindow*> idled;  // every window set idle, in order
  std::vector<int> layouts;           // every layout applied, in order

  void ProcessKey() override {
    ++process_keys;
    if (process_key) process_key();
  }
  void PostTick() override {
    ++post_ticks;
    if (post_tick) post_tick();
  }
  void SetSelectionIdle(QMdiSubWindow* window) override {
    idled.push_back(window);
    if (set_selection_idle) set_selection_idle(window);
  }
  void ApplyLayout(int layout) override {
    layouts.push_back(layout);
    if (apply_layout) apply_layout(layout);
  }
  int MinimumClientHeight(const QMdiSubWindow* window) override {
    return minimum_client_height ? minimum_client_height(window) : 0;
  }
};

}  // namespace qttest
