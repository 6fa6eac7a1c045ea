// The load's entry and its request for the code pane's source mode.
#include "symbols/readers/load_entry.h"

#include "symbols/storage/modules_lines.h"

LoadEntryState LoadEntry = {};

int BeginSourceModule(const char* file_name, const char* directory) {
  if (BeginModule(file_name, directory)) return 1;
  LoadEntry.source_mode = true;
  return 0;
}
