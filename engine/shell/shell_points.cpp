// The command shell's subscriber points (engine/shell/shell_points.h).
#include "engine/shell/shell_points.h"

ShellPoints ShellCalls = {};

bool SubscribeShellPoint(ShellPoint& point, const char* name, void (*run)()) {
  for (ShellSubscriber& entry : point.subscriber) {
    // Taking the first slot with a null `run` keeps the list free of gaps, which NotifyShellPoint
    // needs because it stops at the first empty slot.
    if (entry.run) continue;
    entry = {name, run};
    return true;
  }
  return false;
}

void NotifyShellPoint(const ShellPoint& point) {
  for (const ShellSubscriber& entry : point.subscriber) {
    if (!entry.run) return;
    entry.run();
  }
}
