// The project directory of relative file names: the current directory.
#include "symbols/project_directory.h"

#include <cstring>

#include "engine/host_os_services.h"

namespace {

constexpr size_t kWorkingDirectorySize = 256;

bool IsRelative(const char* name) {
  if (name[0] == '.') return true;
  const bool drive = name[0] != '\0' && name[1] == ':';
  return !drive && name[0] != '\\' && name[0] != '/';
}

}  // namespace

bool PrefixProjectDirectory(char* name, size_t size) {
  if (!IsRelative(name)) return false;
  char directory[kWorkingDirectorySize];
  if (GetWorkingDirectory(directory) != 0 || directory[0] == '\0') return false;
  const size_t directory_length = std::strlen(directory);
  const bool separator =
      directory[directory_length - 1] == '/' || directory[directory_length - 1] == '\\';
  const size_t name_length = std::strlen(name);
  const size_t total = directory_length + (separator ? 0 : 1) + name_length;
  if (total + 1 > size) return false;
  std::memmove(name + total - name_length, name, name_length + 1);
  std::memcpy(name, directory, directory_length);
  if (!separator) name[directory_length] = '/';
  return true;
}

void SetProjectDirectory(const char*) {}
