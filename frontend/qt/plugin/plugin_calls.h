// The host's count of calls in progress between the program and its plug-in: a call into the
// plug-in (TipInit, TipExit, a notice) or a service the plug-in called. A service that arrives
// while one is in progress is refused.
#pragma once

class PluginCallScope {
 public:
  PluginCallScope();
  ~PluginCallScope();
  PluginCallScope(const PluginCallScope&) = delete;
  PluginCallScope& operator=(const PluginCallScope&) = delete;
  // True while any scope is open.
  static bool Active();
};
