// Host services used by all engine code: memory blocks, files, time, directory, environment.
//
// File handles are small table indexes (never 0, never raw descriptors); -1 means failure and
// callers that keep handles in 16-bit words test for 0xFFFF. Time comes from the installed host
// clock, so tests run on virtual time.
#pragma once
#include <cstddef>
#include <cstdint>

void* AllocHostMemory(size_t bytes);
void FreeHostMemory(void* block);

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
// Fills a 256-byte buffer; -1 (and an empty buffer) when the path does not fit.
int GetWorkingDirectory(char* buffer);
char** GetEnvironmentBlock();

// TIME: prints the local time and the lap time since the reference point; a nonzero
// `restart` (TIME CLR) sets the reference point to now.
void PrintTimeStamp(int restart);

// Copies at most 1023 characters into PendingInputBuffer; with `activate` the engine then reads
// them as typed keys.
void SetPendingInput(const char* text, int activate);

// Small services for the window side.
// "(name)" for a value in a register, else "(@%08lx)" with its address.
void FormatValueLocation(char* buffer, size_t size);
// The file name of source module n, its last path component with -XGX; "" when none.
void GetSourceModuleName(int module, char* buffer, size_t size);
// Kind 0 the function, 1 the module holding the PC: the name goes into MessageText and
// range receives {start, size}. 1, or 0 when nothing holds the PC.
int GetPcContext(int kind, uint32_t range[2]);
// The code pane's scroll position in per mille.
uint16_t GetCodeScrollPosition();
// With a text: keeps a copy as the saved breakpoint text and returns it. Without: the saved
// text, built from the breakpoint list.
const char* BreakpointSectionText(const char* text);

// Register-group hooks of the R and NDP commands: no extra group on this board.
int ExtraRegisterGroupHook();
int CoprocessorRegisterHook();
