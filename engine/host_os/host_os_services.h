// The OS half of the engine's host services: memory blocks, files, time, the working directory
// and the environment, over the platform layer and nothing else.
//
// It is a leaf library (vantrel_host_os) below the link and the engine, so the link can use
// files and time without reaching the engine. File handles are small table indexes (never 0,
// never raw descriptors); -1 means failure and callers that keep handles in 16-bit words test
// for 0xFFFF. Time comes from the installed host clock, so tests run on virtual time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/host_os/host_os_facade.h"

// A zeroed block. When the OS has none, the installed memory-full handler runs and must not
// return (the engine's shows its error box and leaves for the restart point); without one the
// process ends with a message on standard error.
void* AllocHostMemory(size_t bytes);
void FreeHostMemory(void* block);
using HostMemoryFullHandler = void (*)();
void SetHostMemoryFullHandler(HostMemoryFullHandler handler);

// mode: 0 read (others may read), 1 write, 2 read and write; other modes fail.
int32_t OpenHostFile(const char* name, int mode);
int32_t CreateNewFile(const char* name);
// A new file that replaces `name` when it is closed after every write succeeded; after a
// failure the old file stays as it was (the host file layer's replacements).
int32_t CreateReplacementFile(const char* name);
// 0, or -1 when the close failed or a replacement could not take its file's place.
int32_t CloseFile(int32_t handle);
// Closes a file; a replacement is dropped and the old file kept.
int32_t DiscardFile(int32_t handle);
int32_t RemoveFile(const char* name);
// A file the debugger reads or writes under a name given at run time (a macro file, the key
// record or replay file): the target program's file service must not reach it.
void NoteOwnFile(const char* name);
int32_t ReadFileBytes(int32_t handle, void* buffer, uint32_t count);
// Writes the whole count (never cut to 16 bits); returns it or -1.
int32_t WriteFileBytes(int32_t handle, const void* buffer, uint32_t count);
// origin 0 start, 1 current, 2 end; returns the new position or -1.
int32_t SeekFile(int32_t handle, int32_t distance, int origin);

uint32_t TickCount();
void DelayMs(uint16_t ms);

int ChangeDirectory(const char* path);
// GetWorkingDirectory: engine/host_os/host_os_facade.h.
char** GetEnvironmentBlock();
