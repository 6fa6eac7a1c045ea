// The project directory and the completion of relative file names with it.
#include "symbols/project_directory.h"

#include <cstring>

#include "engine/host_os_services.h"

char ProjectDirectory[kProjectDirectorySize] = {};

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsRelative(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '.') return true;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  return !IsSeparator(name[0]);
}

}  // namespace

int PrefixProjectDirectory(std::string& name) {
  std::string directory(ProjectDirectory);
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

int PrefixProjectDirectory(char* name, size_t size) {
  std::string completed(name);
  if (PrefixProjectDirectory(completed) == 0) return 0;
  if (completed.size() + 1 > size) return -1;
  std::memcpy(name, completed.c_str(), completed.size() + 1);
  return 1;
}

int SetProjectDirectory(const char* directory) {
  char previous[kProjectDirectorySize];
  char absolute[kProjectDirectorySize];
  if (!directory || GetWorkingDirectory(previous) != 0) return -1;
  if (!*directory) {
    std::memcpy(ProjectDirectory, previous, sizeof previous);
    return 0;
  }
  if (ChangeDirectory(directory) != 0) return -1;
  int read = GetWorkingDirectory(absolute);
  ChangeDirectory(previous);
  if (read != 0) return -1;
  std::memcpy(ProjectDirectory, absolute, sizeof absolute);
  return 0;
}
