// The compilation-directory table and the module directories of -XGX.
#include "symbols/readers/compilation_directories.h"

#include <vector>

#include "symbols/storage/modules_lines.h"

namespace {

// One unit's entry. Entries stay in the order they were added, and FindCompilationDirectory stops
// at the first larger offset, so an entry is found reliably only while the offsets ascend.
struct CompilationDirectory {
  uint32_t line_offset;
  std::string directory;
};

std::vector<CompilationDirectory> g_directories;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// "\src\a.c" and "C:\a.c" are absolute; "C:a.c" is not, since the drive needs a separator after
// the colon.
bool IsAbsolute(std::string_view name) {
  if (!name.empty() && IsSeparator(name[0])) return true;
  const bool drive = name.size() >= 3 &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive && name[1] == ':' && IsSeparator(name[2]);
}

}  // namespace

void ClearCompilationDirectories() {
  g_directories.clear();
  g_directories.shrink_to_fit();
}

void AddCompilationDirectory(uint32_t line_offset, std::string_view directory) {
  std::string kept(directory);
  // The separator lets SplitModuleName join by plain concatenation; an empty directory becomes
  // "\".
  if (kept.empty() || !IsSeparator(kept.back())) kept.push_back('\\');
  g_directories.push_back({line_offset, std::move(kept)});
}

size_t CompilationDirectoryCount() { return g_directories.size(); }

// With offsets 0, 0x40 and 0x90, asking for 0x40 passes the first entry, returns the second and
// leaves `next` at 2; 0x60 then stops at 0x90 without passing it. The returned pointer belongs to
// the table, so adding or clearing entries may invalidate it.
const char* FindCompilationDirectory(CompilationDirectoryWalk& walk, uint32_t line_offset) {
  while (walk.next < g_directories.size()) {
    const CompilationDirectory& entry = g_directories[walk.next];
    if (entry.line_offset > line_offset) return nullptr;
    ++walk.next;
    if (entry.line_offset == line_offset) return entry.directory.c_str();
  }
  return nullptr;
}

ModuleNameParts SplitModuleName(std::string_view file_name, const char* unit_directory) {
  ModuleNameParts parts;
  // The file part as the module table sees it (a double-byte character's trail byte is never
  // taken for a separator).
  const std::string whole(file_name);
  // `file_start` and both views point into `whole`; the assignments below copy out of it before it
  // goes away.
  const char* file_start = FileNamePart(whole.c_str());
  const std::string_view file_part(file_start);
  const std::string_view own_directory(whole.c_str(),
                                       static_cast<size_t>(file_start - whole.c_str()));
  if (IsAbsolute(file_name)) {
    parts.name = file_part;
    parts.directory = own_directory;
    parts.has_directory = true;
  } else if (unit_directory) {
    parts.name = file_part;
    // "C:\proj\" and "src\a.c" give "C:\proj\src\"; parts such as "..\" are kept as they stand.
    parts.directory = std::string(unit_directory) + std::string(own_directory);
    parts.has_directory = true;
  } else {
    parts.name = file_name;
  }
  return parts;
}
