// The readers' download sink (symbols/readers/download_sink.h).
#include "symbols/readers/download_sink.h"

namespace {

void WriteNothing(const uint8_t*, uint32_t, uint16_t) {}
bool NoAddressInRange(uint32_t) { return false; }

}  // namespace

// Both pointers start on real functions, so a reader can call through them before any services are
// installed.
DownloadSinkServices DownloadSink = {WriteNothing, NoAddressInRange};

void ResetDownloadSink() { DownloadSink = {WriteNothing, NoAddressInRange}; }
