// Host file layer: the handle table and the name mapping.
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace vplatform {
namespace {

std::array<int, kMaxHostFiles> g_fds = [] {
  std::array<int, kMaxHostFiles> a{};
  a.fill(-1);
  return a;
}();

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

int AddHandle(int fd) {
  if (fd < 0) return -1;
  for (int i = 0; i < kMaxHostFiles; ++i) {
    if (g_fds[i] < 0) {
      g_fds[i] = fd;
      return i + 1;
    }
  }
  close(fd);
  return -1;
}

int FdOf(int handle) {
  if (handle < 1 || handle > kMaxHostFiles) return -1;
  return g_fds[handle - 1];
}

}  // namespace

std::string ResolveHostPath(const std::string& name, bool for_create) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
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

int HostCloseFile(int handle) {
  int fd = FdOf(handle);
  if (fd < 0) return -1;
  g_fds[handle - 1] = -1;
  return close(fd) == 0 ? 0 : -1;
}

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
  int fd = FdOf(handle);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(count);
}

int64_t HostSeekFile(int handle, int64_t distance, int origin) {
  int fd = FdOf(handle);
  if (fd < 0 || origin < 0 || origin > 2) return -1;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = lseek(fd, static_cast<off_t>(distance), kWhence[origin]);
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

int HostWriteFileAtomically(const std::string& name, const void* data, size_t size) {
  std::string target = ResolveHostPath(name, true);
  std::string temp = target + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    ssize_t n = write(fd, static_cast<const char*>(data) + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return -1;
  }
  return 0;
}

}  // namespace vplatform
