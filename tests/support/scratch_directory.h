// A scratch directory for one test: a fresh directory under /tmp that is removed, with
// everything in it, when the object goes. Optionally it is the working directory meanwhile.
#pragma once
#include <string>

namespace vtest {

class ScratchDirectory {
 public:
  enum Mode {
    kStayHere,  // the working directory stays as it is
    kEnter,     // the directory is the working directory while the object lives
  };

  // Makes /tmp/<prefix>XXXXXX (throws std::runtime_error when it cannot be made or entered).
  explicit ScratchDirectory(Mode mode = kStayHere, const std::string& prefix = "vantrel_");
  // Back to the previous working directory (kEnter), then the whole tree is removed.
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string PathOf(const std::string& name) const;
  // Writes a file there (bytes as given), making the directories on its way.
  void WriteFile(const std::string& name, const std::string& bytes) const;
  // The bytes of a file there ("" when it cannot be read).
  std::string ReadFile(const std::string& name) const;
  // Copies the run set-up's board configuration file ("ZVNZ850UZO1C.CFG") there.
  void CopyRunConfiguration() const;
  // Copies the run set-up's demo program with its sources (run/demo) there, as "demo/".
  void CopyRunDemo() const;

 private:
  std::string path_;
  std::string previous_;  // the working directory before, with kEnter
};

}  // namespace vtest
