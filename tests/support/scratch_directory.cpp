// The scratch directory of the tests.
#include "tests/support/scratch_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace vtest {

// Gives a test its own directory under /tmp and removes it with its contents when the object ends.
// In enter mode the constructor also makes it the working directory, and the destructor returns to
// the previous one before deleting. The constructor throws when it cannot create or enter the
// directory. The file methods take names relative to it.
ScratchDirectory::ScratchDirectory(Mode mode, const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = name.data();
  if (mode == kEnter) {
    std::error_code error;
    previous_ = std::filesystem::current_path(error).string();
    // Must not stay empty after entering, since the destructor takes an empty previous_ to mean
    // there is nowhere to go back to.
    if (error) previous_ = "/";
    std::filesystem::current_path(path_, error);
    if (error) {
      // The destructor does not run when a constructor throws, so the new directory is removed
      // here.
      std::filesystem::remove_all(path_, error);
      throw std::runtime_error("cannot enter " + path_);
    }
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::PathOf(const std::string& name) const { return path_ + "/" + name; }

void ScratchDirectory::WriteFile(const std::string& name, const std::string& bytes) const {
  std::filesystem::path file = PathOf(name);
  std::error_code ignored;
  // Makes the parent directories first, so a name such as a/b.txt works in an empty directory.
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string ScratchDirectory::ReadFile(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void ScratchDirectory::CopyRunConfiguration() const {
  std::ifstream in(VANTREL_SOURCE_DIR "/run/ZVNZ850UZO1C.CFG", std::ios::binary);
  WriteFile("ZVNZ850UZO1C.CFG", std::string((std::istreambuf_iterator<char>(in)), {}));
}

void ScratchDirectory::CopyRunDemo() const {
  std::filesystem::copy(VANTREL_SOURCE_DIR "/run/demo", PathOf("demo"),
                        std::filesystem::copy_options::recursive);
}

}  // namespace vtest
