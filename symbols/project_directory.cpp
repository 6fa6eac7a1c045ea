// The project directory and the completion of relative file names with it.
#include "symbols/project_directory.h"

#include <cstring>

#include "engine/host_os/host_os_services.h"

char ProjectDirectory[kProjectDirectorySize] = {};

namespace {

constexpr size_t kWorkingDirectorySize = 256;  // what GetWorkingDirectory fills

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsRelative(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '.') return true;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  return !IsSeparator(name[0]);
}

}  // namespace

int PrefixProjectDirectory(std::string& name) { return PrefixDirectory(name, ProjectDirectory); }

int PrefixDirectory(std::string& name, const std::string& in) {
  std::string directory(in);
  if (directory.empty() || !IsRelative(name)) return 0;
  if (!IsSeparator(directory.back())) {
    // A directory written with '\' (as the system writes them) keeps its own separator; one
    // read from this host uses the host's.
    bool backslashes =
        directory.find('\\') != std::string::npos && directory.find('/') == std::string::npos;
    directory += backslashes ? '\\' : '/';
  }
  name = directory + name;
  return 1;
}

bool PrefixProjectDirectory(char* name, size_t size) {
  std::string full(name);
  if (!PrefixProjectDirectory(full) || full.size() + 1 > size) return false;
  std::memcpy(name, full.c_str(), full.size() + 1);
  return true;
}

void SetProjectDirectory(const char* directory) {
  if (directory == nullptr || directory[0] == '\0') return;
  // Made absolute the way the system does it: go there, read the current directory back, and
  // return to where the engine was.
  char previous[kWorkingDirectorySize];
  char absolute[kWorkingDirectorySize];
  if (GetWorkingDirectory(previous) != 0) return;
  if (ChangeDirectory(directory) != 0) return;
  const bool read = GetWorkingDirectory(absolute) == 0;
  ChangeDirectory(previous);
  if (!read || std::strlen(absolute) + 1 > kProjectDirectorySize) return;
  std::memcpy(ProjectDirectory, absolute, std::strlen(absolute) + 1);
}
