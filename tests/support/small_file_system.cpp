// The small file system of the tests that make writes fail.
#include "tests/support/small_file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace vtest {

namespace {

// Makes a temporary folder that a test can turn full or read-only, on a tmpfs of its own if
// mounting works and as a plain folder otherwise. The outcome of the mount, mounted_, decides how
// later steps act: Fill needs the tmpfs, while the read-only switch remounts it or falls back on
// permissions. Fill and MakeReadOnly judge success by trying a write or a create in the folder.
// The file-size limit is separate: it belongs to the process, with its earlier value in file-level
// state.
constexpr char kFiller[] = ".filler";
bool g_limited = false;
rlimit g_previous_limit{};

// Writes `bytes` bytes to `path`; false at the first failure (the file then is removed).
bool WriteProbe(const std::string& path, size_t bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<char> block(4096, 'p');
  bool ok = true;
  for (size_t done = 0; ok && done < bytes;) {
    const size_t n = std::min(block.size(), bytes - done);
    const ssize_t written = write(fd, block.data(), n);
    // A short write counts as failure too: under a file-size limit of 1000 the first 4096-byte
    // write returns 1000 and the probe stops there.
    ok = written == static_cast<ssize_t>(n);
    done += n;
  }
  ok = close(fd) == 0 && ok;
  unlink(path.c_str());
  return ok;
}

}  // namespace

SmallFileSystem::SmallFileSystem(const std::string& prefix, size_t bytes) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = name.data();
  chmod(path_.c_str(), 0755);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // A folder with mode 0555 would keep an ordinary user from deleting its entries, so write
  // permission comes back before remove_all.
  MakeWritable();
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool SmallFileSystem::Fill() {
  if (!mounted_) return false;
  const std::string filler = PathOf(kFiller);
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<char> block(65536, '\0');
  // Big blocks first, then small ones, until not one byte more fits.
  for (size_t size : {block.size(), size_t{4096}, size_t{1}}) {
    while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  close(fd);
  return RefusesWrites(1);
}

void SmallFileSystem::Empty() { unlink(PathOf(kFiller).c_str()); }

bool SmallFileSystem::MakeReadOnly() {
  if (mounted_) {
    read_only_ = mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID |
                       MS_NODEV, nullptr) == 0;
  } else {
    read_only_ = chmod(path_.c_str(), 0555) == 0;
  }
  // The create attempt decides, not read_only_: root can still create files in a 0555 folder, and
  // then the mode is put back and the result is false.
  const std::string probe = PathOf(".probe");
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
    MakeWritable();
    return false;
  }
  return true;
}

void SmallFileSystem::MakeWritable() {
  if (!read_only_) return;
  if (mounted_)
    mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr);
  else
    chmod(path_.c_str(), 0755);
  read_only_ = false;
}

bool SmallFileSystem::LimitFileSize(size_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  // Kept from the first call on, so a second LimitFileSize does not save the first one's limit as
  // the one to restore.
  if (!g_limited) g_previous_limit = limit;
  // Just the soft limit moves; the hard limit stays, which lets RestoreFileSize raise the soft one
  // again without privileges.
  limit.rlim_cur = bytes;
  g_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  return g_limited && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur == bytes;
}

void SmallFileSystem::RestoreFileSize() {
  if (g_limited) setrlimit(RLIMIT_FSIZE, &g_previous_limit);
  g_limited = false;
}

bool SmallFileSystem::RefusesWrites(size_t bytes) const {
  return !WriteProbe(PathOf(".probe"), bytes);
}

}  // namespace vtest
