// The extension rules of the load command and the loaded program's directory.
#include "symbols/load_file_name.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "engine/host_os/host_os_services.h"
#include "symbols/project_directory.h"
#include "symbols/readers/object_file.h"

namespace {

constexpr size_t kNameWork = 1024;
constexpr size_t kWorkingDirectorySize = 256;  // what GetWorkingDirectory fills

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

const char* FilePart(const char* name) {
  const char* part = name;
  for (const char* p = name; *p; ++p) {
    if (IsSeparator(*p)) part = p + 1;
  }
  return part;
}

bool Append(char* name, size_t size, const char* tail) {
  const size_t n = std::strlen(name);
  const size_t m = std::strlen(tail);
  if (n + m + 1 > size) return false;
  std::memcpy(name + n, tail, m + 1);
  return true;
}

// Puts `directory` in front of a relative name in a buffer of `size` bytes; false, and the name
// as it was, when nothing was put in front or the result would not fit.
bool PrefixIn(char* name, size_t size, const char* directory) {
  std::string full(name);
  if (!PrefixDirectory(full, directory) || full.size() + 1 > size) return false;
  std::memcpy(name, full.c_str(), full.size() + 1);
  return true;
}

// -XCW: true when the name with ".elf" (unless it has an "ELF..." extension) exists in
// `directory`; `name` then holds that full name.
bool TakeCwName(char* name, size_t size, const char* directory) {
  char candidate[kNameWork];
  if (std::strlen(name) + 1 > sizeof candidate) return false;
  std::strcpy(candidate, name);
  const char* extension = LoadFileExtension(candidate);
  if (!extension || strncasecmp(extension, "ELF", 3) != 0) {
    if (!Append(candidate, sizeof candidate, kCwExtension)) return false;
  }
  PrefixIn(candidate, sizeof candidate, directory);
  if (!LoadFileExists(candidate) || std::strlen(candidate) + 1 > size) return false;
  std::strcpy(name, candidate);
  return true;
}

// The extension rules, then `directory` in front of a relative name (when the full name fits).
bool CompleteIn(char* name, size_t size, uint16_t compiler_kind, const char* directory) {
  if (compiler_kind == kToolChainCw && TakeCwName(name, size, directory)) return true;
  if (!LoadFileExtension(name) && !Append(name, size, kDefaultExtension)) return false;
  char full[kNameWork];
  if (std::strlen(name) + 1 > sizeof full) return false;
  std::strcpy(full, name);
  // A full name too long for the buffer: the relative one opens the same file.
  if (PrefixIn(full, sizeof full, directory) && std::strlen(full) + 1 <= size)
    std::strcpy(name, full);
  return true;
}

}  // namespace

const char* LoadFileExtension(const char* name) {
  const char* dot = std::strrchr(FilePart(name), '.');
  return dot ? dot + 1 : nullptr;
}

bool CompleteLoadFileName(char* name, size_t size, uint16_t compiler_kind) {
  return CompleteIn(name, size, compiler_kind, ProjectDirectory);
}

bool LoadFileExists(const char* name) {
  const int32_t handle = OpenHostFile(name, 0);
  if (handle < 0) return false;
  CloseFile(handle);
  return true;
}

bool ResolveLoadFileName(char* name, size_t size, uint16_t compiler_kind) {
  char typed[kNameWork];
  if (std::strlen(name) + 1 > sizeof typed) return false;
  std::strcpy(typed, name);
  if (!CompleteLoadFileName(name, size, compiler_kind)) return false;
  char current[kWorkingDirectorySize];
  if (GetWorkingDirectory(current) != 0) current[0] = '\0';
  if (!LoadFileExists(name)) {
    // Not in the project directory: the same name in the current directory, when it is there.
    char here[kNameWork];
    std::strcpy(here, typed);
    if (CompleteIn(here, sizeof here, compiler_kind, current) && LoadFileExists(here) &&
        std::strlen(here) + 1 <= size)
      std::strcpy(name, here);
  }
  // Kept whole, the name still opens the same file once the project directory or the current
  // directory has moved.
  PrefixIn(name, size, current);
  return true;
}

void LoadFileDirectory(const char* name, char* out, size_t size) {
  if (size == 0) return;
  const size_t n = static_cast<size_t>(FilePart(name) - name);
  const size_t kept = n < size - 1 ? n : size - 1;
  std::memcpy(out, name, kept);
  out[kept] = '\0';
}
