// Host file layer under the engine's file services.
//
// Handles given to engine code are small indexes into a table of this layer, never 0 and never
// raw descriptors, so that a stale or forged handle can be checked and cannot reach a descriptor
// the process reused. Names may use '\' as a separator (a CP932 trail byte 0x5C is part of its
// character, not a separator), and a name that is not found as written is looked up
// case-insensitively, component by component, since the system's names were written for a
// case-insensitive file system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vplatform {

constexpr int kMaxHostFiles = 64;

// Maps a system file name to a host path ('\' to '/', case-insensitive fallback).
// With `for_create`, only the directory part must exist; the last component is kept as written
// unless a file of that name in another case already exists.
std::string ResolveHostPath(const std::string& name, bool for_create = false);

// Replacements: a file the system rewrites is written to a new file of its own in the same
// directory, which takes the old file's place only when it is complete. HostCloseFile then
// flushes it to the disk, closes it and renames it over the old file; after a failed write,
// seek, flush or close it is removed instead and the old file stays as it was.

// A replacement's own file is named "<file>.<process id>.<serial>.tmp". One that a process left
// behind when it was killed in the middle of a write is removed by the next replacement of that
// file, and by HostRemoveStaleReplacements, which the program calls at its start for the files
// it saves.

// Opens an existing file: mode 0 read, 1 write, 2 read and write. Returns a handle >= 1 or -1.
int HostOpenFile(const std::string& name, int mode);
// Creates or truncates a file for reading and writing. Returns a handle >= 1 or -1.
int HostCreateFile(const std::string& name);
// Creates a file only when no file of that name exists. Returns a handle >= 1 or -1.
int HostCreateExclusive(const std::string& name);
// Creates a replacement for `name` (see above), open for reading and writing; a name that is
// not a regular file (a device, a pipe) is opened as it is instead. Returns a handle >= 1 or -1.
int HostCreateReplacement(const std::string& name);
// Removes the replacements' files of `name` whose process no longer runs (another running
// program's are its own); returns how many were removed.
int HostRemoveStaleReplacements(const std::string& name);
// Closes a file. A replacement takes the old file's place; 0, or -1 when it could not (the old
// file is then kept) or when the close failed.
int HostCloseFile(int handle);
// Closes a file; a replacement is removed without taking the old file's place.
int HostDiscardFile(int handle);
// Returns the bytes read (0 at the end) or -1.
long HostReadFile(int handle, void* buffer, size_t count);
// Writes all `count` bytes; returns count or -1.
long HostWriteFile(int handle, const void* buffer, size_t count);
// Returns the new position or -1. origin: 0 start, 1 current, 2 end.
int64_t HostSeekFile(int handle, int64_t distance, int origin);
int HostRemoveFile(const std::string& name);
// Atomically replaces `to` with `from`. Returns 0 or -1.
int HostRenameFile(const std::string& from, const std::string& to);
bool HostFileExists(const std::string& name);
// True when the handle names an open file of this layer.
bool HostHandleValid(int handle);

// Writes `data` to `name` through a replacement, so a failure in the middle leaves the old file
// as it was. Returns 0 or -1.
int HostWriteFileAtomically(const std::string& name, const void* data, size_t size);
// The same, except that a regular file that already holds exactly `data` is left untouched:
// nothing is written or flushed, and the result is 0 when a replacement of it could be made
// there (one is made and removed again), -1 when the folder refuses it.
int HostWriteChangedFileAtomically(const std::string& name, const void* data, size_t size);

// The debugger's own files that it names at run time (macro files it reads, the key record and
// replay file): the target program's file service must not reach them. Each is kept as its
// directory and its last name component; the table holds the newest kMaxOwnFiles.
constexpr int kMaxOwnFiles = 32;
void HostNoteOwnFile(const std::string& name);
// The folder of the running program file (/proc/self/exe) with its '/'; "" when unknown.
std::string RunningProgramDirectory();
// True when `component` in the directory open as `directory_fd` is a noted file, the names
// compared with ASCII letters in either case.
bool HostIsNotedOwnFile(int directory_fd, const std::string& component);
void HostForgetOwnFiles();

// Test seam: the next write, flush or close of a file of this layer fails, once, as a full disk
// or a failing device would make it fail.
enum class HostFileFault { kNone, kWrite, kFlush, kClose };
void InjectHostFileFault(HostFileFault fault);

// Test seam of the crash tests: the process ends itself with SIGKILL, as a kill from outside
// would end it, at a chosen moment of its next replacement of a file whose last name component
// is `component` (ASCII letters in either case). A `point` of kCrashAfterBytes ends it once
// `bytes` bytes are in the new file (0: the new file exists and holds nothing yet); kCrashSynced
// once the new file is complete, flushed to the disk and closed, before its rename;
// kCrashRenamed just after the rename. The replacement watched is the first of that name that
// the process makes from then on: one that completes without reaching the point disarms it.
// The programs take the point from the environment variable VANTREL_CRASH_POINT,
// "<component>@<bytes>", "<component>@synced" or "<component>@renamed", read at their first
// replacement; ArmHostCrashPoint arms it directly (an empty component disarms it).
enum class HostCrashPoint { kAfterBytes, kSynced, kRenamed };
constexpr const char* kCrashPointVariable = "VANTREL_CRASH_POINT";
void ArmHostCrashPoint(const std::string& component, HostCrashPoint point, uint64_t bytes = 0);
// Arms the point a VANTREL_CRASH_POINT text names; false (and nothing armed) when the text
// names none.
bool ArmHostCrashPointFrom(const std::string& text);

}  // namespace vplatform
