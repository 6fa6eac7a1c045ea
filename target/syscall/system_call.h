// Target system calls: a program on the board uses the debugger as its console and file system.
//
// The program calls an entry routine (the symbol "tolvo_syscall", or the address SYSC names)
// with a request word in r1 (0xFE00 | request code) and an argument in r2. The debugger keeps a
// break instruction of its own there (a kind-128 breakpoint), serves the request when the target
// stops at it, puts the result into r2 and lets the target go on 2 bytes further, without the
// user seeing a stop. The entry routine must begin with a 16-bit zero (the no-operation
// instruction) that the break instruction replaces.
//
// The host files the program names are confined to one directory (the working directory unless
// SetSyscallFileDirectory named another): absolute names and ".." are refused, symbolic links
// are not followed, and only regular files are opened. The debugger's own files (its
// configuration, state, project and memo files, the link logs, init.mcr, the macro files it
// read and the key record or replay file) are refused. The handles the program sees are slot
// numbers of the 16-entry open-file table, checked on every call.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int kTargetFileSlots = 16;
inline constexpr uint32_t kSyscallRequestMask = 0xFF00;
inline constexpr uint32_t kSyscallRequestTag = 0xFE00;
inline constexpr uint32_t kSyscallPieceBytes = 4096;   // one read or write piece
inline constexpr uint32_t kSyscallNameSize = 4096;     // a file name and its NUL
inline constexpr uint32_t kSyscallStringLimit = 4096;  // bytes of one put-string request
inline constexpr int32_t kSyscallFailure = -1;

// Request codes (the low byte of r1).
enum SyscallRequest : uint32_t {
  kSyscallPutChar = 0,
  kSyscallGetChar = 1,
  kSyscallPutString = 2,
  kSyscallCreate = 3,
  kSyscallOpen = 4,
  kSyscallClose = 5,
  kSyscallRead = 6,
  kSyscallWrite = 7,
  kSyscallSeek = 8,
};

// Open flags of request 4 (p1) and the share bit of requests 3 (p1) and 4 (p2).
inline constexpr uint32_t kSyscallOpenAccessMask = 3;
inline constexpr uint32_t kSyscallOpenAppend = 0x8;
inline constexpr uint32_t kSyscallOpenCreate = 0x100;
inline constexpr uint32_t kSyscallOpenTruncate = 0x200;
inline constexpr uint32_t kSyscallOpenExclusive = 0x400;

// Address of the entry routine, 0 when none.
extern uint32_t SyscallEntryPoint;
// Open files of the target program (slots in use).
extern uint16_t TargetFileCount;

// Serves a stop at the entry point. 1 served: the target may go on (the run control restarts it
// in mode 3); 0 not a served call (a normal stop).
int SystemCallService();
// Requests 3 to 8 on the parameter block at `block`: the result for r2.
int32_t TargetFileService(uint32_t request, uint32_t block);
// Closes every file the target program opened.
void CloseTargetFiles();

// The directory the target's file names resolve in; empty: the working directory.
void SetSyscallFileDirectory(const std::string& directory);
const std::string& SyscallFileDirectory();

// A program load: the entry becomes the address of "tolvo_syscall" when the program has the
// symbol; without it the entry of the earlier program is dropped (its address means nothing in
// the new program).
void UpdateSyscallEntryAfterLoad(bool has_symbol, uint32_t address);
// INIT: the entry is forgotten (the reconnect has cleared the driver's break tables).
void ClearSyscallEntryPoint();
// Before a go: drops an entry whose first half-word is no longer 0 (another program is in
// memory), so that no break instruction is planted into it, and says so on the console (SYSC's
// text for such an address, then SYSC's report). 1 when it was dropped.
int CheckSyscallEntryBeforeRun();

// SYSC [address | OFF].
void SyscallCommand();
// SYSC OFF: no system-call entry any more (its breakpoint removed), the run mode idle.
void SwitchSyscallEntryOff();
// Installs SYSC in the interpreter's table.
void InstallSyscallCommands();

// Every system-call word back to its start; open files are closed (tests, a new engine).
void ResetSystemCalls();
