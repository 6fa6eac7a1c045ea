// Host files for the target program's file requests, confined to one directory.
//
// A name from the target is untrusted: it resolves inside the root directory only. Absolute
// names, drive prefixes and ".." components are refused; every component is opened without
// following symbolic links, so a link cannot lead out of the root; only regular files are
// opened (a FIFO or a device never is). '\' separates components as '/' does; names are walked
// as CP932 characters, so the trail byte 0x5C of a double-byte character separates nothing.
#pragma once
#include <cstdint>
#include <string>

struct ConfinedOpenRequest {
  bool write = false;       // read and write access (else read only)
  bool write_only = false;  // write access without read access
  bool create = false;      // a missing file is created
  bool exclusive = false;   // with create: the file must not exist
  bool truncate = false;    // an existing file is emptied (only with write access)
  bool must_exist = true;   // without create
};

// Names a caller keeps for itself: true refuses the last component `component` of a name in the
// directory open as `directory_fd`.
using ConfinedNameFilter = bool (*)(int directory_fd, const std::string& component);

// The root: `root` itself, or the working directory when it is empty. Returns a host
// descriptor (>= 0) or -1. The descriptor stays inside the file service. A name that
// `refused_name` refuses is not opened (nor created).
int ConfinedOpen(const std::string& root, const std::string& name,
                 const ConfinedOpenRequest& request, ConfinedNameFilter refused_name = nullptr);
// True when `name` would be refused before any directory is looked at (absolute, "..", empty).
bool ConfinedNameRefused(const std::string& name);

int ConfinedClose(int fd);
// The bytes read (0 at the end) or -1.
int64_t ConfinedRead(int fd, void* buffer, uint32_t count);
// The bytes written (all of them, or fewer only when the file cannot take more) or -1.
int64_t ConfinedWrite(int fd, const void* data, uint32_t count);
// origin 0 start, 1 current, 2 end. The new position or -1.
int64_t ConfinedSeek(int fd, int64_t distance, int origin);
