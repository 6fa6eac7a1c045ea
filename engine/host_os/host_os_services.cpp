// The OS half of the host services over the platform layer (files, clock, memory).
#include "engine/host_os/host_os_services.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/host_files.h"

// Thin adapters that give the engine simple calls over vplatform and the C library. Reads, writes
// and seeks go to the host file layer and have their results narrowed to 32 bits, with -1 for
// failure; time comes from whatever clock is current at the call. The only state kept here is the
// memory-full handler, which has to be set before an allocation fails to be of use.
extern char** environ;

namespace {
HostMemoryFullHandler g_memory_full = nullptr;
}  // namespace

void SetHostMemoryFullHandler(HostMemoryFullHandler handler) { g_memory_full = handler; }

void* AllocHostMemory(size_t bytes) {
  // A request for 0 bytes becomes 1, because calloc may answer a zero size with null, which would
  // be taken for full memory.
  void* block = std::calloc(1, bytes ? bytes : 1);
  if (!block) {
    if (g_memory_full) g_memory_full();
    // No handler, or one that returned: nothing can go on without the block.
    std::fputs("WINDOWS ERROR Memory full\n", stderr);
    std::abort();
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

int32_t CreateReplacementFile(const char* name) {
  if (!name) return -1;
  return vplatform::HostCreateReplacement(name);
}

int32_t CloseFile(int32_t handle) { return vplatform::HostCloseFile(handle); }

int32_t DiscardFile(int32_t handle) { return vplatform::HostDiscardFile(handle); }

void NoteOwnFile(const char* name) {
  if (name && *name) vplatform::HostNoteOwnFile(name);
}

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
  // A position above INT32_MAX does not fit the return type, so it is reported as -1 like a failed
  // seek.
  return pos < 0 || pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

uint32_t TickCount() { return vplatform::CurrentClock().NowMs(); }

void DelayMs(uint16_t ms) { vplatform::CurrentClock().SleepMs(ms); }

int ChangeDirectory(const char* path) {
  if (!path) return -1;
  return chdir(vplatform::ResolveHostPath(path).c_str()) == 0 ? 0 : -1;
}

int GetWorkingDirectory(char* buffer) {
  // The 256 bytes include the terminating NUL, so the longest path that fits has 255 characters.
  // After a failure getcwd leaves the contents undefined, hence the explicit empty string.
  if (getcwd(buffer, 256) == nullptr) {
    buffer[0] = '\0';
    return -1;
  }
  return 0;
}

char** GetEnvironmentBlock() { return environ; }
