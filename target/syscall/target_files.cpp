// The host file service of the target system calls: create, open, close, read, write and seek
// on a table of 16 open files. The target sees slot numbers 1 to 16, never host descriptors;
// every request checks the number it is given. The debugger's own files are never opened.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine/coroutine.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "platform/host_files.h"
#include "platform/text_encoding.h"
#include "target/access/config_file.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"
#include "target/link/link_log.h"
#include "target/syscall/confined_files.h"
#include "target/syscall/syscall_memory.h"
#include "target/syscall/system_call.h"

uint16_t TargetFileCount = 0;

namespace {

constexpr int kFreeSlot = -1;
constexpr int32_t kCloseAll = -1;
constexpr int32_t kCloseFailed = 0;
constexpr int32_t kCloseDone = 1;
// The most bytes one read or write request can report: its count comes back in r2 as a signed
// value, whose negative half means failure.
constexpr uint32_t kTransferLimit = 0x7FFFFFFF;

int g_slots[kTargetFileSlots] = {kFreeSlot, kFreeSlot, kFreeSlot, kFreeSlot, kFreeSlot, kFreeSlot,
                                 kFreeSlot, kFreeSlot, kFreeSlot, kFreeSlot, kFreeSlot, kFreeSlot,
                                 kFreeSlot, kFreeSlot, kFreeSlot, kFreeSlot};
std::string g_root;

// The descriptor behind a target handle, or -1 for any value that names no open file.
int SlotDescriptor(uint32_t handle) {
  if (handle < 1 || handle > kTargetFileSlots) return -1;
  return g_slots[handle - 1];
}

int32_t TakeSlot(int fd) {
  for (int i = 0; i < kTargetFileSlots; ++i) {
    if (g_slots[i] != kFreeSlot) continue;
    g_slots[i] = fd;
    ++TargetFileCount;
    return i + 1;
  }
  ConfinedClose(fd);
  return kSyscallFailure;
}

bool TableFull() { return TargetFileCount >= kTargetFileSlots; }

// The files the debugger keeps in its working folder under fixed names: the board
// configuration, the state file, the front end's project file, the memo, the link logs, the
// start-up macro file and the I/O register definitions (read from the program's folder, which
// the run set-up may share).
const char* const kDebuggerFileNames[] = {
    kConfigFileName, kStateFileName, "ZVNZ850UZO1C.JPJ", kMemoFileName,
    kLinkLogName,    kErrorLogName,  "init.mcr",         "ZVNZ850UZO1.IO",
};

// The file service never opens (nor creates) one of the debugger's own files: a target program
// that truncated the configuration file would leave the next start without a memory map. Those
// with fixed names are looked for in the working folder, those named at run time (macro files,
// the key record and replay file) wherever they are; names compare in either case, as the
// debugger itself finds them.
bool IsDebuggerOwnFile(int directory_fd, const std::string& component) {
  struct stat dir {};
  struct stat working {};
  if (fstat(directory_fd, &dir) != 0 || stat(".", &working) != 0) return true;
  if (dir.st_dev == working.st_dev && dir.st_ino == working.st_ino) {
    for (const char* own : kDebuggerFileNames)
      if (vplatform::Cp932EqualIgnoringCase(own, component)) return true;
  }
  return vplatform::HostIsNotedOwnFile(directory_fd, component);
}

// An ESC typed during a long transfer ends it; the ESC stays for the run control.
bool EscapeTyped() {
  if (!EngineActive || PeekKey() != kEsc) return false;
  StopRequest = 1;
  return true;
}

int32_t CreateFile(uint32_t name_address) {
  if (TableFull()) return kSyscallFailure;
  std::string name;
  if (!ReadTargetName(name_address, &name)) return kSyscallFailure;
  ConfinedOpenRequest request;
  request.write = true;
  request.write_only = true;
  request.create = true;
  request.truncate = true;
  int fd = ConfinedOpen(g_root, name, request, IsDebuggerOwnFile);
  if (fd < 0) return kSyscallFailure;
  return TakeSlot(fd);
}

int32_t OpenFile(uint32_t name_address, uint32_t flags) {
  if (TableFull()) return kSyscallFailure;
  std::string name;
  if (!ReadTargetName(name_address, &name)) return kSyscallFailure;
  ConfinedOpenRequest request;
  request.write = (flags & kSyscallOpenAccessMask) != 0;
  if (flags & kSyscallOpenCreate) {
    request.create = true;
    request.exclusive = (flags & kSyscallOpenExclusive) != 0;
    request.truncate = !request.exclusive && (flags & kSyscallOpenTruncate) && request.write;
  } else {
    request.truncate = (flags & kSyscallOpenTruncate) && request.write;
  }
  int fd = ConfinedOpen(g_root, name, request, IsDebuggerOwnFile);
  if (fd < 0) return kSyscallFailure;
  if ((flags & kSyscallOpenAppend) && request.write && ConfinedSeek(fd, 0, 2) < 0) {
    ConfinedClose(fd);
    return kSyscallFailure;
  }
  return TakeSlot(fd);
}

int32_t CloseOne(uint32_t handle) {
  int fd = SlotDescriptor(handle);
  if (fd < 0) return kCloseFailed;
  g_slots[handle - 1] = kFreeSlot;
  --TargetFileCount;
  return ConfinedClose(fd) == 0 ? kCloseDone : kCloseFailed;
}

int32_t ReadFile(uint32_t handle, uint32_t buffer, uint32_t count) {
  int fd = SlotDescriptor(handle);
  if (fd < 0) return kSyscallFailure;
  if (count == 0) return 0;
  if (count > kTransferLimit) count = kTransferLimit;
  static uint8_t piece[kSyscallPieceBytes];
  uint32_t total = 0;
  while (total < count) {
    uint32_t want = count - total < kSyscallPieceBytes ? count - total : kSyscallPieceBytes;
    int64_t got = ConfinedRead(fd, piece, want);
    if (got < 0) return kSyscallFailure;
    if (got == 0) break;
    if (!WriteTargetChecked(buffer + total, piece, static_cast<uint32_t>(got)))
      return kSyscallFailure;
    total += static_cast<uint32_t>(got);
    if (EscapeTyped()) break;
  }
  return static_cast<int32_t>(total);
}

int32_t WriteFile(uint32_t handle, uint32_t buffer, uint32_t count) {
  int fd = SlotDescriptor(handle);
  if (fd < 0) return kSyscallFailure;
  if (count > kTransferLimit) count = kTransferLimit;
  static uint8_t piece[kSyscallPieceBytes];
  uint32_t total = 0;
  while (total < count) {
    uint32_t want = count - total < kSyscallPieceBytes ? count - total : kSyscallPieceBytes;
    if (!ReadTargetChecked(buffer + total, piece, want)) return kSyscallFailure;
    int64_t put = ConfinedWrite(fd, piece, want);
    if (put < 0) return kSyscallFailure;
    total += static_cast<uint32_t>(put);
    // A write that took nothing (or less) without failing ends the request.
    if (static_cast<uint32_t>(put) < want) break;
    if (EscapeTyped()) break;
  }
  return static_cast<int32_t>(total);
}

int32_t SeekFile(uint32_t handle, uint32_t offset, uint32_t origin) {
  int fd = SlotDescriptor(handle);
  if (fd < 0 || origin > 2) return kSyscallFailure;
  int64_t position = ConfinedSeek(fd, static_cast<int32_t>(offset), static_cast<int>(origin));
  if (position < 0 || position > 0x7FFFFFFF) return kSyscallFailure;
  return static_cast<int32_t>(position);
}

}  // namespace

int32_t TargetFileService(uint32_t request, uint32_t block) {
  uint32_t p[3];
  for (int i = 0; i < 3; ++i) {
    if (!ReadTargetWordChecked(block + 4u * static_cast<uint32_t>(i), &p[i]))
      return request == kSyscallClose ? kCloseFailed : kSyscallFailure;
  }
  switch (request) {
    case kSyscallCreate: return CreateFile(p[0]);
    case kSyscallOpen: return OpenFile(p[0], p[1]);
    case kSyscallClose:
      if (static_cast<int32_t>(p[0]) == kCloseAll) {
        CloseTargetFiles();
        return kCloseDone;
      }
      return CloseOne(p[0]);
    case kSyscallRead: return ReadFile(p[0], p[1], p[2]);
    case kSyscallWrite: return WriteFile(p[0], p[1], p[2]);
    case kSyscallSeek: return SeekFile(p[0], p[1], p[2]);
    default: return kSyscallFailure;
  }
}

void CloseTargetFiles() {
  for (int& fd : g_slots) {
    if (fd != kFreeSlot) ConfinedClose(fd);
    fd = kFreeSlot;
  }
  TargetFileCount = 0;
}

void SetSyscallFileDirectory(const std::string& directory) { g_root = directory; }
const std::string& SyscallFileDirectory() { return g_root; }
