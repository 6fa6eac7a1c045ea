// libFuzzer target: any configuration file is read (as INIT reads it, going on after bad lines)
// without overrunning its line buffer or the memory map table.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/messages.h"
#include "system/system_initializer.h"
#include "target/access/config_file.h"
#include "target/memory_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool in_directory = [] {
    char tmpl[] = "/tmp/vantrel_cfg_fuzzXXXXXX";
    return mkdtemp(tmpl) && chdir(tmpl) == 0;
  }();
  if (!in_directory) return 0;
  // The values of the file are expressions: the evaluator's services as the engine installs them.
  static bool installed = [] {
    InstallDefaultServices();
    return true;
  }();
  (void)installed;
  {
    // A new file each time: a file cut to nothing and written again is flushed to the disk at
    // its close by some file systems, which would make every execution wait for the disk.
    unlink(kConfigFileName);
    std::ofstream out(kConfigFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ReadConfigFile(1);
  if (MemoryMapCount > kMemoryMapWords) __builtin_trap();
  ExitRequest = 0;
  CommandError = 0;
  return 0;
}
