// The shared words of a transfer in progress and the percentage arithmetic of its display.
#include "symbols/readers/transfer_progress.h"

#include <algorithm>

namespace {

// Counts the bytes of a transfer, turns the count into a percentage and hands it to an installable
// display hook, whose nonzero answer sets the shared cancel flag that stops further counting.
constexpr int kFullPercent = 100;

int NoDisplay(int) { return DownloadCancelled ? 1 : 0; }

}  // namespace

ProgressState Progress = {0, 0, kProgressOff, 0};
uint16_t DownloadCancelled = 0;
ProgressDisplayHooks ProgressDisplay = {NoDisplay};

void ResetProgressDisplay() { ProgressDisplay.percent = NoDisplay; }

bool TransferPercent(int64_t done, int64_t total, int* percent) {
  if (total <= 0 || done < 0) return false;
  int64_t p;
  if (total < kFullPercent) {
    p = done * kFullPercent / total;
  } else {
    if (done >= total) return false;
    // The coarse divisor can overshoot: with a total of 250 it is 2, so 249 bytes give 124, which
    // the cap below brings to 100.
    p = done / (total / kFullPercent);
  }
  *percent = static_cast<int>(std::min<int64_t>(p, kFullPercent));
  return true;
}

void CountTransferredBytes(uint32_t bytes) {
  if (DownloadCancelled) return;
  // Summed in 64 bits and held at INT32_MAX, so the count cannot wrap to a negative value.
  int64_t done = std::min<int64_t>(int64_t{Progress.done} + bytes, INT32_MAX);
  Progress.done = static_cast<int32_t>(done);
  int percent = 0;
  if (TransferPercent(Progress.done, Progress.total, &percent) && ProgressDisplay.percent(percent))
    DownloadCancelled = 1;
}

void ResetTransferProgress() {
  Progress = {0, 0, kProgressOff, 0};
  DownloadCancelled = 0;
  ResetProgressDisplay();
}
