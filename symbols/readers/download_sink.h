// Where the readers put a program's bytes: the target's memory, reached through the load
// command's services as the readers' files (object_file.h) and their progress display
// (transfer_progress.h) are, so that the readers know nothing of the target layer.
#pragma once
#include <cstdint>

struct DownloadSinkServices {
  // Writes `length` bytes at `address` of the target's memory. A failed write is the target
  // access layer's own sticky error, which the load command reports; the reader goes on.
  void (*write_block)(const uint8_t* data, uint32_t address, uint16_t length);
  // True when a program may be loaded at `address` (the COFF reader's choice between a
  // section's virtual and physical address).
  bool (*address_in_range)(uint32_t address);
};
extern DownloadSinkServices DownloadSink;
// The defaults, a reader with no target: nothing is written, no address is in range.
void ResetDownloadSink();
