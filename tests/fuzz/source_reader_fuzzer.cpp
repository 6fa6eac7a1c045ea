// libFuzzer target: source files of any content. The first byte sets the TAB width (0 to 255;
// the reader uses at most 16), the rest is the file. Every line is delivered within its bounds,
// and a line read after a seek (backwards, through the module's seek slots, which the first
// pass filled) is the line the sequential pass read.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/load_command.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/symbol_database.h"

namespace {

constexpr uint16_t kModuleLines = 300;  // the module's line limit: 15 seek slots
constexpr uint32_t kLinesRead = 320;    // beyond the limit as well

// The file lives in a directory of the fuzzer's own, found there as the loaded program's
// directory; the tables are made once. The directory is in memory where the system has a file
// system there, so that making the file anew for each input costs no disk.
constexpr char kFileName[] = "fuzz.c";
const std::string& Directory() {
  static const std::string directory = [] {
    char in_memory[] = "/dev/shm/vantrel_source_fuzz_XXXXXX";
    char pattern[] = "/tmp/vantrel_source_fuzz_XXXXXX";
    const char* made = mkdtemp(in_memory);
    if (made == nullptr) made = mkdtemp(pattern);
    if (made == nullptr) __builtin_trap();
    return std::string(made) + "/";
  }();
  return directory;
}

void MakeModule() {
  static bool made = false;
  if (made) return;
  made = true;
  InitSymbolTables(4);
  if (BeginModule(kFileName, nullptr) != 0) __builtin_trap();
  if (AddLineRecord(1, 0x100000) != 0 || AddLineRecord(kModuleLines, 0x100010) != 0)
    __builtin_trap();
  EndModule();
  if (FinishModules() != 0) __builtin_trap();
}

// Line n as mode 2 copies it, or "<none>" (a text no line can be, as it holds a NUL).
constexpr std::string_view kNoLine("<none>\0", 7);
std::string_view Copy(uint32_t n) {
  SourceLineMode = kSourceLineCopy;
  std::memset(CommandLineBuffer, 0x55, kSourceLineTextSize);
  CommandLineBuffer[kSourceLineTextSize - 1] = '\0';
  if (!GetSourceLine(kFileName, n)) return kNoLine;
  const size_t length = std::strlen(CommandLineBuffer);
  if (length >= kSourceLineTextSize) __builtin_trap();
  return std::string_view(CommandLineBuffer, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  MakeModule();
  // A new file each time: a file cut to nothing and written again is flushed to the disk at its
  // close by some file systems, which would make every execution wait for the disk.
  const std::string path = Directory() + kFileName;
  unlink(path.c_str());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) __builtin_trap();
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  TabSize = data[0];

  CloseReaderFiles();
  ResetSourceFiles();
  CopyText(LoadedProgramDirectory, sizeof LoadedProgramDirectory, Directory().c_str());
  // A new file: the slots of the last one are emptied, and this run fills them again.
  ModuleRecord* module = FindModuleByFileName(kFileName, 0);
  if (module == nullptr || module->seek_index == 0) __builtin_trap();
  std::memset(PoolDataPointer(module->seek_index), 0, size_t{module->seek_slot_count} * 4);
  // The lines one after the other in one text: line n is text[start[n - 1], start[n]).
  static std::string text;
  static uint32_t start[kLinesRead + 1];
  text.clear();
  for (uint32_t n = 1; n <= kLinesRead; ++n) {
    start[n - 1] = static_cast<uint32_t>(text.size());
    text += Copy(n);
  }
  start[kLinesRead] = static_cast<uint32_t>(text.size());
  const auto line = [](uint32_t n) {
    return std::string_view(text).substr(start[n - 1], start[n] - start[n - 1]);
  };
  // The file was found: a first line that begins with a letter has text.
  if (size > 1 && data[1] >= 'A' && data[1] <= 'z' && line(1).empty()) __builtin_trap();
  for (uint32_t n = kLinesRead; n >= 1; --n) {
    // A file that ended is positioned afresh for every line.
    ForgetReaderPosition();
    if (Copy(n) != line(n)) __builtin_trap();
  }
  CloseReaderFiles();
  TabSize = 8;
  return 0;
}
