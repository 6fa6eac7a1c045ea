// The project directory and the completion of relative file names with it.
#include "symbols/project_directory.h"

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
