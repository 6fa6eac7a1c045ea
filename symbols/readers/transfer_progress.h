// The state of a transfer in progress (a program load, a memory-image transfer) that the
// readers, the target access layer and the progress display share: how far the transfer has
// come, and the cancel flag that ESC sets.
//
// The readers count what they read (CountTransferredBytes) and obey DownloadCancelled: once it
// is set, no more bytes are read and every reader returns at once. The raw block transfers of
// the target access layer do nothing while it is set. The display itself (console percentage
// or dialog) belongs to the load command; it installs its percentage into ProgressDisplay.
#pragma once
#include <cstdint>

#include "engine/window_records.h"
#include "symbols/readers/progress_facade.h"

// Progress (ProgressState: engine/window_records.h) and DownloadCancelled, which the progress
// dialog reads and sets: symbols/readers/progress_facade.h.

// The display's percentage (ProgressPercent of the load command): shows p and returns 1 when
// the transfer has been cancelled, else 0. The default shows nothing and answers from
// DownloadCancelled.
struct ProgressDisplayHooks {
  int (*percent)(int p);
};
extern ProgressDisplayHooks ProgressDisplay;
void ResetProgressDisplay();

// The percentage of `done` out of `total`: done * 100 / total below a total of 100 bytes,
// else done / (total / 100), never above 100. False when there is none to show: an empty
// total, or (from 100 bytes on) once done has reached the total.
bool TransferPercent(int64_t done, int64_t total, int* percent);

// Adds `bytes` to Progress.done and shows the new percentage (nothing once cancelled).
void CountTransferredBytes(uint32_t bytes);

// Every word of the transfer back to its start (a new engine, tests).
void ResetTransferProgress();
