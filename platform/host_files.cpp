// Host file layer: the handle table, the name mapping, replacements and their crash point.
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"

namespace vplatform {
namespace {

// One open file. A replacement also knows the file it is to replace and whether every write so
// far succeeded.
struct HostFileSlot {
  int fd = -1;
  bool replacement = false;
  bool failed = false;
  int failed_errno = 0;  // why the first failed write or seek failed
  // The replacement the crash point watches, and the bytes written into it so far.
  bool crash_watched = false;
  uint64_t written = 0;
  std::string final_path;
  std::string temp_path;
};

std::array<HostFileSlot, kMaxHostFiles> g_files;
HostFileFault g_fault = HostFileFault::kNone;
unsigned g_replacement_serial = 0;

// The armed crash point: the last name component of the file it waits for, and where.
struct CrashPlan {
  bool armed = false;
  bool environment_read = false;
  std::string component;
  HostCrashPoint point = HostCrashPoint::kAfterBytes;
  uint64_t bytes = 0;
};
CrashPlan g_crash;

// Ends the process as SIGKILL from outside would: no handler, no clean-up, no flush of anything.
[[noreturn]] void CrashNow() {
  kill(getpid(), SIGKILL);
  _exit(128 + SIGKILL);
}

// True when the crash point waits for a replacement of `final_path`; it is then taken by that
// replacement and waits for no other.
bool TakeCrashPoint(const std::string& final_path) {
  if (!g_crash.environment_read) {
    g_crash.environment_read = true;
    if (const char* text = getenv(kCrashPointVariable)) ArmHostCrashPointFrom(text);
  }
  if (!g_crash.armed) return false;
  const size_t slash = final_path.rfind('/');
  const std::string component =
      slash == std::string::npos ? final_path : final_path.substr(slash + 1);
  if (strcasecmp(component.c_str(), g_crash.component.c_str()) != 0) return false;
  g_crash.armed = false;
  return true;
}

void CrashAt(const HostFileSlot& slot, HostCrashPoint point) {
  if (slot.crash_watched && g_crash.point == point) CrashNow();
}

// True once when the injected fault is `fault`.
bool Fault(HostFileFault fault) {
  if (g_fault != fault) return false;
  g_fault = HostFileFault::kNone;
  errno = fault == HostFileFault::kWrite ? ENOSPC : EIO;
  return true;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Finds `component` in `dir` ignoring ASCII case; returns the name as stored, or "".
std::string FindCaseless(const std::string& dir, const std::string& component) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, component.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

int FreeSlot() {
  for (int i = 0; i < kMaxHostFiles; ++i)
    if (g_files[i].fd < 0) return i;
  return -1;
}

int AddHandle(int fd) {
  if (fd < 0) return -1;
  int slot = FreeSlot();
  if (slot < 0) {
    close(fd);
    return -1;
  }
  g_files[slot] = HostFileSlot{};
  g_files[slot].fd = fd;
  return slot + 1;
}

HostFileSlot* SlotOf(int handle) {
  if (handle < 1 || handle > kMaxHostFiles || g_files[handle - 1].fd < 0) return nullptr;
  return &g_files[handle - 1];
}

int FdOf(int handle) {
  HostFileSlot* slot = SlotOf(handle);
  return slot ? slot->fd : -1;
}

// Every byte of `count`, or false.
bool WriteAll(int fd, const char* data, size_t count) {
  if (Fault(HostFileFault::kWrite)) return false;
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, data + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int CloseChecked(int fd) {
  bool fault = Fault(HostFileFault::kClose);
  int result = close(fd);
  return fault || result != 0 ? -1 : 0;
}

// Removes `path` and keeps the errno of the failure that made the caller remove it.
void RemoveKeepingErrno(const std::string& path) {
  const int error = errno;
  unlink(path.c_str());
  errno = error;
}

// A replacement's end. Kept: flushed, closed and renamed over its file when every step so far
// worked, else removed (-1, errno telling the first failure). Discarded: closed and removed.
int FinishReplacement(HostFileSlot& slot, bool keep) {
  if (!keep) {
    int closed = CloseChecked(slot.fd);
    RemoveKeepingErrno(slot.temp_path);
    return closed;
  }
  bool ok = !slot.failed;
  if (!ok) errno = slot.failed_errno;
  if (ok && (Fault(HostFileFault::kFlush) || fsync(slot.fd) != 0)) ok = false;
  const int error = errno;
  if (CloseChecked(slot.fd) != 0) ok = false;
  else if (!ok) errno = error;
  if (ok) CrashAt(slot, HostCrashPoint::kSynced);
  if (ok && rename(slot.temp_path.c_str(), slot.final_path.c_str()) != 0) ok = false;
  if (!ok) {
    RemoveKeepingErrno(slot.temp_path);
    return -1;
  }
  CrashAt(slot, HostCrashPoint::kRenamed);
  return 0;
}

}  // namespace

std::string ResolveHostPath(const std::string& name, bool for_create) {
  std::string path = name;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;  // the trail byte belongs to the character
    } else if (path[i] == '\\') {
      path[i] = '/';
    }
  }
  if (path.empty() || Exists(path)) return path;

  // Walk the components; each one not found as written is matched ignoring case.
  std::vector<std::string> parts;
  size_t start = 0;
  bool absolute = path[0] == '/';
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string current = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string candidate = current + part;
    if (!Exists(candidate) && part != "." && part != "..") {
      std::string match = FindCaseless(current.empty() ? "." : current, part);
      if (!match.empty()) {
        candidate = current + match;
      } else if (!(for_create && i + 1 == parts.size())) {
        return path;  // not found; the caller's open reports it
      }
    }
    current = candidate;
    if (i + 1 < parts.size()) current += '/';
  }
  return current;
}

int HostOpenFile(const std::string& name, int mode) {
  int flags;
  switch (mode) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: return -1;
  }
  return AddHandle(open(ResolveHostPath(name).c_str(), flags | O_CLOEXEC));
}

int HostCreateFile(const std::string& name) {
  return AddHandle(
      open(ResolveHostPath(name, true).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

int HostCreateExclusive(const std::string& name) {
  return AddHandle(
      open(ResolveHostPath(name, true).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
}

namespace {

// The process id in a replacement's file name "<base>.<pid>.<serial>.tmp" of the file `base`,
// or 0 when `entry` is not one.
pid_t ReplacementOwner(const std::string& entry, const std::string& base) {
  constexpr std::string_view kSuffix = ".tmp";
  if (entry.size() <= base.size() + 1 + kSuffix.size() || entry.compare(0, base.size(), base) != 0 ||
      entry[base.size()] != '.' || !entry.ends_with(kSuffix))
    return 0;
  const std::string_view middle =
      std::string_view(entry).substr(base.size() + 1, entry.size() - base.size() - 1 - kSuffix.size());
  const size_t dot = middle.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == middle.size()) return 0;
  const auto digits = [](std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view pid = middle.substr(0, dot);
  if (!digits(pid) || !digits(middle.substr(dot + 1)) || pid.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int HostRemoveStaleReplacements(const std::string& name) {
  if (name.empty()) return 0;
  const std::string final_path = ResolveHostPath(name, true);
  const size_t slash = final_path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : final_path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
  if (base.empty()) return 0;
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    const pid_t owner = ReplacementOwner(e->d_name, base);
    if (owner > 0 && owner != getpid() && ProcessGone(owner)) stale.push_back(e->d_name);
  }
  closedir(d);
  int removed = 0;
  for (const std::string& entry : stale) {
    const std::string path = slash == std::string::npos ? entry : dir + entry;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

int HostCreateReplacement(const std::string& name) {
  int slot_index = FreeSlot();
  if (slot_index < 0 || name.empty()) return -1;
  HostRemoveStaleReplacements(name);
  std::string final_path = ResolveHostPath(name, true);
  // Only a regular file can be replaced: a device or a pipe under the name is written itself
  // (a rename would put a file in its place).
  struct stat existing {};
  if (stat(final_path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    return AddHandle(open(final_path.c_str(), O_RDWR | O_CLOEXEC));
  // A name of its own next to the file, so that the rename stays inside one file system and
  // nothing else is overwritten on the way.
  std::string temp_path;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_path = final_path + "." + std::to_string(getpid()) + "." +
                std::to_string(++g_replacement_serial) + ".tmp";
    fd = open(temp_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  // The new file keeps the permissions of the one it replaces.
  struct stat old {};
  if (stat(final_path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
  HostFileSlot& slot = g_files[slot_index];
  slot = HostFileSlot{};
  slot.fd = fd;
  slot.replacement = true;
  slot.final_path = final_path;
  slot.temp_path = temp_path;
  slot.crash_watched = TakeCrashPoint(final_path);
  if (slot.crash_watched && g_crash.point == HostCrashPoint::kAfterBytes && g_crash.bytes == 0)
    CrashNow();
  return slot_index + 1;
}

namespace {

int CloseSlot(int handle, bool keep) {
  HostFileSlot* slot = SlotOf(handle);
  if (!slot) return -1;
  HostFileSlot closing = *slot;
  *slot = HostFileSlot{};
  if (closing.replacement) return FinishReplacement(closing, keep);
  return CloseChecked(closing.fd);
}

}  // namespace

int HostCloseFile(int handle) { return CloseSlot(handle, true); }

int HostDiscardFile(int handle) { return CloseSlot(handle, false); }

long HostReadFile(int handle, void* buffer, size_t count) {
  int fd = FdOf(handle);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done ? static_cast<long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

long HostWriteFile(int handle, const void* buffer, size_t count) {
  HostFileSlot* slot = SlotOf(handle);
  if (!slot) return -1;
  const char* bytes = static_cast<const char*>(buffer);
  if (slot->crash_watched && g_crash.point == HostCrashPoint::kAfterBytes &&
      g_crash.bytes - slot->written <= count) {
    // The bytes up to the crash point reach the file, then the process ends.
    WriteAll(slot->fd, bytes, static_cast<size_t>(g_crash.bytes - slot->written));
    CrashNow();
  }
  if (!WriteAll(slot->fd, bytes, count)) {
    if (!slot->failed) slot->failed_errno = errno;
    slot->failed = true;
    return -1;
  }
  slot->written += count;
  return static_cast<long>(count);
}

int64_t HostSeekFile(int handle, int64_t distance, int origin) {
  HostFileSlot* slot = SlotOf(handle);
  if (!slot || origin < 0 || origin > 2) return -1;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = lseek(slot->fd, static_cast<off_t>(distance), kWhence[origin]);
  // A replacement whose position went astray would put the next bytes in the wrong place.
  if (pos < 0) {
    if (!slot->failed) slot->failed_errno = errno;
    slot->failed = true;
  }
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int HostRemoveFile(const std::string& name) {
  return unlink(ResolveHostPath(name).c_str()) == 0 ? 0 : -1;
}

int HostRenameFile(const std::string& from, const std::string& to) {
  return rename(ResolveHostPath(from).c_str(), ResolveHostPath(to, true).c_str()) == 0 ? 0 : -1;
}

bool HostFileExists(const std::string& name) { return Exists(ResolveHostPath(name)); }

bool HostHandleValid(int handle) { return FdOf(handle) >= 0; }

namespace {

// True when `path` is a regular file of exactly the `size` bytes at `data`.
bool FileHolds(const std::string& path, const void* data, size_t size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<uint64_t>(st.st_size) == static_cast<uint64_t>(size);
  std::vector<char> bytes(same ? size : 0);
  size_t done = 0;
  while (same && done < size) {
    const ssize_t n = read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
  return same && (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

}  // namespace

int HostWriteFileAtomically(const std::string& name, const void* data, size_t size) {
  int handle = HostCreateReplacement(name);
  if (handle < 0) return -1;
  if (HostWriteFile(handle, data, size) < 0) {
    const int error = errno;
    HostDiscardFile(handle);
    errno = error;
    return -1;
  }
  return HostCloseFile(handle);
}

int HostWriteChangedFileAtomically(const std::string& name, const void* data, size_t size) {
  // A file that already holds these bytes stays as it is: a rewrite would only cost the flush
  // to the disk that makes the replacement safe. A folder that would refuse the new file is
  // still told, as the rewrite would tell it: the replacement's file is made and removed again.
  if (!name.empty() && FileHolds(ResolveHostPath(name, true), data, size)) {
    const int handle = HostCreateReplacement(name);
    return handle < 0 || HostDiscardFile(handle) != 0 ? -1 : 0;
  }
  return HostWriteFileAtomically(name, data, size);
}

namespace {

struct OwnFile {
  dev_t device = 0;
  ino_t directory = 0;
  std::string component;
};
std::array<OwnFile, kMaxOwnFiles> g_own_files;
int g_own_file_count = 0;
int g_own_file_next = 0;

bool SameDirectory(const OwnFile& file, const struct stat& dir) {
  return file.device == dir.st_dev && file.directory == dir.st_ino;
}

}  // namespace

std::string RunningProgramDirectory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string program(path, static_cast<size_t>(n));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "" : program.substr(0, slash + 1);
}

void HostNoteOwnFile(const std::string& name) {
  std::string path = ResolveHostPath(name, true);
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  std::string component = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat dir {};
  if (component.empty() || stat(directory.c_str(), &dir) != 0) return;
  for (int i = 0; i < g_own_file_count; ++i) {
    const OwnFile& file = g_own_files[i];
    if (SameDirectory(file, dir) && Cp932EqualIgnoringCase(file.component, component)) return;
  }
  // The oldest entry makes room for a new one when the table is full.
  g_own_files[g_own_file_next] = OwnFile{dir.st_dev, dir.st_ino, component};
  g_own_file_next = (g_own_file_next + 1) % kMaxOwnFiles;
  if (g_own_file_count < kMaxOwnFiles) ++g_own_file_count;
}

bool HostIsNotedOwnFile(int directory_fd, const std::string& component) {
  struct stat dir {};
  if (fstat(directory_fd, &dir) != 0) return false;
  for (int i = 0; i < g_own_file_count; ++i) {
    const OwnFile& file = g_own_files[i];
    if (SameDirectory(file, dir) && Cp932EqualIgnoringCase(file.component, component)) return true;
  }
  return false;
}

void HostForgetOwnFiles() {
  g_own_files = {};
  g_own_file_count = 0;
  g_own_file_next = 0;
}

void InjectHostFileFault(HostFileFault fault) { g_fault = fault; }

void ArmHostCrashPoint(const std::string& component, HostCrashPoint point, uint64_t bytes) {
  g_crash.environment_read = true;
  g_crash.armed = !component.empty();
  g_crash.component = component;
  g_crash.point = point;
  g_crash.bytes = bytes;
}

bool ArmHostCrashPointFrom(const std::string& text) {
  const size_t at = text.rfind('@');
  if (at == std::string::npos || at == 0 || text.find('/') != std::string::npos) {
    g_crash.armed = false;
    return false;
  }
  const std::string component = text.substr(0, at);
  const std::string point = text.substr(at + 1);
  if (point == "synced") {
    ArmHostCrashPoint(component, HostCrashPoint::kSynced);
  } else if (point == "renamed") {
    ArmHostCrashPoint(component, HostCrashPoint::kRenamed);
  } else if (!point.empty() && point.size() <= 18 &&
             point.find_first_not_of("0123456789") == std::string::npos) {
    ArmHostCrashPoint(component, HostCrashPoint::kAfterBytes, std::stoull(point));
  } else {
    g_crash.armed = false;
    return false;
  }
  return true;
}

}  // namespace vplatform
