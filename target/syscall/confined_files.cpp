// Confined host files: the target program's names are walked component by component from the
// root directory with openat and O_NOFOLLOW, so that neither ".." nor a symbolic link can reach
// a file outside the root, and the last component is checked against the caller's own names.
#include "target/syscall/confined_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/text_encoding.h"

namespace {

constexpr mode_t kCreateMode = 0644;

std::vector<std::string> SplitComponents(const std::string& name, bool* refused) {
  std::vector<std::string> parts;
  std::string part;
  *refused = false;
  auto finish = [&] {
    if (part.empty() || part == ".") {
      part.clear();
      return;
    }
    if (part == "..") *refused = true;
    parts.push_back(part);
    part.clear();
  };
  // The name is walked as CP932 characters: a trail byte 0x5C (as in the second byte of a
  // kanji) belongs to its character and separates nothing.
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (vplatform::IsCp932LeadByte(static_cast<unsigned char>(c)) && i + 1 < name.size()) {
      part += c;
      part += name[++i];
    } else if (c == '/' || c == '\\') {
      finish();
    } else {
      part += c;
    }
  }
  finish();
  return parts;
}

void CloseQuietly(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace

bool ConfinedNameRefused(const std::string& name) {
  if (name.empty()) return true;
  if (name[0] == '/' || name[0] == '\\') return true;
  // A drive prefix ("C:") names another root; a double-byte character is none.
  if (name.size() >= 2 && name[1] == ':' &&
      !vplatform::IsCp932LeadByte(static_cast<unsigned char>(name[0])))
    return true;
  bool refused = false;
  std::vector<std::string> parts = SplitComponents(name, &refused);
  return refused || parts.empty();
}

int ConfinedOpen(const std::string& root, const std::string& name,
                 const ConfinedOpenRequest& request, ConfinedNameFilter refused_name) {
  if (ConfinedNameRefused(name)) return -1;
  bool refused = false;
  std::vector<std::string> parts = SplitComponents(name, &refused);
  if (refused || parts.empty()) return -1;

  int dir = open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    int next = openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    if (next < 0) return -1;
    dir = next;
  }

  // Names the caller keeps for itself are refused before anything is created or truncated.
  if (refused_name && refused_name(dir, parts.back())) {
    close(dir);
    return -1;
  }

  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  flags |= !request.write ? O_RDONLY : request.write_only ? O_WRONLY : O_RDWR;
  if (request.create) {
    flags |= O_CREAT;
    if (request.exclusive) flags |= O_EXCL;
  }
  int fd = openat(dir, parts.back().c_str(), flags, kCreateMode);
  close(dir);
  if (fd < 0) return -1;

  // Only regular files: the check is made on the opened file itself, so nothing can be swapped
  // in between, and truncation waits until the file is known to be one.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    CloseQuietly(fd);
    return -1;
  }
  int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  if (request.truncate && request.write && ftruncate(fd, 0) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  return fd;
}

int ConfinedClose(int fd) { return close(fd) == 0 ? 0 : -1; }

int64_t ConfinedRead(int fd, void* buffer, uint32_t count) {
  for (;;) {
    ssize_t n = read(fd, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

int64_t ConfinedWrite(int fd, const void* data, uint32_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? done : -1;
    }
    if (n == 0) break;  // the file takes no more: the request ends with what was written
    done += static_cast<uint32_t>(n);
  }
  return done;
}

int64_t ConfinedSeek(int fd, int64_t distance, int origin) {
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  off_t position = lseek(fd, static_cast<off_t>(distance), whence);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}
