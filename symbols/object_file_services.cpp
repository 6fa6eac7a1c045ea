// Object files and environment values for the readers, through the host services.
#include "symbols/object_file_services.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/host_os/host_os_services.h"
#include "symbols/readers/object_file.h"
#include "symbols/source/source_files.h"

namespace {

constexpr int kReadOnly = 0;
constexpr int kSeekStart = 0;
constexpr int kSeekEnd = 2;

bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes) {
  const int32_t handle = OpenHostFile(name, kReadOnly);
  if (handle < 0) return false;
  const int32_t size = SeekFile(handle, 0, kSeekEnd);
  bool ok = size >= 0 && static_cast<uint32_t>(size) <= kMaxObjectFileBytes &&
            SeekFile(handle, 0, kSeekStart) == 0;
  if (ok) {
    bytes->resize(static_cast<size_t>(size));
    uint32_t done = 0;
    while (ok && done < bytes->size()) {
      const int32_t n =
          ReadFileBytes(handle, bytes->data() + done, static_cast<uint32_t>(bytes->size() - done));
      ok = n > 0;
      if (ok) done += static_cast<uint32_t>(n);
    }
  }
  CloseFile(handle);
  if (!ok) bytes->clear();
  return ok;
}

// The engine's environment look-up (the first entry whose name matches case-insensitively,
// leading blanks and control characters of the value passed over).
bool EnvironmentValue(const char* name, std::string* value) {
  const char* text = GetEnvironmentValue(name);
  if (text == nullptr) return false;
  *value = text;
  return true;
}

}  // namespace

void InstallObjectFileServices() { ObjectFiles = {ReadWholeFile, EnvironmentValue}; }
