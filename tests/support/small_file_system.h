// A folder of a test's own that can be made to refuse what is written into it, as a full disk or
// a read-only folder refuses it. Where the test may mount one (as root), the folder is a small
// tmpfs of its own: Fill() leaves no room in it, MakeReadOnly() remounts it read-only. Elsewhere
// a full disk is stood in for by the file-size limit, which the test sets in the process that
// writes (a child process, through LimitFileSize), and a read-only folder by the folder's
// permissions (which root ignores: MakeReadOnly then reports that it could not).
#pragma once
#include <string>

namespace vtest {

class SmallFileSystem {
 public:
  // Makes /tmp/<prefix>XXXXXX and, where it can, mounts a tmpfs of `bytes` there.
  explicit SmallFileSystem(const std::string& prefix = "vantrel_fs_", size_t bytes = 1 << 20);
  // Unmounts the file system and removes the folder with everything in it.
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  // True when the folder is a tmpfs of its own.
  bool mounted() const { return mounted_; }

  // A full disk: with the tmpfs, a filler file takes every free block, and true once a probe
  // write into the folder fails; without it, false (the writer's process sets the limit).
  bool Fill();
  // Gives the filler's room back.
  void Empty();
  // A read-only folder; true once a probe file cannot be made there.
  bool MakeReadOnly();
  void MakeWritable();

  // For the process that is to meet the full disk without the tmpfs: a write past `bytes` of
  // any file fails with EFBIG (SIGXFSZ ignored), as a write on a full disk fails with ENOSPC.
  // True when the limit took effect. RestoreFileSize puts back the limit from before.
  static bool LimitFileSize(size_t bytes);
  static void RestoreFileSize();

  // True when a new file of `bytes` bytes cannot be written into the folder.
  bool RefusesWrites(size_t bytes = 4096) const;

 private:
  std::string path_;
  bool mounted_ = false;
  bool read_only_ = false;
};

}  // namespace vtest
