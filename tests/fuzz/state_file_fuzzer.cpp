// libFuzzer target: state file images of any content are applied without reading outside the
// image, and what is kept saves again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/shell/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ApplyStateFileImage(std::string(reinterpret_cast<const char*>(data), size));
  std::string saved = BuildStateFileImage();
  ApplyStateFileImage(saved);
  if (BuildStateFileImage() != saved) __builtin_trap();
  return 0;
}
