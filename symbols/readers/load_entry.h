// What a load leaves for the load command besides its result: the entry the PC goes to, and
// whether the code pane goes into source mode. The line readers open their modules here, which
// asks for source mode.
#pragma once
#include <cstdint>

// The entry the load found: the load command sets the PC to it, and puts the code pane into
// source mode when asked: a line reader opened a module, or LP loaded the code of a program with
// source modules.
struct LoadEntryState {
  bool found;
  uint32_t address;
  bool source_mode;
};
extern LoadEntryState LoadEntry;

// A line reader opens the module of a source file (BeginModule) and asks for the code pane's
// source mode, which the load command sets after the load. 0, or 1 when the module table or the
// name pool is full.
int BeginSourceModule(const char* file_name, const char* directory);
