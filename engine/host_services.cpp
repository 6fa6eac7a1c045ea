// Host services of the engine over the platform layer.
#include "engine/host_services.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/settings.h"
#include "engine/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "engine/engine_printf.h"
#include "engine/symbol_services.h"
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

void FormatValueLocation(char* buffer, size_t size) {
  int number = 0;
  uint32_t address = 0;
  const char* name = nullptr;
  if (Symbols.LastValueInRegister(&number, &address)) name = Symbols.RegisterNameOf(number);
  if (name)
    EngineSprintf(buffer, size, "(%s)", name);
  else
    EngineSprintf(buffer, size, "(@%08lx)", address);
}

void GetSourceModuleName(int module, char* buffer, size_t size) {
  std::string name;
  if (!Symbols.SourceModuleFileName(module, &name)) name.clear();
  if (StripModulePaths) {
    size_t cut = name.find_last_of("/\\:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
  }
  CopyText(buffer, size, name.c_str());
}

int GetPcContext(int kind, uint32_t range[2]) {
  std::string name;
  uint32_t start = 0;
  uint32_t length = 0;
  if (!Symbols.PcContextRange(kind, &name, &start, &length)) return 0;
  CopyText(MessageText, sizeof MessageText, name.c_str());
  range[0] = start;
  range[1] = length;
  return 1;
}

uint16_t GetCodeScrollPosition() { return CodePane.ScrollPosition(); }

namespace {
std::string g_breakpoint_section;
}  // namespace

const char* BreakpointSectionText(const char* text) {
  if (text && *text)
    g_breakpoint_section = text;
  else
    g_breakpoint_section = Hooks.BreakpointListText();
  return g_breakpoint_section.c_str();
}

int ExtraRegisterGroupHook() { return 1; }
int CoprocessorRegisterHook() { return 1; }
