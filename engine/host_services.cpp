// Host services of the engine over the platform layer.
#include "engine/host_services.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/shared_buffers.h"
#include "platform/clock.h"
#include "platform/host_files.h"

extern char** environ;

void* AllocHostMemory(size_t bytes) {
  void* block = std::calloc(1, bytes ? bytes : 1);
  if (!block) {
    ShowErrorBox(0, "WINDOWS ERROR Memory full");
    // The engine must not go on without its block.
    AbortToRetmain();
  }
  return block;
}

void FreeHostMemory(void* block) { std::free(block); }

int32_t OpenHostFile(const char* name, int mode) {
  if (!name) return -1;
  return vplatform::HostOpenFile(name, mode);
}

int32_t CreateNewFile(const char* name) {
  if (!name) return -1;
  return vplatform::HostCreateFile(name);
}

int32_t CloseFile(int32_t handle) { return vplatform::HostCloseFile(handle); }

int32_t RemoveFile(const char* name) { return name ? vplatform::HostRemoveFile(name) : -1; }

int32_t ReadFileBytes(int32_t handle, void* buffer, uint32_t count) {
  long n = vplatform::HostReadFile(handle, buffer, count);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

int32_t WriteFileBytes(int32_t handle, const void* buffer, uint32_t count) {
  long n = vplatform::HostWriteFile(handle, buffer, count);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

int32_t SeekFile(int32_t handle, int32_t distance, int origin) {
  int64_t pos = vplatform::HostSeekFile(handle, distance, origin);
  return pos < 0 || pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

uint32_t TickCount() { return vplatform::CurrentClock().NowMs(); }

void DelayMs(uint16_t ms) { vplatform::CurrentClock().SleepMs(ms); }

int ChangeDirectory(const char* path) {
  if (!path) return -1;
  return chdir(vplatform::ResolveHostPath(path).c_str()) == 0 ? 0 : -1;
}

int GetWorkingDirectory(char* buffer) {
  if (getcwd(buffer, 256) == nullptr) {
    buffer[0] = '\0';
    return -1;
  }
  return 0;
}

char** GetEnvironmentBlock() { return environ; }

namespace {
bool g_lap_reference_set = false;
uint32_t g_lap_reference = 0;  // milliseconds since midnight
}  // namespace

void PrintTimeStamp(int restart) {
  uint32_t now = vplatform::CurrentClock().MsSinceMidnight();
  if (restart || !g_lap_reference_set) {
    g_lap_reference = now;
    g_lap_reference_set = true;
  }
  // A lap across midnight counts on into the next day instead of going negative.
  uint32_t lap = now >= g_lap_reference ? now - g_lap_reference : now + 86400000u - g_lap_reference;
  ConsolePrintf("\n%02u:%02u:%02u.%03u", now / 3600000u, now / 60000u % 60u, now / 1000u % 60u,
                now % 1000u);
  ConsolePrintf("  (LapTime= %u.%03u sec)", lap / 1000u, lap % 1000u);
}

void SetPendingInput(const char* text, int activate) {
  CopyText(PendingInputBuffer, kPendingInputBufferSize, text ? text : "");
  if (activate) PendingInput = PendingInputBuffer;
}

int ExtraRegisterGroupHook() { return 1; }
int CoprocessorRegisterHook() { return 1; }
