// libFuzzer target: arbitrary monitor replies to the link. The eight driver entry points are
// replaced by a line whose received bytes are the fuzzer's input (everything the host sends is
// accepted), and the link connects, loads the register cache, steps, reads memory and answers
// the identity command over it. The link must neither crash nor write past its tables, and
// every call must come back (time-outs run on a virtual clock).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/settings/command_phase.h"
#include "engine/host_os/host_os_services.h"
#include "engine/settings/settings.h"
#include "engine/settings/version.h"
#include "platform/clock.h"
#include "platform/driver/common_driver.h"
#include "target/link/driver_api.h"
#include "target/link/link_commands.h"
#include "target/link/link_primitives.h"
#include "target/link/link_state.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_at = 0;
vplatform::VirtualClock* g_clock = nullptr;

}  // namespace

// The fuzzed line.
extern "C" {
int32_t TvxOpenCommonDriver(int32_t, int32_t) { return 0; }
int32_t TvxCloseCommonDriver(void) { return 0; }
int32_t TvxPutCharCommonDriver(int32_t) { return 0; }
int32_t TvxPutBlockCommonDriver(const uint8_t*, uint32_t) { return 0; }
int32_t TvxGetCharCommonDriver(uint8_t* byte, uint32_t timeout_ms) {
  if (g_at >= g_size) {
    g_clock->Advance(timeout_ms);
    return kDriverReceiveTimeout;
  }
  *byte = g_data[g_at++];
  return 0;
}
int32_t TvxGetBlockCommonDriver(uint8_t* buffer, uint32_t length, uint32_t timeout_ms) {
  if (g_size - g_at < length) {
    g_at = g_size;
    g_clock->Advance(timeout_ms);
    return kDriverReceiveTimeout;
  }
  std::memcpy(buffer, g_data + g_at, length);
  g_at += length;
  return 0;
}
int32_t TvxGetCheckCommonDriver(void) {
  g_clock->Advance(1);
  return static_cast<int32_t>(g_size - g_at);
}
int32_t TvxSendBreakCommonDriver(void) { return 0; }
// The line keeps no clock of its own: the link's fixed waits pass on the host clock, as before.
int32_t TvxPassTimeCommonDriver(uint32_t) { return 0; }
void TvxSetWaitTurnCommonDriver(void (*)(void)) {}
}

// The few engine services the link uses, without files.
uint32_t TickCount() { return vplatform::CurrentClock().NowMs(); }
void DelayMs(uint16_t ms) { vplatform::CurrentClock().SleepMs(ms); }
int32_t OpenHostFile(const char*, int) { return -1; }
int32_t CreateNewFile(const char*) { return -1; }
int32_t CloseFile(int32_t) { return -1; }
int32_t RemoveFile(const char*) { return -1; }
int32_t WriteFileBytes(int32_t, const void*, uint32_t) { return -1; }
int32_t SeekFile(int32_t, int32_t, int) { return -1; }
EngineSettingsType EngineSettings;  // LinkPort 1, LinkBaud 96
uint16_t CommandPhase = 0;
VersionTextsType VersionTexts = {};
void LoadVersionTexts() {}
std::string_view DriverStringResource(unsigned) { return "text"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vplatform::VirtualClock clock;
  static vplatform::ScopedClock installed(&clock);
  g_clock = &clock;
  g_data = data;
  g_size = size;
  g_at = 0;
  ResetLinkState();
  DriverOpen = 1;
  LinkState.InitCalled = 1;
  TvxInit(1);  // full connect, tables cleared, register cache loaded
  char reply[kTvxCommandBufferSize] = "\r";
  TvxCommand(1, reply, 1);
  TvxAccessRecord record{0, 0, LinkRegisterCache[kLinkPcSlot].value + 2};
  TvxSetBreakpoint(1, &record);
  TvxStep(1);
  uint8_t buffer[40];
  uint32_t length = sizeof buffer;
  TvxAccessRecord memory{4, 0, 0x00100001};
  TvxReadMemory(1, &memory, &length, buffer);
  TvxRun(1);
  uint16_t state = 0;
  TvxInfo(1, &state);
  uint32_t status = 0;
  TvxGetBreakStatus(1, &status);
  TvxBreak(1);
  TvxReset(1);
  return 0;
}
