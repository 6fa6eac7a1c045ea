// The source information of the -XG tool chain: ".debug_srcinfo" lists for each compilation unit
// its source files, each by its name in ".debug_sfnames" and the offset of its first line entry
// in ".line".
//
// ".debug_srcinfo": a unit record of 20 bytes {u32 offset of the unit's lines in ".line", u32
// offset of its names in ".debug_sfnames", two u32 not used, u32 marker}, then pairs of 8 bytes
// {u32 offset of a file's first line entry from the unit's lines, u32 offset of its name from the
// unit's names}; a pair with the name offset 0xFFFFFFFF ends the unit (its entry offset ends the
// last file's entries). ".line": per unit an 8-byte header {u32, u32 base address} before the
// first entry; entries of 10 bytes {u32 line (its low 16 bits), u16, u32 address offset from the
// base}, line 0 ending a file.
#include <string>

#include "support/byte_cursor.h"
#include "symbols/readers/compilation_directories.h"
#include "symbols/readers/line_table.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/load_entry.h"
#include "symbols/storage/modules_lines.h"

namespace {

using vsupport::ByteCursor;

constexpr uint32_t kUnitRecordBytes = 20;
constexpr uint32_t kLineHeaderBytes = 8;
constexpr uint32_t kLineEntryBytes = 10;
constexpr uint32_t kEndOfUnit = 0xFFFFFFFF;
// The marker of a first unit record that makes every later one carry it too.
constexpr uint32_t kUnitMarker = 0xFFFFFFFF;

struct SourceInfoPair {
  uint32_t entry;
  uint32_t name;
};

struct SourceInfoState {
  const DwarfSections* sections;
  const DwarfReadOptions* options;
  int error;
};
SourceInfoState g_source;

bool Fail(int error) {
  if (!g_source.error) g_source.error = error;
  return false;
}
bool Bad() { return Fail(kLoadBadFormat); }

bool Cancelled() {
  const volatile uint16_t* flag = g_source.options->cancelled;
  return flag && *flag != 0;
}

// A cursor over `size` bytes of a section from `offset`; false when they are not all in it.
bool SectionRange(const DwarfSection& section, uint64_t offset, uint64_t size, ByteCursor* out) {
  if (offset > section.bytes.size() || size > section.bytes.size() - offset) return false;
  *out = ByteCursor(section.bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(size)));
  return true;
}

bool OpenModule(uint64_t name_offset, const char* directory) {
  const DwarfSection& names = g_source.sections->sfnames;
  if (name_offset >= names.bytes.size()) return Bad();
  ByteCursor cursor(names.bytes);
  cursor.Seek(static_cast<size_t>(name_offset));
  const std::string name(cursor.CString());
  if (!cursor.Ok()) return Bad();
  int failed = 0;
  if (g_source.options->module_directories) {
    const ModuleNameParts parts = SplitModuleName(name, directory);
    failed =
        BeginSourceModule(parts.name.c_str(), parts.has_directory ? parts.directory.c_str() : nullptr);
  } else {
    failed = BeginSourceModule(name.c_str(), nullptr);
  }
  return failed ? Fail(kLoadTableFull) : true;
}

// The line entries of one file into its open module, which they close.
bool ReadFileLines(uint64_t first_entry, uint32_t count, uint32_t base) {
  ByteCursor entries;
  if (!SectionRange(g_source.sections->lines, first_entry, uint64_t{count} * kLineEntryBytes,
                    &entries))
    return Bad();
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t line = static_cast<uint16_t>(entries.U32());
    entries.U16();
    const uint32_t offset = entries.U32();
    if (line == 0) break;
    if (AddLineRecord(line, base + offset)) return Fail(kLoadTableFull);
  }
  EndModule();
  return true;
}

// The files of one unit from its first pair. False on an error; `more` false when the section
// ended inside the unit (which ends the reading).
bool ReadUnitFiles(ByteCursor& srcinfo, uint32_t lines, uint32_t names, SourceInfoPair pair,
                   CompilationDirectoryWalk& walk, bool* more) {
  *more = true;
  ByteCursor header;
  if (uint64_t{lines} + pair.entry < kLineHeaderBytes ||
      !SectionRange(g_source.sections->lines, uint64_t{lines} + pair.entry - kLineHeaderBytes,
                    kLineHeaderBytes, &header))
    return Bad();
  header.U32();
  const uint32_t base = header.U32();
  const char* directory = FindCompilationDirectory(walk, lines + pair.entry);
  while (pair.name != kEndOfUnit) {
    if (Cancelled()) return true;
    if (!OpenModule(uint64_t{names} + pair.name, directory)) return false;
    if (srcinfo.Remaining() < sizeof(SourceInfoPair)) {
      EndModule();
      *more = false;
      return true;
    }
    SourceInfoPair next = {srcinfo.U32(), srcinfo.U32()};
    if (next.entry < pair.entry) return Bad();
    const uint32_t count = (next.entry - pair.entry) / kLineEntryBytes;
    if (!ReadFileLines(uint64_t{lines} + pair.entry, count, base)) return false;
    pair = next;
  }
  return true;
}

}  // namespace

int ReadSourceInfoLines(const DwarfSections& sections, const DwarfReadOptions& options) {
  g_source = {&sections, &options, 0};
  ByteCursor srcinfo(sections.srcinfo.bytes);
  CompilationDirectoryWalk walk;
  bool first = true;
  bool marker_test = false;
  while (srcinfo.Remaining() >= kUnitRecordBytes && !Cancelled()) {
    const uint32_t lines = srcinfo.U32();
    const uint32_t names = srcinfo.U32();
    srcinfo.U32();
    srcinfo.U32();
    const uint32_t marker = srcinfo.U32();
    if (first) {
      marker_test = marker == kUnitMarker;
      first = false;
    } else if (marker_test && marker != kUnitMarker) {
      break;
    }
    if (srcinfo.Remaining() < sizeof(SourceInfoPair)) break;
    const SourceInfoPair pair = {srcinfo.U32(), srcinfo.U32()};
    if (pair.name == kEndOfUnit) continue;
    bool more = true;
    if (!ReadUnitFiles(srcinfo, lines, names, pair, walk, &more) || !more) break;
  }
  ClearCompilationDirectories();
  return g_source.error;
}
